/*
 * Reads window properties straight from the X server and turns them into C++ values. The three
 * property readers share one helper that finds the X window, interns the property's name and
 * fetches the raw data; each then checks the item format before it casts the bytes. The toplevel
 * must be realized, since an unrealized widget has no GdkWindow and counts as having no property.
 */
#include "x11_properties.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace quenora::host::gtk::x11 {

namespace {

// One property as the server holds it, read in full.
struct Property {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned char* data = nullptr;
  // Xlib allocates the buffer, so XFree releases it. A copy would free it twice; pass a Property
  // by reference.
  ~Property() {
    if (data != nullptr) XFree(data);
  }
};

// False when there is no X11 window or no such property. A property of another type than the one
// asked for still gives true, but with a count of 0.
bool read(GtkWidget* toplevel, const char* name, Atom type, Property& out) {
  GdkWindow* surface = gtk_widget_get_window(toplevel);
  if (surface == nullptr || !GDK_IS_X11_WINDOW(surface)) return false;
  Display* display = GDK_WINDOW_XDISPLAY(surface);
  Atom property = XInternAtom(display, name, False);
  unsigned long after = 0;
  int status = XGetWindowProperty(display, GDK_WINDOW_XID(surface), property, 0, 1 << 16, False,
                                  type, &out.type, &out.format, &out.count, &after, &out.data);
  return status == Success && out.type != None;
}

}  // namespace

bool on_x11() {
  GdkDisplay* display = gdk_display_get_default();
  return display != nullptr && GDK_IS_X11_DISPLAY(display);
}

std::optional<std::string> text_property(GtkWidget* toplevel, const char* name) {
  Property p;
  GdkWindow* surface = gtk_widget_get_window(toplevel);
  if (surface == nullptr || !GDK_IS_X11_WINDOW(surface)) return std::nullopt;
  Atom utf8 = XInternAtom(GDK_WINDOW_XDISPLAY(surface), "UTF8_STRING", False);
  if (!read(toplevel, name, utf8, p) || p.format != 8) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(p.data), p.count);
}

std::vector<std::string> atom_list_property(GtkWidget* toplevel, const char* name) {
  std::vector<std::string> names;
  Property p;
  // A missing property and an empty list both come back as an empty vector.
  if (!read(toplevel, name, XA_ATOM, p) || p.format != 32) return names;
  Display* display = GDK_WINDOW_XDISPLAY(gtk_widget_get_window(toplevel));
  // Items of format 32 come as longs, whatever the size of a long.
  const auto* atoms = reinterpret_cast<const Atom*>(p.data);
  for (unsigned long i = 0; i < p.count; ++i) {
    char* text = XGetAtomName(display, atoms[i]);
    if (text == nullptr) continue;
    names.emplace_back(text);
    XFree(text);
  }
  return names;
}

std::optional<std::vector<long>> long_list_property(GtkWidget* toplevel, const char* name) {
  Property p;
  if (!read(toplevel, name, AnyPropertyType, p) || p.format != 32) return std::nullopt;
  const auto* items = reinterpret_cast<const long*>(p.data);
  return std::vector<long>(items, items + p.count);
}

}  // namespace quenora::host::gtk::x11
