// The window's web view on Windows: whether a WebView2 runtime is there to
// make one, and what the user is told when it is not.
#pragma once

#include "host/platform/win32/win32_host.hpp"

namespace quenora::host::win32 {

// Whether a WebView2 runtime can be found: the private runtime folder named
// by WEBVIEW2_BROWSER_EXECUTABLE_FOLDER, or the installed runtime recorded
// for all users or for the current user.
bool webview2_runtime_available();

// The "Error" dialog owned by `owner` that says no WebView2 runtime was
// found and links to the runtime's download page; returns once it is closed.
void show_missing_runtime_dialog(HWND owner);

}  // namespace quenora::host::win32
