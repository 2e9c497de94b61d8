#include "app/development_origin.hpp"

namespace quenora::app {

namespace {

// "`text` <why>".
std::string refusal(std::string_view text, std::string_view why) {
  std::string out(1, '`');
  out += text;
  out += "` ";
  out += why;
  return out;
}

}  // namespace

Expected<Url, std::string> parse_development_origin(std::string_view text) {
  if (text.empty()) {
    return Unexpected(
        std::string("`` is empty, not an http or https URL (unset it for the compiled-in origin)"));
  }
  auto url = Url::parse(text);
  if (!url) return Unexpected(refusal(text, "is not a URL: " + url.error()));
  if (url->scheme() != "http" && url->scheme() != "https") {
    return Unexpected(refusal(text, "is not an http or https URL"));
  }
  if (!url->host() || url->host()->empty()) {
    return Unexpected(refusal(text, "names no host"));
  }
  return url;
}

}  // namespace quenora::app
