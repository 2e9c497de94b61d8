// What the UI process and the web-process extension agree on. Shared by both
// sides; free of GLib so that it can be tested on its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenora::host::gtk::webext {

// The extension module lives in this directory next to the program.
inline constexpr std::string_view kModuleDirectory = "webext";

// Initialization user data: a GVariant dictionary "a{sv}" whose entry
// kSchemesKey holds the custom scheme names ("as").
inline constexpr const char* kSchemesKey = "schemes";

// Initialization user data: kConsoleKey ("b", true in a development build)
// asks the extension to forward the page's console messages.
inline constexpr const char* kConsoleKey = "console";

// Extension -> web view: one console message of the page, parameters
// "(sssu)": the level word (log, info, warn, error, debug), the text, the
// source URL and the line (0 when unknown).
inline constexpr const char* kConsoleMessage = "quenora.console-message";

// UI process -> every extension of a web context: the full list of custom
// scheme names, parameters "(as)", sent when a web context learns a scheme
// after its web processes have started.
inline constexpr const char* kSchemesMessage = "quenora.schemes";

// Extension -> web view: a string posted by the top-level document through
// window.chrome.webview.postMessage, parameters "(ss)": the document URL and
// the posted text.
inline constexpr const char* kPostMessage = "quenora.post-message";

// Extension -> web view: the address of the page's top-level document as the
// web process sees it, parameters "(s)", sent whenever it changes: when a
// top-level load starts or is redirected, and when the document's address
// changes. It reaches the web view ahead of the load's own events, which
// carry the current document's address where the page itself navigates.
inline constexpr const char* kPageAddress = "quenora.page-address";

// Extension -> web view: a top-level load of a custom scheme's address
// (http(s)://<scheme>.localhost/...) that the page started is held back, so
// that the web view starts it at the scheme's own URL, the way it loads such
// an address the shell asks for. Parameters "(ss)": the address, and the
// address that redirected to it ("" when the page asked for it). A redirect
// ends in the web process. The first request of a load cannot end there
// (WebKit would show an empty document in its place): it goes to the
// scheme's held URL, "<scheme>://" kHeldHost "/", which the UI process ends
// as cancelled without anyone else seeing it.
inline constexpr const char* kSchemeNavigation = "quenora.scheme-navigation";
inline constexpr std::string_view kHeldHost = "quenora-held.invalid";

inline std::string held_url(std::string_view scheme) {
  std::string url(scheme);
  url.append("://").append(kHeldHost).append("/");
  return url;
}

// Whether `url` is a custom scheme's held URL (any scheme, any path).
inline bool is_held_url(std::string_view url) {
  const std::size_t separator = url.find("://");
  if (separator == std::string_view::npos) return false;
  std::string_view rest = url.substr(separator + 3);
  return rest.size() > kHeldHost.size() && rest.substr(0, kHeldHost.size()) == kHeldHost &&
         rest[kHeldHost.size()] == '/';
}

inline bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Maps a request for "http(s)://<name>.localhost<rest>" of a listed scheme
// to "<name>://localhost<rest>", where <rest> is empty or starts with "/",
// ":", "?" or "#". Any other URL yields nullopt and goes out unchanged.
inline std::optional<std::string> map_scheme_url(std::string_view url,
                                                 const std::vector<std::string>& schemes) {
  std::string_view rest;
  if (url.size() >= 7 && ascii_iequal(url.substr(0, 7), "http://")) {
    rest = url.substr(7);
  } else if (url.size() >= 8 && ascii_iequal(url.substr(0, 8), "https://")) {
    rest = url.substr(8);
  } else {
    return std::nullopt;
  }
  constexpr std::string_view kLocalhost = "localhost";
  for (const auto& name : schemes) {
    if (name.empty() || rest.size() < name.size() + 1 + kLocalhost.size()) continue;
    if (!ascii_iequal(rest.substr(0, name.size()), name) || rest[name.size()] != '.') continue;
    std::string_view after_dot = rest.substr(name.size() + 1);
    if (!ascii_iequal(after_dot.substr(0, kLocalhost.size()), kLocalhost)) continue;
    std::string_view tail = after_dot.substr(kLocalhost.size());
    if (!tail.empty() && tail[0] != '/' && tail[0] != ':' && tail[0] != '?' && tail[0] != '#') {
      continue;
    }
    std::string mapped;
    mapped.reserve(name.size() + 3 + after_dot.size());
    mapped.append(name).append("://").append(after_dot);
    return mapped;
  }
  return std::nullopt;
}

}  // namespace quenora::host::gtk::webext
