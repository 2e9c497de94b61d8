/*
 * Decides whether the engine or the desktop gets an address, from the text before its first colon
 * alone. The desktop is the last resort: it gets only a well-formed scheme that neither the engine
 * nor the web view claims.
 */
#include "host/external_links.hpp"

#include <array>

#include "support/text.hpp"

namespace quenora::host {
namespace {

// The schemes a web engine loads itself, WebKit's internal ones included
// (its PDF viewer and its resources).
constexpr std::array<std::string_view, 11> kEngineSchemes = {
    "http",    "https",      "file", "data", "blob",
    "about",   "javascript", "ws",   "wss",  "webkit-pdfjs-viewer",
    "resource"};

bool scheme_char(char c, bool first) {
  bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return alpha;
  return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

LinkTarget link_target(std::string_view url, const std::vector<std::string>& custom_schemes) {
  std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return LinkTarget::Engine;
  std::string_view scheme = url.substr(0, colon);
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    // A colon later in a relative address ends up here: "a/b:c" fails at the slash and stays with
    // the engine.
    if (!scheme_char(scheme[i], i == 0)) return LinkTarget::Engine;
  }
  for (std::string_view own : kEngineSchemes) {
    // Schemes compare without regard to case, so "HTTPS:" is not sent to the desktop.
    if (ascii_iequals(scheme, own)) return LinkTarget::Engine;
  }
  for (const auto& own : custom_schemes) {
    if (ascii_iequals(scheme, own)) return LinkTarget::Engine;
  }
  return LinkTarget::Desktop;
}

}  // namespace quenora::host
