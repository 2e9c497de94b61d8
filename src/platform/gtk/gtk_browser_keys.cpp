/*
 * Gives a web view the usual browser keys for history, reload, find and print, plus a find bar
 * laid over the page. One key handler runs ahead of WebKit and takes the history keys; a second
 * runs after it and takes what the page left. The find keys build the bar on first use and attach
 * it to the overlay that is the view's parent. From then on the entry's text drives WebKit's find
 * controller, whose signals write the result into the count label. Hiding the bar keeps it for the
 * next opening.
 */
#include "platform/gtk/gtk_browser_keys.hpp"

#include <string>

namespace quenora::host::gtk {
namespace {

// Used on two objects: on the revealer the data owns the FindBar and deletes it, on the overlay it
// is a plain pointer for lookup.
constexpr const char* kFindBarKey = "quenora-find-bar";
// Limit handed to the search; a count that reaches it is shown as "1000+".
constexpr guint kMaxMatches = 1000;

// The find bar of a window: a search entry and the count of matches, at the
// top right of the client area.
struct FindBar {
  // Not owned. It becomes null when the view goes away before the bar, so code that can run later
  // tests it before calling finder().
  WebKitWebView* view = nullptr;
  GtkWidget* revealer = nullptr;
  GtkWidget* entry = nullptr;
  GtkWidget* count = nullptr;
};

WebKitFindController* finder(FindBar* bar) {
  return webkit_web_view_get_find_controller(bar->view);
}

// Runs when the entry's text changes. The count is not known on return: it arrives through the
// controller's found-text or failed-to-find-text signal. Empty text ends the search and clears the
// label, so no old count stays behind.
void search(FindBar* bar) {
  if (!bar->view) return;
  const char* text = gtk_entry_get_text(GTK_ENTRY(bar->entry));
  if (!text || !*text) {
    webkit_find_controller_search_finish(finder(bar));
    gtk_label_set_text(GTK_LABEL(bar->count), "");
    return;
  }
  webkit_find_controller_search(
      finder(bar), text, WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND,
      kMaxMatches);
}

void close_find_bar(FindBar* bar) {
  gtk_revealer_set_reveal_child(GTK_REVEALER(bar->revealer), FALSE);
  // Hidden as well as folded, because the widget's visible flag is what on_unhandled_key and
  // find_bar_text read as "the bar is open".
  gtk_widget_hide(bar->revealer);
  if (!bar->view) return;
  webkit_find_controller_search_finish(finder(bar));
  gtk_widget_grab_focus(GTK_WIDGET(bar->view));
}

// Steps through the search that search() started. That search wraps around, so going on from the
// last match leads to the first.
void find_again(FindBar* bar, bool backwards) {
  if (!bar->view) return;
  const char* text = gtk_entry_get_text(GTK_ENTRY(bar->entry));
  if (!text || !*text) return;
  if (backwards) {
    webkit_find_controller_search_previous(finder(bar));
  } else {
    webkit_find_controller_search_next(finder(bar));
  }
}

gboolean on_entry_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* bar = static_cast<FindBar*>(data);
  // The mask drops lock keys such as Num Lock, which would otherwise count as modifiers.
  guint mods = event->state & gtk_accelerator_get_default_mod_mask();
  if (event->keyval == GDK_KEY_Escape) {
    // Closed once the press is through: hiding the entry while GTK still
    // delivers the press to it would leave the press nowhere to go.
    g_object_ref(bar->revealer);
    g_idle_add(
        [](gpointer data) -> gboolean {
          auto* revealer = static_cast<GtkWidget*>(data);
          // The reference taken above keeps the revealer, and with it the FindBar it owns, alive
          // until this runs, even if the window drops the bar in between.
          if (auto* bar =
                  static_cast<FindBar*>(g_object_get_data(G_OBJECT(revealer), kFindBarKey))) {
            close_find_bar(bar);
          }
          g_object_unref(revealer);
          return G_SOURCE_REMOVE;
        },
        bar->revealer);
    return TRUE;
  }
  if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter ||
      event->keyval == GDK_KEY_F3) {
    find_again(bar, mods & GDK_SHIFT_MASK);
    return TRUE;
  }
  return FALSE;
}

// Returns the overlay's one bar. With `make` false it returns null when there is none yet; `view`
// matters just when a bar is built, as an existing one keeps the view it was made for.
FindBar* find_bar_of(GtkOverlay* overlay, WebKitWebView* view, bool make) {
  auto* bar = static_cast<FindBar*>(g_object_get_data(G_OBJECT(overlay), kFindBarKey));
  if (bar || !make) return bar;
  bar = new FindBar;
  bar->view = view;
  bar->revealer = gtk_revealer_new();
  gtk_widget_set_name(bar->revealer, "quenora-find-bar");
  gtk_widget_set_halign(bar->revealer, GTK_ALIGN_END);
  gtk_widget_set_valign(bar->revealer, GTK_ALIGN_START);
  GtkWidget* frame = gtk_frame_new(nullptr);
  gtk_style_context_add_class(gtk_widget_get_style_context(frame), "app-notification");
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  bar->entry = gtk_search_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(bar->entry), 28);
  bar->count = gtk_label_new(nullptr);
  GtkWidget* close = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_button_set_relief(GTK_BUTTON(close), GTK_RELIEF_NONE);
  gtk_box_pack_start(GTK_BOX(row), bar->entry, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(row), bar->count, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(row), close, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(frame), row);
  gtk_container_add(GTK_CONTAINER(bar->revealer), frame);
  gtk_widget_show_all(frame);

  g_signal_connect_swapped(bar->entry, "search-changed", G_CALLBACK(search), bar);
  g_signal_connect(bar->entry, "key-press-event", G_CALLBACK(on_entry_key), bar);
  g_signal_connect_swapped(close, "clicked", G_CALLBACK(close_find_bar), bar);
  WebKitFindController* controller = webkit_web_view_get_find_controller(view);
  g_signal_connect(
      controller, "found-text", G_CALLBACK(+[](WebKitFindController*, guint n, gpointer data) {
        auto* bar = static_cast<FindBar*>(data);
        // 37 matches read "37 coincidencias"; 1000 or more read "1000+ coincidencias".
        std::string text = n >= kMaxMatches ? std::to_string(kMaxMatches) + "+" : std::to_string(n);
        gtk_label_set_text(GTK_LABEL(bar->count), (text + " coincidencias").c_str());
      }),
      bar);
  g_signal_connect(
      controller, "failed-to-find-text", G_CALLBACK(+[](WebKitFindController*, gpointer data) {
        gtk_label_set_text(GTK_LABEL(static_cast<FindBar*>(data)->count), "Sin coincidencias");
      }),
      bar);
  g_object_set_data_full(G_OBJECT(bar->revealer), kFindBarKey, bar, [](gpointer data) {
    auto* bar = static_cast<FindBar*>(data);
    // The controller belongs to the view and can outlive the bar, so its handlers must go before
    // the FindBar they point to is deleted. With the view gone there is no controller left to ask.
    if (bar->view)
      g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(bar->view), bar);
    delete bar;
  });
  // The find bar goes with its web view.
  g_object_weak_ref(
      G_OBJECT(view), [](gpointer data, GObject*) { static_cast<FindBar*>(data)->view = nullptr; },
      bar);
  g_signal_connect(bar->revealer, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer overlay) {
                     // Clears the overlay's plain pointer, so that a later lookup builds a new bar
                     // instead of finding a deleted one.
                     g_object_set_data(G_OBJECT(overlay), kFindBarKey, nullptr);
                   }),
                   overlay);
  g_object_set_data(G_OBJECT(overlay), kFindBarKey, bar);
  gtk_overlay_add_overlay(overlay, bar->revealer);
  // Realized at once: the rest of the key press that opens the bar (its
  // release) reaches the entry before the bar is drawn.
  gtk_widget_show(bar->revealer);
  gtk_widget_realize(bar->entry);
  return bar;
}

void open_find_bar(WebKitWebView* view) {
  GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(view));
  if (!parent || !GTK_IS_OVERLAY(parent)) return;
  FindBar* bar = find_bar_of(GTK_OVERLAY(parent), view, true);
  gtk_widget_show(bar->revealer);
  gtk_revealer_set_reveal_child(GTK_REVEALER(bar->revealer), TRUE);
  gtk_widget_grab_focus(bar->entry);
  // Selects the previous search text, so that typing replaces it.
  gtk_editable_select_region(GTK_EDITABLE(bar->entry), 0, -1);
}

void print(WebKitWebView* view) {
  WebKitPrintOperation* operation = webkit_print_operation_new(view);
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  webkit_print_operation_run_dialog(operation,
                                    GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr);
  g_object_unref(operation);
}

// A key press the page and the window's accelerators left alone.
gboolean on_unhandled_key(GtkWidget* widget, GdkEventKey* event, gpointer) {
  auto* view = WEBKIT_WEB_VIEW(widget);
  guint mods = event->state & gtk_accelerator_get_default_mod_mask();
  // Compared for equality, so an extra modifier rules a shortcut out: Ctrl+Alt+F is not Ctrl+F.
  const bool ctrl = mods == GDK_CONTROL_MASK;
  const bool ctrl_shift = mods == (GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  const bool none = mods == 0;
  const bool shift = mods == GDK_SHIFT_MASK;
  // With Shift held the key arrives as a capital. Ctrl+Shift+R comes as R, is lowered to r, and
  // matches the reload that bypasses the cache.
  const guint key = gdk_keyval_to_lower(event->keyval);
  if ((key == GDK_KEY_F5 && none) || (key == GDK_KEY_r && ctrl)) {
    webkit_web_view_reload(view);
  } else if ((key == GDK_KEY_F5 && (shift || ctrl)) || (key == GDK_KEY_r && ctrl_shift)) {
    webkit_web_view_reload_bypass_cache(view);
  } else if (key == GDK_KEY_f && ctrl) {
    open_find_bar(view);
  } else if ((key == GDK_KEY_F3 && (none || shift)) || (key == GDK_KEY_g && (ctrl || ctrl_shift))) {
    GtkWidget* parent = gtk_widget_get_parent(widget);
    // Looks without making: F3 or Ctrl+G steps through matches when the bar is open, and opens it
    // when it is hidden or was never built.
    FindBar* bar =
        parent && GTK_IS_OVERLAY(parent) ? find_bar_of(GTK_OVERLAY(parent), view, false) : nullptr;
    if (bar && gtk_widget_get_visible(bar->revealer)) {
      find_again(bar, mods & GDK_SHIFT_MASK);
    } else {
      open_find_bar(view);
    }
  } else if (key == GDK_KEY_p && ctrl) {
    print(view);
  } else {
    return FALSE;
  }
  return TRUE;
}

// The history keys, before the page: the engine keeps every arrow key for
// scrolling, so Alt+Left and Alt+Right never come back unhandled. The
// window's accelerators still come first.
gboolean on_history_key(GtkWidget* widget, GdkEventKey* event, gpointer) {
  auto* view = WEBKIT_WEB_VIEW(widget);
  guint mods = event->state & gtk_accelerator_get_default_mod_mask();
  const bool alt = mods == GDK_MOD1_MASK;
  const bool none = mods == 0;
  if ((event->keyval == GDK_KEY_Left && alt) || (event->keyval == GDK_KEY_Back && none)) {
    // The press is consumed even with no history to go to, so the page never sees Alt+Left.
    if (webkit_web_view_can_go_back(view)) webkit_web_view_go_back(view);
    return TRUE;
  }
  if ((event->keyval == GDK_KEY_Right && alt) || (event->keyval == GDK_KEY_Forward && none)) {
    if (webkit_web_view_can_go_forward(view)) webkit_web_view_go_forward(view);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

void add_browser_keys(WebKitWebView* view, GtkOverlay*) {
  g_signal_connect(view, "key-press-event", G_CALLBACK(on_history_key), nullptr);
  // After WebKit's own handler, which keeps every press for the page first
  // and lets it through here only when the page left it unhandled.
  g_signal_connect_after(view, "key-press-event", G_CALLBACK(on_unhandled_key), nullptr);
}

// Null means no bar is open, while an open bar with nothing typed gives "". The text belongs to
// the entry: callers must not free it, and should copy it to keep it.
const char* find_bar_text(GtkOverlay* overlay) {
  auto* bar = static_cast<FindBar*>(g_object_get_data(G_OBJECT(overlay), kFindBarKey));
  if (!bar || !gtk_widget_get_visible(bar->revealer)) return nullptr;
  return gtk_entry_get_text(GTK_ENTRY(bar->entry));
}

}  // namespace quenora::host::gtk
