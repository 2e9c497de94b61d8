/*
 * Decides whether the page making a call counts as local content or as a remote site.
 * classify_call_origin picks the application URL that shares the page's http or https scheme, then
 * tries the local rules in turn. A page that fits none of them is remote, and the result carries a
 * copy of its URL.
 */
#include "acl/call_origin.hpp"

#include <algorithm>
#include <string>

namespace quenora::acl {
namespace {

constexpr std::string_view kLocalhostSuffix = ".localhost";

// A page without a port matches an https base that spells out 443, since both sides fill in the
// default.
bool same_origin_as_base(const Url& page, const Url& base) {
  return !base.has_opaque_path() && page.scheme() == base.scheme() && page.host() == base.host() &&
         page.port_or_known_default() == base.port_or_known_default();
}

}  // namespace

namespace {
Url parse_app_scheme_url(bool https) {
  std::string text = https ? "https" : "http";
  text += "://";
  text += kAppSchemeName;
  text += kLocalhostSuffix;
  // A fixed, well-formed text: parsing it cannot fail.
  return Url::parse(text).value();
}
}  // namespace

const Url& app_scheme_url(bool https) {
  // Every call classifies its page against one of these two: parse them once.
  static const Url http_url = parse_app_scheme_url(false);
  static const Url https_url = parse_app_scheme_url(true);
  return https ? https_url : http_url;
}

CallOrigin classify_call_origin(const Url& page_url, const OriginConfig& config) {
  const Url& app_url = app_scheme_url(page_url.scheme() == "https");
  const bool app_scheme = page_url.scheme() == app_url.scheme();

  if (app_scheme && page_url.host() == app_url.host()) return CallOrigin::local();

  // Without a frontend URL the base is the application URL, which the check above has already
  // covered, so this test then adds nothing.
  const Url& base = config.frontend_base_url ? *config.frontend_base_url : app_url;
  if (same_origin_as_base(page_url, base)) return CallOrigin::local();

  if (app_scheme && page_url.host()) {
    const std::string& domain = *page_url.host();
    // "ipc.localhost" has 13 characters; dropping the 10 of the suffix leaves "ipc".
    // "a.ipc.localhost" leaves "a.ipc", which a registered "ipc" does not match.
    if (domain.size() >= kLocalhostSuffix.size() && domain.ends_with(kLocalhostSuffix)) {
      std::string_view name(domain.data(), domain.size() - kLocalhostSuffix.size());
      if (std::find(config.custom_schemes.begin(), config.custom_schemes.end(), name) !=
          config.custom_schemes.end()) {
        return CallOrigin::local();
      }
    }
  }

  return CallOrigin::remote(page_url);
}

}  // namespace quenora::acl
