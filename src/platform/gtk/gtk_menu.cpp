#include "platform/gtk/gtk_menu.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "host/keys.hpp"
#include "platform/gtk/gtk_images.hpp"
#include "platform/gtk/gtk_keys.hpp"
#include "platform/gtk/gtk_window.hpp"

namespace quenora::host::gtk {

namespace {

// The item id a GTK menu item reports, kept on the widget.
constexpr const char* kItemId = "quenora-menu-item-id";

// Icons of icon items, at the size of a menu's icons.
constexpr int kIconSize = 16;

void destroy_children(GtkWidget* container) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(container));
  for (GList* child = children; child != nullptr; child = child->next) {
    gtk_widget_destroy(GTK_WIDGET(child->data));
  }
  g_list_free(children);
}

// The keyval and modifiers GTK binds for an accelerator; false for a key X
// has no keysym for (the item then shows no accelerator and none fires).
bool gtk_accelerator(const MenuAccelerator& accelerator, guint& key, GdkModifierType& mods) {
  const auto found = Key::from_code(accelerator.code);
  if (!found || keysym_name(*found).empty()) return false;
  key = gdk_keyval_from_name(std::string(keysym_name(*found)).c_str());
  if (key == GDK_KEY_VoidSymbol || key == 0) return false;
  // GTK matches accelerators on the lower-case keyval.
  key = gdk_keyval_to_lower(key);
  int m = 0;
  if (accelerator.shift) m |= GDK_SHIFT_MASK;
  if (accelerator.control) m |= GDK_CONTROL_MASK;
  if (accelerator.alt) m |= GDK_MOD1_MASK;
  if (accelerator.super) m |= GDK_SUPER_MASK;
  mods = static_cast<GdkModifierType>(m);
  return true;
}

}  // namespace

std::string gtk_mnemonic_text(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '_') {
      out += "__";
    } else if (c == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      } else if (i + 1 < text.size()) {
        out += '_';
      }
      // A trailing "&" marks nothing and is dropped.
    } else {
      out += c;
    }
  }
  return out;
}

GtkNativeMenu::GtkNativeMenu(const MenuSpec& menu, MenuEvents& events)
    : spec_(menu), events_(events), accelerators_(gtk_accel_group_new()) {}

GtkNativeMenu::~GtkNativeMenu() {
  // A window that shows the bar holds references of its own to the bar and
  // its accelerators; destroying the widgets here takes the items (which
  // report to this menu) out of it, and ends a popup still open.
  for (GtkWidget* widget : {bar_, popup_}) {
    if (widget == nullptr) continue;
    gtk_widget_destroy(widget);
    g_object_unref(widget);
  }
  g_object_unref(accelerators_);
}

void GtkNativeMenu::update(const MenuSpec& menu) {
  spec_ = menu;
  if (bar_) {
    destroy_children(bar_);
    fill(GTK_MENU_SHELL(bar_), spec_.items, true);
  }
  if (popup_) {
    destroy_children(popup_);
    fill(GTK_MENU_SHELL(popup_), spec_.items, false);
  }
}

GtkWidget* GtkNativeMenu::bar() {
  if (!bar_) {
    bar_ = GTK_WIDGET(g_object_ref_sink(gtk_menu_bar_new()));
    fill(GTK_MENU_SHELL(bar_), spec_.items, true);
    gtk_widget_show(bar_);
  }
  return bar_;
}

GtkWidget* GtkNativeMenu::popup() {
  if (!popup_) {
    popup_ = GTK_WIDGET(g_object_ref_sink(gtk_menu_new()));
    fill(GTK_MENU_SHELL(popup_), spec_.items, false);
  }
  return popup_;
}

void GtkNativeMenu::fill(GtkMenuShell* shell, const std::vector<MenuItemSpec>& items,
                         bool with_accelerators) {
  for (const auto& item : items) {
    GtkWidget* widget = make_item(item, with_accelerators);
    gtk_menu_shell_append(shell, widget);
    gtk_widget_show_all(widget);
  }
}

GtkWidget* GtkNativeMenu::make_item(const MenuItemSpec& item, bool with_accelerators) {
  if (item.role == PredefinedRole::Separator) return gtk_separator_menu_item_new();

  const std::string label = gtk_mnemonic_text(item.text);
  GtkWidget* widget = nullptr;
  if (item.kind == MenuItemSpec::Kind::Check) {
    widget = gtk_check_menu_item_new_with_mnemonic(label.c_str());
    // Set before the activate handler is connected: setting the state
    // activates the item.
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked);
  } else if (item.kind == MenuItemSpec::Kind::Icon && item.icon) {
    // A box with the icon and an accelerator label, as GTK's own menus draw
    // an item with an image.
    widget = gtk_menu_item_new();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* image = nullptr;
    if (auto pixbuf = pixbuf_from_rgba(*item.icon)) {
      Ref<GdkPixbuf> scaled = Ref<GdkPixbuf>::adopt(
          gdk_pixbuf_scale_simple(pixbuf.get(), kIconSize, kIconSize, GDK_INTERP_BILINEAR));
      image = gtk_image_new_from_pixbuf(scaled.get());
    }
    GtkWidget* text = gtk_accel_label_new(label.c_str());
    gtk_label_set_use_underline(GTK_LABEL(text), TRUE);
    gtk_label_set_xalign(GTK_LABEL(text), 0.0F);
    gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(text), widget);
    if (image) gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), text, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(widget), box);
  } else {
    widget = gtk_menu_item_new_with_mnemonic(label.c_str());
  }
  gtk_widget_set_sensitive(widget, item.enabled);

  if (item.kind == MenuItemSpec::Kind::Submenu) {
    GtkWidget* submenu = gtk_menu_new();
    if (with_accelerators) gtk_menu_set_accel_group(GTK_MENU(submenu), accelerators_);
    fill(GTK_MENU_SHELL(submenu), item.children, with_accelerators);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
    return widget;
  }

  g_object_set_data_full(G_OBJECT(widget), kItemId, g_strdup(item.id.c_str()), g_free);
  g_signal_connect(widget, "activate", G_CALLBACK(on_activate), this);
  guint key = 0;
  GdkModifierType mods{};
  if (item.accelerator && gtk_accelerator(*item.accelerator, key, mods)) {
    // A popup shows the accelerator beside the item; only a window's menu
    // bar binds it on the window.
    if (with_accelerators) {
      gtk_widget_add_accelerator(widget, "activate", accelerators_, key, mods, GTK_ACCEL_VISIBLE);
    } else if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
               child && GTK_IS_ACCEL_LABEL(child)) {
      gtk_accel_label_set_accel(GTK_ACCEL_LABEL(child), key, mods);
    }
  }
  return widget;
}

void GtkNativeMenu::on_activate(GtkMenuItem* item, gpointer data) {
  auto* self = static_cast<GtkNativeMenu*>(data);
  const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kItemId));
  if (id != nullptr) self->events_.activated(id);
}

// ---------------------------------------------------------------- a window's menus

// A menu bar belongs to the frame, as it does on Windows: the client area is
// what lies below it, so inner_size, the size limits and the web views'
// bounds leave the bar out, and showing or taking away a bar grows or
// shrinks the window by the bar's height instead of the web view.
int GtkNativeWindow::menu_bar_height() const {
  if (!bar_ || gtk_widget_get_parent(bar_.get()) != layout_) return 0;
  int minimum = 0, natural = 0;
  gtk_widget_get_preferred_height(bar_.get(), &minimum, &natural);
  return natural;
}

void GtkNativeWindow::set_menu(NativeMenu* menu) {
  if (!window_) return;
  // Every menu of this host is a GtkNativeMenu.
  auto* drawn = static_cast<GtkNativeMenu*>(menu);
  GtkWidget* next = drawn ? drawn->bar() : nullptr;
  if (bar_.get() == next) return;
  const int before = menu_bar_height();
  if (bar_) {
    if (gtk_widget_get_parent(bar_.get()) == layout_) {
      gtk_container_remove(GTK_CONTAINER(layout_), bar_.get());
    }
    gtk_window_remove_accel_group(GTK_WINDOW(window_), bar_accelerators_.get());
    bar_ = {};
    bar_accelerators_ = {};
  }
  if (drawn) {
    bar_ = Ref<GtkWidget>::share(next);
    bar_accelerators_ = Ref<GtkAccelGroup>::share(drawn->accelerators());
    gtk_box_pack_start(GTK_BOX(layout_), next, FALSE, FALSE, 0);
    gtk_window_add_accel_group(GTK_WINDOW(window_), drawn->accelerators());
  }
  apply_size_hints();
  const int change = menu_bar_height() - before;
  const bool sized_by_screen =
      (state_ & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) != 0;
  if (change != 0 && !sized_by_screen) {
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
    gtk_window_resize(GTK_WINDOW(window_), width, std::max(1, height + change));
  }
}

void GtkNativeWindow::popup_menu(NativeMenu& menu, std::optional<PhysicalPosition> position) {
  GdkWindow* gdk_window = window_ ? gtk_widget_get_window(window_) : nullptr;
  if (!gdk_window) return;
  GtkWidget* popup = static_cast<GtkNativeMenu&>(menu).popup();
  if (gtk_menu_get_attach_widget(GTK_MENU(popup)) == nullptr) {
    gtk_menu_attach_to_widget(GTK_MENU(popup), window_, nullptr);
  }
  GdkRectangle at{0, 0, 1, 1};
  if (position) {
    const int s = scale();
    GtkAllocation client;
    gtk_widget_get_allocation(content_, &client);
    at.x = client.x + to_logical(position->x, s);
    at.y = client.y + to_logical(position->y, s);
  } else if (GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window_))) {
    if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) {
      gdk_window_get_device_position(gdk_window, pointer, &at.x, &at.y, nullptr);
    }
  }
  gtk_menu_popup_at_rect(GTK_MENU(popup), gdk_window, &at, GDK_GRAVITY_NORTH_WEST,
                         GDK_GRAVITY_NORTH_WEST, nullptr);
}

void GtkNativeWindow::show_about(const AboutDialog& about) {
  if (!window_) return;
  GtkAboutDialog* dialog = GTK_ABOUT_DIALOG(gtk_about_dialog_new());
  if (about.name) gtk_about_dialog_set_program_name(dialog, about.name->c_str());
  if (about.version) gtk_about_dialog_set_version(dialog, about.version->c_str());
  if (about.comments) gtk_about_dialog_set_comments(dialog, about.comments->c_str());
  if (about.copyright) gtk_about_dialog_set_copyright(dialog, about.copyright->c_str());
  if (about.license) gtk_about_dialog_set_license(dialog, about.license->c_str());
  if (about.website) gtk_about_dialog_set_website(dialog, about.website->c_str());
  if (about.website_label) gtk_about_dialog_set_website_label(dialog, about.website_label->c_str());
  if (about.icon) {
    if (auto logo = pixbuf_from_rgba(*about.icon)) gtk_about_dialog_set_logo(dialog, logo.get());
  }
  std::vector<const char*> authors;
  if (about.authors) {
    for (const auto& author : *about.authors) authors.push_back(author.c_str());
    authors.push_back(nullptr);
    gtk_about_dialog_set_authors(dialog, authors.data());
  }
  gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(window_));
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // The box goes away with its close button; the loop keeps running meanwhile.
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(GTK_WIDGET(dialog));
}

}  // namespace quenora::host::gtk
