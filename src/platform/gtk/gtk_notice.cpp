/*
 * Shows a short text in a revealer laid over a window's client area and hides it again after a
 * delay or on a click. The widgets are built on the first show and reused by later ones; the
 * overlay's object data leads to them. The revealer owns the Notice record, while the overlay
 * keeps a plain pointer that is cleared when the revealer is destroyed.
 */
#include "platform/gtk/gtk_notice.hpp"

#include <utility>

namespace quenora::host::gtk {
namespace {

constexpr const char* kNoticeKey = "quenora-window-notice";
constexpr guint kNoticeSeconds = 12;

// Lives as long as its revealer, which the window's client area holds.
struct Notice {
  GtkOverlay* overlay = nullptr;
  GtkWidget* revealer = nullptr;
  GtkWidget* label = nullptr;
  // Id of the running countdown, or 0 when there is none. It must return to 0 whenever the source
  // ends, since other code removes any nonzero id.
  guint timeout = 0;
};

void hide_notice(Notice* notice) {
  if (notice->timeout) g_source_remove(std::exchange(notice->timeout, 0));
  gtk_revealer_set_reveal_child(GTK_REVEALER(notice->revealer), FALSE);
  gtk_widget_hide(notice->revealer);
}

// With `make` false this only looks up, so reading the text never builds widgets.
Notice* notice_of(GtkOverlay* overlay, bool make) {
  auto* notice = static_cast<Notice*>(g_object_get_data(G_OBJECT(overlay), kNoticeKey));
  if (notice || !make) return notice;
  notice = new Notice;
  notice->revealer = gtk_revealer_new();
  gtk_widget_set_name(notice->revealer, "quenora-window-notice");
  gtk_widget_set_halign(notice->revealer, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(notice->revealer, GTK_ALIGN_START);
  gtk_revealer_set_transition_type(GTK_REVEALER(notice->revealer),
                                   GTK_REVEALER_TRANSITION_TYPE_SLIDE_DOWN);

  // The desktop theme's own look of an in-window notification.
  GtkWidget* frame = gtk_frame_new(nullptr);
  gtk_style_context_add_class(gtk_widget_get_style_context(frame), "app-notification");
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  notice->label = gtk_label_new(nullptr);
  gtk_label_set_line_wrap(GTK_LABEL(notice->label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(notice->label), 80);
  gtk_label_set_selectable(GTK_LABEL(notice->label), TRUE);
  GtkWidget* close = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_button_set_relief(GTK_BUTTON(close), GTK_RELIEF_NONE);
  gtk_widget_set_valign(close, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(row), notice->label, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(row), close, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(frame), row);
  gtk_container_add(GTK_CONTAINER(notice->revealer), frame);
  // Shows the frame and what is in it but not the revealer, which stays hidden until
  // show_window_notice.
  gtk_widget_show_all(frame);
  g_signal_connect_swapped(close, "clicked", G_CALLBACK(hide_notice), notice);

  notice->overlay = overlay;
  // The record is freed with the revealer's data, which outlasts the "destroy" signal, so the
  // handler below can still read it.
  g_object_set_data_full(G_OBJECT(notice->revealer), kNoticeKey, notice,
                         [](gpointer data) { delete static_cast<Notice*>(data); });
  g_signal_connect(notice->revealer, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* notice = static_cast<Notice*>(data);
                     // A countdown left running would fire later with a freed record.
                     if (notice->timeout) g_source_remove(std::exchange(notice->timeout, 0));
                     g_object_set_data(G_OBJECT(notice->overlay), kNoticeKey, nullptr);
                   }),
                   notice);
  // No free function here: the revealer's entry already deletes the record, and a second owner
  // would free it twice.
  g_object_set_data(G_OBJECT(overlay), kNoticeKey, notice);
  gtk_overlay_add_overlay(overlay, notice->revealer);
  return notice;
}

}  // namespace

void show_window_notice(GtkOverlay* overlay, const std::string& text) {
  Notice* notice = notice_of(overlay, true);
  gtk_label_set_text(GTK_LABEL(notice->label), text.c_str());
  gtk_widget_show(notice->revealer);
  gtk_revealer_set_reveal_child(GTK_REVEALER(notice->revealer), TRUE);
  // A new text restarts the countdown: shown at 0 s and replaced at 10 s, the notice hides at
  // about 22 s.
  if (notice->timeout) g_source_remove(notice->timeout);
  notice->timeout = g_timeout_add_seconds(
      kNoticeSeconds,
      [](gpointer data) -> gboolean {
        auto* notice = static_cast<Notice*>(data);
        // This source ends through the return value below, so its id is cleared to keep
        // hide_notice from removing it as well.
        notice->timeout = 0;
        hide_notice(notice);
        return G_SOURCE_REMOVE;
      },
      notice);
}

std::string window_notice_text(GtkOverlay* overlay) {
  Notice* notice = notice_of(overlay, false);
  if (!notice || !gtk_widget_get_visible(notice->revealer)) return {};
  return gtk_label_get_text(GTK_LABEL(notice->label));
}

}  // namespace quenora::host::gtk
