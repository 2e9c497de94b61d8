// The browser keys of a web view, as a browser view has them: find (Ctrl+F
// opens a find bar; F3 and Ctrl+G find the next match, with Shift the one
// before), print (Ctrl+P, the print dialog), reload (F5, Ctrl+R; with Shift
// or Ctrl+F5 from the server) and history (Alt+Left, Alt+Right, the Back and
// Forward keys). No key of the window's menu is taken: the window's
// accelerators come first. Find, print and reload count only when the page
// left the press unhandled (WebKit gives a press back to the widget after
// the page); the history keys come before the page, whose engine keeps
// every arrow key for scrolling. Zoom keys are the web view's own setting
// (off by default).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quenora::host::gtk {

// Gives `view` (inside the window's client area `overlay`) its browser keys.
void add_browser_keys(WebKitWebView* view, GtkOverlay* overlay);

// The find bar of `overlay` while it is shown, for the tests: its text, or
// nullptr when it is hidden.
const char* find_bar_text(GtkOverlay* overlay);

}  // namespace quenora::host::gtk
