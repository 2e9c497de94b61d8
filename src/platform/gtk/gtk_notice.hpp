// A window's notice: one short line at the top of its client area that
// tells the user what the program did on its own (where a download went, a
// link no application opens) and closes by itself after a while or with its
// close button. The window has no status bar, a dialog would stop the
// user's work, and the desktop's notifications need a session bus that is
// not always there; the notice is the desktop theme's in-window
// notification ("app-notification").
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace quenora::host::gtk {

// Shows `text` in the notice of the window whose client area is `overlay`,
// replacing what it showed.
void show_window_notice(GtkOverlay* overlay, const std::string& text);

// The notice's text while it is shown, else empty (for the tests).
std::string window_notice_text(GtkOverlay* overlay);

}  // namespace quenora::host::gtk
