#include "shell/webview_url.hpp"

namespace quenora::shell {

namespace {
std::string app_scheme_base(bool https) {
  return std::string(https ? "https" : "http") + "://kavra.localhost";
}
}  // namespace

Expected<Url, std::string> resolve_webview_url(const shell::WebviewUrl& url,
                                               const std::optional<Url>& frontend,
                                               bool use_https_scheme) {
  Url resolved;
  if (url.kind == shell::WebviewUrl::Kind::external) {
    resolved = url.url;
  } else {
    Url base;
    if (frontend) {
      base = *frontend;
    } else {
      auto parsed = Url::parse(app_scheme_base(use_https_scheme));
      if (!parsed) return Unexpected(parsed.error());
      base = *parsed;
    }
    if (url.path == "index.html") {
      resolved = base;
    } else {
      auto joined = base.join(url.path);
      if (!joined) return Unexpected(joined.error());
      resolved = *joined;
    }
  }
  // Tested after both branches, so a data URL is refused whether it was given as external or came
  // out of the frontend base.
  if (resolved.scheme() == "data") {
    return Unexpected(
        std::string("data URLs are not supported without the `webview-data-url` feature."));
  }
  return resolved;
}

std::string window_origin(const Url& url, bool use_https_scheme) {
  const std::string& scheme = url.scheme();
  if (scheme == "data") return "null";
  if (scheme == "http" || scheme == "https") {
    std::string origin = scheme;
    origin += "://";
    origin += url.host().value_or("");
    if (url.port()) {
      origin += ':';
      origin += std::to_string(*url.port());
    }
    return origin;
  }
  return std::string(use_https_scheme ? "https" : "http") + "://" + scheme + ".localhost";
}

}  // namespace quenora::shell
