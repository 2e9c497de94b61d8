// Native menus drawn with GTK from the core's menu snapshots: a GtkMenuBar
// when the menu is a window's menu bar, a GtkMenu when it pops up. The widgets
// are rebuilt from each new snapshot; the menu reports the id of the item the
// user chose, by mouse, mnemonic or accelerator. A window's side of its menus
// (the menu bar in its frame, popups over it, the about box of an About item)
// is GtkNativeWindow's, and lives in gtk_menu.cpp too.
#pragma once

#include <gtk/gtk.h>

#include "host/host.hpp"

namespace quenora::host::gtk {

class GtkNativeMenu final : public NativeMenu {
 public:
  GtkNativeMenu(const MenuSpec& menu, MenuEvents& events);
  ~GtkNativeMenu() override;

  void update(const MenuSpec& menu) override;

  // The menu as a menu bar, made on first use. Its accelerators belong to
  // `accelerators()`, which the window that shows the bar adds to itself.
  GtkWidget* bar();
  GtkAccelGroup* accelerators() const { return accelerators_; }
  // The menu as a popup menu, made on first use.
  GtkWidget* popup();

 private:
  void fill(GtkMenuShell* shell, const std::vector<MenuItemSpec>& items, bool with_accelerators);
  GtkWidget* make_item(const MenuItemSpec& item, bool with_accelerators);
  static void on_activate(GtkMenuItem* item, gpointer self);

  MenuSpec spec_;
  MenuEvents& events_;
  GtkAccelGroup* accelerators_;
  GtkWidget* bar_ = nullptr;    // owned reference, or null
  GtkWidget* popup_ = nullptr;  // owned reference, or null
};

// GTK's mnemonic form of a menu text: "&" marks the access key ("_" in GTK),
// "&&" is a literal "&", and a literal "_" is doubled.
std::string gtk_mnemonic_text(const std::string& text);

}  // namespace quenora::host::gtk
