// What the UI process and the web-process extension agree on. Shared by both
// sides; free of GLib so that it can be tested on its own. Both map the
// custom schemes' addresses with host/scheme_url.hpp.
#pragma once

#include <string>
#include <string_view>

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
// "(sassu)": the level word (log, info, warn, error, debug), the message's
// lines (one, or an error's stack frames after the first), the source URL
// and the line (0 when unknown).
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

}  // namespace quenora::host::gtk::webext
