// What the X server holds for a top-level GTK window: its properties read
// back with Xlib, as the window manager reads them. Kept apart from the
// tests so that Xlib's macros (None, Status, True…) stay out of them.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

namespace quenora::host::gtk::x11 {

// Whether GTK draws on an X server (and these reads mean anything).
bool on_x11();

// A UTF8_STRING property ("_NET_WM_NAME"); nullopt when the window has none.
std::optional<std::string> text_property(GtkWidget* toplevel, const char* name);

// A list of atoms ("_NET_WM_STATE", "_NET_WM_ALLOWED_ACTIONS"), by name.
std::vector<std::string> atom_list_property(GtkWidget* toplevel, const char* name);

// A property of 32-bit items of any type ("_MOTIF_WM_HINTS"); nullopt when
// the window has none.
std::optional<std::vector<long>> long_list_property(GtkWidget* toplevel, const char* name);

}  // namespace quenora::host::gtk::x11
