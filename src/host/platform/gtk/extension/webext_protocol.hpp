// What the UI process and the web-process extension agree on. Shared by both
// sides; free of GLib so that it can be tested on its own. Both map the
// custom schemes' addresses with host/scheme_url.hpp.
#pragma once

#include <string_view>

namespace quenora::host::gtk::webext {

// The extension module lives in this directory next to the program.
inline constexpr std::string_view kModuleDirectory = "webext";

// Initialization user data: a GVariant dictionary "a{sv}" whose entry
// kSchemesKey holds the custom scheme names ("as").
inline constexpr const char* kSchemesKey = "schemes";

// UI process -> every extension of a web context: the full list of custom
// scheme names, parameters "(as)", sent when a web context learns a scheme
// after its web processes have started.
inline constexpr const char* kSchemesMessage = "quenora.schemes";

// Extension -> web view: a string posted by the top-level document through
// window.chrome.webview.postMessage, parameters "(ss)": the document URL and
// the posted text.
inline constexpr const char* kPostMessage = "quenora.post-message";

}  // namespace quenora::host::gtk::webext
