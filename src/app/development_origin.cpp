/*
 * Parses the text, then checks scheme and host in turn, so the first check that fails decides the
 * error text.
 */
#include "app/development_origin.hpp"

namespace quenora::app {

Expected<Url, std::string> parse_development_origin(std::string_view text) {
  auto url = Url::parse(text);
  if (!url) return Unexpected("`" + std::string(text) + "` is not a URL: " + url.error());
  if (url->scheme() != "http" && url->scheme() != "https") {
    return Unexpected("`" + std::string(text) + "` is not an http or https URL");
  }
  if (!url->host() || url->host()->empty()) {
    return Unexpected("`" + std::string(text) + "` names no host");
  }
  return url;
}

}  // namespace quenora::app
