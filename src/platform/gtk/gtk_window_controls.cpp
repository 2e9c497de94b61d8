// The controls a page drives on a GTK window: size limits per side, the
// monitor and full screen on a chosen one, the cursor over the window's own
// surface, the background colour, the urgency hint and resize drags. GTK has
// no taskbar progress, overlay icon, badge, backdrop or title-bar style of
// its own: those requests keep the seam's defaults and show nothing.
#include <algorithm>
#include <climits>
#include <iterator>
#include <string>

#include "platform/gtk/gtk_monitors.hpp"
#include "platform/gtk/gtk_util.hpp"
#include "platform/gtk/gtk_window.hpp"
#include "support/enum_names.hpp"

namespace quenora::host::gtk {

namespace {

// The cursor theme's names of the shapes.
const char* cursor_name(CursorIcon icon) {
  // Looked up by enumerator, so the names must stand in the order of CursorIcon: a shape added
  // there needs its name at the same place here. Two of the shapes share the name "default".
  static constexpr EnumTable<CursorIcon, const char*> kNames{
      "default",       "crosshair",   "pointer",     "default",     "move",         "text",
      "wait",          "help",        "progress",    "not-allowed", "context-menu", "cell",
      "vertical-text", "alias",       "copy",        "no-drop",     "grab",         "grabbing",
      "all-scroll",    "zoom-in",     "zoom-out",    "e-resize",    "n-resize",     "ne-resize",
      "nw-resize",     "s-resize",    "se-resize",   "sw-resize",   "w-resize",     "ew-resize",
      "ns-resize",     "nesw-resize", "nwse-resize", "col-resize",  "row-resize"};
  return kNames[icon];
}

GdkWindowEdge window_edge(ResizeDirection edge) {
  switch (edge) {
    case ResizeDirection::east:
      return GDK_WINDOW_EDGE_EAST;
    case ResizeDirection::north:
      return GDK_WINDOW_EDGE_NORTH;
    case ResizeDirection::north_east:
      return GDK_WINDOW_EDGE_NORTH_EAST;
    case ResizeDirection::north_west:
      return GDK_WINDOW_EDGE_NORTH_WEST;
    case ResizeDirection::south:
      return GDK_WINDOW_EDGE_SOUTH;
    case ResizeDirection::south_east:
      return GDK_WINDOW_EDGE_SOUTH_EAST;
    case ResizeDirection::south_west:
      return GDK_WINDOW_EDGE_SOUTH_WEST;
    case ResizeDirection::west:
      return GDK_WINDOW_EDGE_WEST;
  }
  // Reached only by a value outside the enumeration, which is treated as the bottom right corner.
  return GDK_WINDOW_EDGE_SOUTH_EAST;
}

}  // namespace

// ---------------------------------------------------------------- size limits

void GtkNativeWindow::set_size_limits(const SizeLimits& limits) {
  // GTK sizes windows in logical pixels already: the limits are whole ones.
  auto side = [](std::optional<double> pixels, int otherwise) {
    // A side without a limit gets the neutral value passed in; a given one is rounded at scale 1,
    // so left unscaled, and kept at 1 or more.
    return pixels ? std::max(1, to_logical(*pixels, 1)) : otherwise;
  };
  min_size_.reset();
  max_size_.reset();
  // One given side is enough to set the pair, because GTK's hint covers width and height together.
  // A minimum width of 400 alone is stored as (400, 1), which does not restrict the height.
  if (limits.min_width || limits.min_height) {
    min_size_ = {side(limits.min_width, 1), side(limits.min_height, 1)};
  }
  if (limits.max_width || limits.max_height) {
    max_size_ = {side(limits.max_width, INT_MAX / 4), side(limits.max_height, INT_MAX / 4)};
  }
  apply_size_hints();
}

// Turns the stored limits into GTK's hints. The stored pairs leave the menu bar out, so running
// this again after the bar's height changes gives the right sums without adding the bar twice.
void GtkNativeWindow::apply_size_hints() {
  if (!window_) return;
  GdkGeometry geometry{};
  int mask = 0;
  // The limits are the client area's; the menu bar comes on top of them.
  const int bar = menu_bar_height();
  if (min_size_) {
    geometry.min_width = min_size_->first;
    geometry.min_height = min_size_->second + bar;
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (max_size_) {
    geometry.max_width = max_size_->first;
    // Capping before adding keeps the sum at INT_MAX / 4 or below, so an unlimited height stays in
    // range. With a 30 pixel bar, 600 becomes 630 and INT_MAX / 4 stays as it is.
    geometry.max_height = std::min(max_size_->second, INT_MAX / 4 - bar) + bar;
    // When the limits contradict each other the minimum wins: a minimum width of 500 with a
    // maximum of 400 gives 500 for both.
    if (min_size_) {
      geometry.max_width = std::max(geometry.max_width, geometry.min_width);
      geometry.max_height = std::max(geometry.max_height, geometry.min_height);
    }
    mask |= GDK_HINT_MAX_SIZE;
  }
  // The new hints replace the old ones as a whole, so with neither pair set the empty mask lifts
  // earlier limits.
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &geometry,
                                static_cast<GdkWindowHints>(mask));
}

// ---------------------------------------------------------------- the rest

void GtkNativeWindow::apply_cursor() {
  if (!window_) return;
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  // Nothing is lost by returning here: the fields keep the wishes and on_realize calls this again.
  if (!gdk_window) return;
  GdkDisplay* display = gtk_widget_get_display(window_);
  Ref<GdkCursor> cursor;
  // Hiding beats the chosen shape, which stays in cursor_icon_ and returns when the cursor is
  // shown again. For the default shape the reference stays empty, and GDK then uses the cursor
  // inherited from the parent.
  if (!cursor_visible_) {
    cursor = Ref<GdkCursor>::adopt(gdk_cursor_new_for_display(display, GDK_BLANK_CURSOR));
  } else if (cursor_icon_ != CursorIcon::default_icon) {
    cursor = Ref<GdkCursor>::adopt(gdk_cursor_new_from_name(display, cursor_name(cursor_icon_)));
  }
  gdk_window_set_cursor(gdk_window, cursor.get());

  // An empty region lets no point of the window take input, so clicks go to whatever lies beneath;
  // a null region gives the whole surface its input back. GDK does not take ownership of the
  // region, so it is freed here.
  cairo_region_t* empty = ignore_cursor_events_ ? cairo_region_create() : nullptr;
  gdk_window_input_shape_combine_region(gdk_window, empty, 0, 0);
  if (empty) cairo_region_destroy(empty);

  GdkSeat* seat = gdk_display_get_default_seat(display);
  // A grab needs a visible window. pointer_grabbed_ holds whether it was really obtained, so a
  // refused grab is tried again on the next call, a held one is not taken twice, and only a held
  // one is released.
  if (cursor_grab_ && !pointer_grabbed_ && gtk_widget_get_mapped(window_)) {
    pointer_grabbed_ = gdk_seat_grab(seat, gdk_window, GDK_SEAT_CAPABILITY_POINTER, TRUE, nullptr,
                                     nullptr, nullptr, nullptr) == GDK_GRAB_SUCCESS;
  } else if (!cursor_grab_ && pointer_grabbed_) {
    gdk_seat_ungrab(seat);
    pointer_grabbed_ = false;
  }
}

std::optional<Monitor> GtkNativeWindow::current_monitor() const {
  if (!window_) return std::nullopt;
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  // A window that is not realized has no surface to place on a monitor, so there is no answer yet.
  if (!gdk_window) return std::nullopt;
  GdkMonitor* monitor =
      gdk_display_get_monitor_at_window(gtk_widget_get_display(window_), gdk_window);
  if (!monitor) return std::nullopt;
  return describe_monitor(monitor);
}

void GtkNativeWindow::set_fullscreen_on(const Monitor& target) {
  if (!window_) return;
  GdkDisplay* display = gtk_widget_get_display(window_);
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (!monitor) continue;
    const Monitor described = describe_monitor(monitor);
    // The caller's monitor is a plain description while GTK wants an index, so the one with the
    // same position and size is looked up. If none matches, for example after it was unplugged,
    // the window is left alone.
    if (described.position == target.position && described.size == target.size) {
      gtk_window_fullscreen_on_monitor(GTK_WINDOW(window_), gtk_widget_get_screen(window_), i);
      return;
    }
  }
}

void GtkNativeWindow::set_cursor_icon(CursorIcon icon) {
  // Shown where the window's own surface is under the pointer; over the
  // page the web view shows the cursor the page asks for.
  cursor_icon_ = icon;
  apply_cursor();
}

void GtkNativeWindow::set_cursor_position(PhysicalPosition position) {
  if (!window_) return;
  const PhysicalPosition client = inner_position();
  const int s = scale();
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  // The position is relative to the client area, while the warp wants logical screen coordinates,
  // so the origin is added in device pixels before converting. With the client area at (200, 160)
  // and scale 2, (40, 20) warps to (120, 90).
  gdk_device_warp(pointer, gtk_widget_get_screen(window_), to_logical(client.x + position.x, s),
                  to_logical(client.y + position.y, s));
}

void GtkNativeWindow::set_background_color(std::optional<std::uint32_t> rgba) {
  if (!window_) return;
  GtkStyleContext* style = gtk_widget_get_style_context(window_);
  // The old provider goes first, so that colors do not pile up on the style context and at most
  // one is ever installed.
  if (background_css_) {
    gtk_style_context_remove_provider(style, GTK_STYLE_PROVIDER(background_css_));
    g_object_unref(background_css_);
    background_css_ = nullptr;
  }
  // No color means the theme's own background shows again, now that the provider is gone.
  if (!rgba) return gtk_widget_queue_draw(window_);
  const unsigned value = *rgba;
  // The value is packed with red in the top byte and alpha in the lowest, and CSS wants alpha from
  // 0 to 1: 0x33669980 becomes rgba(51,102,153,0.501961).
  const std::string css = "window { background-color: rgba(" + std::to_string(value >> 24) + "," +
                          std::to_string((value >> 16) & 0xff) + "," +
                          std::to_string((value >> 8) & 0xff) + "," +
                          std::to_string((value & 0xff) / 255.0) + "); }";
  // The reference made here stays in background_css_, for the next change to remove or the
  // destructor to release.
  background_css_ = gtk_css_provider_new();
  gtk_css_provider_load_from_data(background_css_, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(background_css_),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_widget_queue_draw(window_);
}

void GtkNativeWindow::request_attention(std::optional<UserAttention> attention) {
  // The urgency hint is what the window manager turns into a flashing
  // taskbar entry; it clears itself once the window is focused.
  if (window_) gtk_window_set_urgency_hint(GTK_WINDOW(window_), attention.has_value());
}

void GtkNativeWindow::start_resize_dragging(ResizeDirection edge) {
  if (!window_) return;
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  // The window manager carries the resize on from the pointer's root position, with button 1 taken
  // as the one held down.
  gtk_window_begin_resize_drag(GTK_WINDOW(window_), window_edge(edge), 1, x, y,
                               gtk_get_current_event_time());
}

}  // namespace quenora::host::gtk
