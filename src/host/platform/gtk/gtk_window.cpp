#include "host/platform/gtk/gtk_window.hpp"

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>
#include <vector>

#include "host/platform/gtk/gtk_images.hpp"
#include "host/platform/gtk/gtk_menu.hpp"
#include "host/platform/gtk/gtk_monitors.hpp"
#include "host/platform/gtk/gtk_theme.hpp"
#include "host/platform/gtk/gtk_util.hpp"
#include "host/platform/gtk/gtk_webview.hpp"

namespace quenora::host::gtk {

namespace {

// The cursor theme's names of the shapes, in CursorIcon's order.
const char* cursor_name(CursorIcon icon) {
  static constexpr const char* kNames[] = {
      "default",       "crosshair",   "pointer",     "default",     "move",         "text",
      "wait",          "help",        "progress",    "not-allowed", "context-menu", "cell",
      "vertical-text", "alias",       "copy",        "no-drop",     "grab",         "grabbing",
      "all-scroll",    "zoom-in",     "zoom-out",    "e-resize",    "n-resize",     "ne-resize",
      "nw-resize",     "s-resize",    "se-resize",   "sw-resize",   "w-resize",     "ew-resize",
      "ns-resize",     "nesw-resize", "nwse-resize", "col-resize",  "row-resize"};
  static_assert(std::size(kNames) == static_cast<std::size_t>(CursorIcon::row_resize) + 1);
  return kNames[static_cast<std::size_t>(icon)];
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
  return GDK_WINDOW_EDGE_SOUTH_EAST;
}

}  // namespace
namespace {

// Rounds to the nearest whole unit and never goes below 1: 799.5 gives 800, 0.4 rounds to 0 and
// gives 1. The lower bound also keeps out -1, which GTK would read as "no default size".
int logical_dimension(double value) { return std::max(1, static_cast<int>(std::lround(value))); }

}  // namespace

// Fails only when there is no display, which is checked before any widget is made because GTK
// cannot create a window without one.
Expected<std::unique_ptr<NativeWindow>, std::string> GtkNativeWindow::create(
    const WindowOptions& options, WindowEvents& events) {
  if (!gdk_display_get_default()) return Unexpected(std::string("no display"));
  std::unique_ptr<GtkNativeWindow> window(new GtkNativeWindow(events));
  window->build(options);
  return std::unique_ptr<NativeWindow>(std::move(window));
}

GtkNativeWindow::GtkNativeWindow(WindowEvents& events) : events_(events) {}

// Handlers are disconnected before the widget is destroyed, so on_destroy does not run and the
// shell gets no destroyed() call for an object it is already deleting. If GTK destroyed the window
// earlier, window_ is null and only the CSS provider is left to release.
GtkNativeWindow::~GtkNativeWindow() {
  if (background_css_) g_object_unref(background_css_);
  if (!window_) return;
  disconnect_signals();
  GtkWidget* window = std::exchange(window_, nullptr);
  gtk_widget_destroy(window);
}

// Sets everything up while the window is still hidden, so it first appears with its final title,
// size, state and decorations. The order matters at the end: baselines for theme and scale are
// recorded first, then signals are connected, and only then is the window shown.
void GtkNativeWindow::build(const WindowOptions& record) {
  // GTK itself holds the reference to a top-level window, so window_ is a borrowed pointer and the
  // window lives until gtk_widget_destroy.
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  settings_ = gtk_widget_get_settings(window_);

  gtk_window_set_title(window, record.title.c_str());
  set_icon(record.icon);

  // The client area: an overlay whose children (the web views) are placed by
  // their own bounds and never ask the window for a size.
  // A column holds the menu bar (when the window has one) above it.
  layout_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window_), layout_);
  gtk_widget_show(layout_);
  content_ = gtk_overlay_new();
  // Expand and fill give the overlay all the height that the rest of the column leaves over.
  gtk_box_pack_end(GTK_BOX(layout_), content_, TRUE, TRUE, 0);
  gtk_widget_show(content_);

  gtk_window_set_default_size(window, logical_dimension(record.width),
                              logical_dimension(record.height));
  set_size_limits(record.limits);

  // A position counts only when both coordinates are given. With just one of them, the window is
  // centered if that was asked for, and otherwise placed by the window manager.
  if (record.x && record.y) {
    gtk_window_move(window, static_cast<int>(std::lround(*record.x)),
                    static_cast<int>(std::lround(*record.y)));
  } else if (record.center) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }

  gtk_window_set_resizable(window, record.resizable);
  maximizable_ = record.maximizable;
  minimizable_ = record.minimizable;
  closable_ = record.closable;
  gtk_window_set_deletable(window, record.closable);
  gtk_window_set_decorated(window, record.decorations);
  always_on_top_ = record.always_on_top;
  always_on_bottom_ = record.always_on_bottom;
  gtk_window_set_keep_above(window, always_on_top_);
  gtk_window_set_keep_below(window, always_on_bottom_);
  gtk_window_set_skip_taskbar_hint(window, record.skip_taskbar);
  gtk_window_set_skip_pager_hint(window, record.skip_taskbar);
  gtk_window_set_accept_focus(window, record.focusable);
  // A window that cannot take focus must not ask for it when mapped either, hence both conditions,
  // here and where the window is shown.
  gtk_window_set_focus_on_map(window, record.focus && record.focusable);
  visible_on_all_workspaces_ = record.visible_on_all_workspaces;
  if (visible_on_all_workspaces_) gtk_window_stick(window);

  theme_override_ = record.theme;
  if (theme_override_) apply_theme_override(theme_override_);
  // These starting values are what the change handlers compare against. Without them the first
  // notification could report a theme or scale the window already had.
  reported_theme_ = theme();
  reported_scale_ = gtk_widget_get_scale_factor(window_);

  // GTK remembers these requests for a window that is not shown yet and applies them when it is
  // mapped.
  if (record.maximized) gtk_window_maximize(window);
  if (record.fullscreen) gtk_window_fullscreen(window);

  // Connected before the window is shown, since showing it realizes it and on_realize has to run
  // for the first realization.
  connect_signals();

  if (record.visible) {
    if (record.focus && record.focusable) {
      gtk_window_present(window);
    } else {
      gtk_widget_show(window_);
    }
  }
}

void GtkNativeWindow::connect_signals() {
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
  g_signal_connect(window_, "notify::is-active", G_CALLBACK(on_active_changed), this);
  g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(on_scale_changed), this);
  g_signal_connect(window_, "realize", G_CALLBACK(on_realize), this);
  // Listening on the overlay rather than the window reports the client area alone, without the
  // menu bar's height.
  g_signal_connect(content_, "size-allocate", G_CALLBACK(on_content_allocated), this);
  g_signal_connect(settings_, "notify::gtk-theme-name", G_CALLBACK(on_theme_setting_changed), this);
  g_signal_connect(settings_, "notify::gtk-application-prefer-dark-theme",
                   G_CALLBACK(on_theme_setting_changed), this);
}

// Removes every handler registered with this object as its data. The settings object is shared and
// outlives the window, so a handler left on it would later be called with a dangling pointer.
void GtkNativeWindow::disconnect_signals() {
  if (settings_) g_signal_handlers_disconnect_by_data(settings_, this);
  if (content_) g_signal_handlers_disconnect_by_data(content_, this);
  if (window_) g_signal_handlers_disconnect_by_data(window_, this);
}

// Never below 1, even when the window is gone, so callers can multiply or divide by it without a
// check.
int GtkNativeWindow::scale() const {
  return window_ ? std::max(1, gtk_widget_get_scale_factor(window_)) : 1;
}

// ---------------------------------------------------------------- signals

gboolean GtkNativeWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  // The shell decides: it destroys the window or keeps it.
  static_cast<GtkNativeWindow*>(self)->events_.close_requested();
  // TRUE stops GTK's default handling, which would destroy the window right away.
  return TRUE;
}

// Runs when GTK destroys the window, whether through destroy() or from outside. The pointers are
// cleared before the shell is told, so a call it makes back into this object finds no window
// instead of a dead widget.
void GtkNativeWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  self->disconnect_signals();
  self->window_ = nullptr;
  self->layout_ = nullptr;
  self->content_ = nullptr;
  self->settings_ = nullptr;
  // The shell may drop this object from here: nothing touches it afterwards.
  self->events_.destroyed();
}

gboolean GtkNativeWindow::on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  PhysicalPosition outer = self->outer_position();
  // GTK sends configure events for size changes too, so the outer position is compared with the
  // last one and a plain resize reports no move.
  if (self->reported_outer_ != outer) {
    self->reported_outer_ = outer;
    self->events_.moved(outer);
  }
  // FALSE lets GTK's own handling of the event go on, which it needs to keep the window's size up
  // to date.
  return FALSE;
}

void GtkNativeWindow::on_content_allocated(GtkWidget*, GdkRectangle* allocation, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  int s = self->scale();
  // The allocation is logical: 800 by 600 at scale 2 is reported as 1600 by 1200. Negative values
  // are clamped before the cast, as they would wrap to huge unsigned numbers.
  PhysicalSize inner{static_cast<std::uint32_t>(std::max(0, allocation->width) * s),
                     static_cast<std::uint32_t>(std::max(0, allocation->height) * s)};
  if (self->reported_inner_ != inner) {
    self->reported_inner_ = inner;
    self->events_.resized(inner);
  }
}

gboolean GtkNativeWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  // GTK 3 has no direct query for the minimized and fullscreen states, so flag() reads them from
  // this copy.
  self->state_ = event->new_window_state;
  return FALSE;
}

void GtkNativeWindow::on_active_changed(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  bool focused = gtk_window_is_active(GTK_WINDOW(self->window_));
  if (self->reported_focus_ != focused) {
    self->reported_focus_ = focused;
    self->events_.focus_changed(focused);
  }
}

void GtkNativeWindow::on_scale_changed(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  int s = self->scale();
  if (s == self->reported_scale_) return;
  self->reported_scale_ = s;
  // The physical size goes along because the same logical size covers a different number of pixels
  // at the new scale.
  self->events_.scale_changed(s, self->inner_size());
}

// Serves both the theme name and the dark preference. A change of either that leaves the resulting
// theme the same is not reported, and neither is a system change hidden by an override.
void GtkNativeWindow::on_theme_setting_changed(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  Theme now = self->theme();
  if (now == self->reported_theme_) return;
  self->reported_theme_ = now;
  self->events_.theme_changed(now);
}

// The first moment a GdkWindow exists, so choices stored earlier, such as a window that may not be
// maximized, take effect here.
void GtkNativeWindow::on_realize(GtkWidget*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  self->apply_wm_functions();
  self->apply_cursor();
}

// ---------------------------------------------------------------- queries

double GtkNativeWindow::scale_factor() const { return scale(); }

// Top-left corner of the client area on the screen: the origin of the window's GdkWindow plus the
// overlay's offset inside it, which takes in a menu bar above. Before realization there is no
// GdkWindow, and GTK's own idea of the position is used.
PhysicalPosition GtkNativeWindow::inner_position() const {
  if (!window_) return {};
  int x = 0, y = 0;
  if (GdkWindow* gdk_window = gtk_widget_get_window(window_)) {
    gdk_window_get_origin(gdk_window, &x, &y);
  } else {
    gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
  }
  if (content_ && gtk_widget_get_realized(content_)) {
    GtkAllocation allocation;
    gtk_widget_get_allocation(content_, &allocation);
    x += allocation.x;
    y += allocation.y;
  }
  int s = scale();
  return {to_physical(x, s), to_physical(y, s)};
}

PhysicalPosition GtkNativeWindow::outer_position() const {
  if (!window_) return {};
  int s = scale();
  // Frame extents include the title bar and borders the window manager adds. They can only be
  // asked for once the window is realized.
  if (GdkWindow* gdk_window = gtk_widget_get_window(window_)) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk_window, &frame);
    return {to_physical(frame.x, s), to_physical(frame.y, s)};
  }
  int x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
  return {to_physical(x, s), to_physical(y, s)};
}

PhysicalSize GtkNativeWindow::inner_size() const {
  if (!window_) return {};
  int s = scale();
  int width = 0, height = 0;
  if (content_ && gtk_widget_get_realized(content_)) {
    width = gtk_widget_get_allocated_width(content_);
    height = gtk_widget_get_allocated_height(content_);
  } else {
    gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
    // The window's size covers the whole column, so the menu bar is taken off to match what the
    // overlay will get.
    height -= menu_bar_height();
  }
  return {static_cast<std::uint32_t>(std::max(0, width) * s),
          static_cast<std::uint32_t>(std::max(0, height) * s)};
}

PhysicalSize GtkNativeWindow::outer_size() const {
  if (!window_) return {};
  int s = scale();
  if (GdkWindow* gdk_window = gtk_widget_get_window(window_)) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk_window, &frame);
    return {static_cast<std::uint32_t>(std::max(0, frame.width) * s),
            static_cast<std::uint32_t>(std::max(0, frame.height) * s)};
  }
  // No frame is known before realization, so the client size stands in for the outer one.
  return inner_size();
}

std::string GtkNativeWindow::title() const {
  if (!window_) return {};
  const char* title = gtk_window_get_title(GTK_WINDOW(window_));
  // GTK returns null for a window without a title, and a std::string must not be built from null.
  return title ? title : "";
}

Theme GtkNativeWindow::theme() const { return theme_override_ ? *theme_override_ : system_theme(); }

// Some answers come live from GTK, some from the last window state event, and the rest from fields
// that set_flag and build store because GTK has no getter for them. Maximized, minimized and
// fullscreen are requests to the window manager, so a read right after set_flag may still give the
// old value.
bool GtkNativeWindow::flag(WindowFlag flag) const {
  if (!window_) return false;
  GtkWindow* window = GTK_WINDOW(window_);
  switch (flag) {
    case WindowFlag::Visible:
      return gtk_widget_get_visible(window_);
    case WindowFlag::Focused:
      return gtk_window_is_active(window);
    case WindowFlag::Maximized:
      return gtk_window_is_maximized(window);
    case WindowFlag::Minimized:
      return (state_ & GDK_WINDOW_STATE_ICONIFIED) != 0;
    case WindowFlag::Fullscreen:
      return (state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    case WindowFlag::Resizable:
      return gtk_window_get_resizable(window);
    case WindowFlag::Maximizable:
      return maximizable_;
    case WindowFlag::Minimizable:
      return minimizable_;
    case WindowFlag::Closable:
      return closable_;
    case WindowFlag::Decorated:
      return gtk_window_get_decorated(window);
    case WindowFlag::Shadow:
    case WindowFlag::ContentProtected:
      return false;  // not supported: the shell keeps these
    case WindowFlag::AlwaysOnTop:
      return always_on_top_;
    case WindowFlag::AlwaysOnBottom:
      return always_on_bottom_;
    case WindowFlag::SkipTaskbar:
      return gtk_window_get_skip_taskbar_hint(window);
    case WindowFlag::Focusable:
      return gtk_window_get_accept_focus(window);
    case WindowFlag::Enabled:
      return gtk_widget_get_sensitive(window_);
    case WindowFlag::CursorGrab:
      return cursor_grab_;
    case WindowFlag::CursorVisible:
      return cursor_visible_;
    case WindowFlag::IgnoreCursorEvents:
      return ignore_cursor_events_;
    case WindowFlag::VisibleOnAllWorkspaces:
      return visible_on_all_workspaces_;
  }
  return false;
}

// ---------------------------------------------------------------- changes

void GtkNativeWindow::set_flag(WindowFlag flag, bool value) {
  if (!window_) return;
  GtkWindow* window = GTK_WINDOW(window_);
  switch (flag) {
    case WindowFlag::Visible:
      gtk_widget_set_visible(window_, value);
      break;
    case WindowFlag::Focused:
      // Clearing the flag does nothing: a window can ask for focus but has no matching way to give
      // it up.
      if (value) gtk_window_present(window);
      break;
    case WindowFlag::Maximized:
      value ? gtk_window_maximize(window) : gtk_window_unmaximize(window);
      break;
    case WindowFlag::Minimized:
      value ? gtk_window_iconify(window) : gtk_window_deiconify(window);
      break;
    case WindowFlag::Fullscreen:
      value ? gtk_window_fullscreen(window) : gtk_window_unfullscreen(window);
      break;
    case WindowFlag::Resizable:
      gtk_window_set_resizable(window, value);
      break;
    case WindowFlag::Maximizable:
      maximizable_ = value;
      apply_wm_functions();
      break;
    case WindowFlag::Minimizable:
      minimizable_ = value;
      apply_wm_functions();
      break;
    case WindowFlag::Closable:
      closable_ = value;
      gtk_window_set_deletable(window, value);
      apply_wm_functions();
      break;
    case WindowFlag::Decorated:
      gtk_window_set_decorated(window, value);
      break;
    case WindowFlag::Shadow:            // the window manager draws frames and shadows
    case WindowFlag::ContentProtected:  // X11 cannot keep a window out of captures
      break;
    case WindowFlag::AlwaysOnTop:
      always_on_top_ = value;
      // Above and below exclude each other. GTK drops the opposite state when one is turned on,
      // and the stored flag follows so that flag() agrees. Turning one off leaves the other alone.
      if (value) always_on_bottom_ = false;
      gtk_window_set_keep_above(window, value);
      break;
    case WindowFlag::AlwaysOnBottom:
      always_on_bottom_ = value;
      if (value) always_on_top_ = false;
      gtk_window_set_keep_below(window, value);
      break;
    case WindowFlag::SkipTaskbar:
      gtk_window_set_skip_taskbar_hint(window, value);
      // The pager hint follows the taskbar hint, here as in build, so the window leaves both lists
      // together.
      gtk_window_set_skip_pager_hint(window, value);
      break;
    case WindowFlag::Focusable:
      gtk_window_set_accept_focus(window, value);
      break;
    case WindowFlag::Enabled:
      gtk_widget_set_sensitive(window_, value);
      break;
    case WindowFlag::CursorGrab:
      cursor_grab_ = value;
      apply_cursor();
      break;
    case WindowFlag::CursorVisible:
      cursor_visible_ = value;
      apply_cursor();
      break;
    case WindowFlag::IgnoreCursorEvents:
      ignore_cursor_events_ = value;
      apply_cursor();
      break;
    case WindowFlag::VisibleOnAllWorkspaces:
      visible_on_all_workspaces_ = value;
      value ? gtk_window_stick(window) : gtk_window_unstick(window);
      break;
  }
}

void GtkNativeWindow::set_title(const std::string& title) {
  if (window_) gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
}

void GtkNativeWindow::set_inner_size(PhysicalSize size) {
  if (!window_) return;
  int s = scale();
  // The size asked for is the client area's, while GTK resizes the whole window, so the menu bar's
  // height is added. Each side is raised to at least 1 first, because GTK does not accept a size
  // of zero.
  gtk_window_resize(GTK_WINDOW(window_), std::max(1, to_logical(size.width, s)),
                    std::max(1, to_logical(size.height, s)) + menu_bar_height());
}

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
    geometry.max_height = std::min(max_size_->second, INT_MAX / 4 - bar) + bar;
    if (min_size_) {
      geometry.max_width = std::max(geometry.max_width, geometry.min_width);
      geometry.max_height = std::max(geometry.max_height, geometry.min_height);
    }
    mask |= GDK_HINT_MAX_SIZE;
  }
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &geometry,
                                static_cast<GdkWindowHints>(mask));
}

void GtkNativeWindow::set_outer_position(PhysicalPosition position) {
  if (!window_) return;
  int s = scale();
  gtk_window_move(GTK_WINDOW(window_), to_logical(position.x, s), to_logical(position.y, s));
}

// Centers the window in the work area, which leaves out panels and docks, of the monitor it is on.
// An unrealized window is on no monitor yet, so the primary one is used, or the first if none is
// marked primary.
void GtkNativeWindow::center() {
  if (!window_) return;
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  GdkMonitor* monitor = gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window)
                                   : gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  int width = 0, height = 0;
  if (gdk_window) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk_window, &frame);
    width = frame.width;
    height = frame.height;
  } else {
    gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
  }
  // All values here are logical, so no scale is applied. On a work area starting at 1920 and 1920
  // wide, a frame of 800 goes to 1920 + (1920 - 800) / 2 = 2480. A frame larger than the area
  // hangs over evenly on both sides.
  gtk_window_move(GTK_WINDOW(window_), area.x + (area.width - width) / 2,
                  area.y + (area.height - height) / 2);
}

void GtkNativeWindow::set_icon(const std::optional<RgbaImage>& icon) {
  if (!window_) return;
  Ref<GdkPixbuf> pixbuf;
  if (icon) pixbuf = pixbuf_from_rgba(*icon);
  // Without an icon a null pixbuf is passed, which makes GTK fall back to the default window icon.
  gtk_window_set_icon(GTK_WINDOW(window_), pixbuf.get());
}

void GtkNativeWindow::set_theme(std::optional<Theme> theme) {
  // Stored before it is applied, because the notification handler calls theme(), which must
  // already see the new choice. An empty value returns the window to the system's theme.
  theme_override_ = theme;
  apply_theme_override(theme);
  // The setting's notification reports the change when the appearance
  // changes; a window whose override equals the system's sees none.
}

void GtkNativeWindow::start_dragging() {
  if (!window_) return;
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  // Hands the move over to the window manager, as if button 1 had been pressed at the pointer's
  // current position in root coordinates. It should be called while that button is held, since the
  // drag ends on its release.
  gtk_window_begin_move_drag(GTK_WINDOW(window_), 1, x, y, gtk_get_current_event_time());
}

// The shell may delete this object during the call, through on_destroy, so a caller must not use
// it afterwards. A second call on an object that is still alive does nothing.
void GtkNativeWindow::destroy() {
  if (window_) gtk_widget_destroy(window_);  // "destroy" reports it to the shell
}

void GtkNativeWindow::apply_wm_functions() {
  if (!window_) return;
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  if (!gdk_window) return;  // applied again once realized
  int removed = 0;
  if (!maximizable_) removed |= GDK_FUNC_MAXIMIZE;
  if (!minimizable_) removed |= GDK_FUNC_MINIMIZE;
  if (!closable_) removed |= GDK_FUNC_CLOSE;
  // With GDK_FUNC_ALL set, the other bits name the functions taken away.
  gdk_window_set_functions(gdk_window, static_cast<GdkWMFunction>(GDK_FUNC_ALL | removed));
}

void GtkNativeWindow::apply_cursor() {
  if (!window_) return;
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  if (!gdk_window) return;
  GdkDisplay* display = gtk_widget_get_display(window_);
  Ref<GdkCursor> cursor;
  if (!cursor_visible_) {
    cursor = Ref<GdkCursor>::adopt(gdk_cursor_new_for_display(display, GDK_BLANK_CURSOR));
  } else if (cursor_icon_ != CursorIcon::default_icon) {
    cursor = Ref<GdkCursor>::adopt(gdk_cursor_new_from_name(display, cursor_name(cursor_icon_)));
  }
  gdk_window_set_cursor(gdk_window, cursor.get());

  cairo_region_t* empty = ignore_cursor_events_ ? cairo_region_create() : nullptr;
  gdk_window_input_shape_combine_region(gdk_window, empty, 0, 0);
  if (empty) cairo_region_destroy(empty);

  GdkSeat* seat = gdk_display_get_default_seat(display);
  if (cursor_grab_ && !pointer_grabbed_ && gtk_widget_get_mapped(window_)) {
    pointer_grabbed_ = gdk_seat_grab(seat, gdk_window, GDK_SEAT_CAPABILITY_POINTER, TRUE, nullptr,
                                     nullptr, nullptr, nullptr) == GDK_GRAB_SUCCESS;
  } else if (!cursor_grab_ && pointer_grabbed_) {
    gdk_seat_ungrab(seat);
    pointer_grabbed_ = false;
  }
}

void GtkNativeWindow::set_size_limits(const SizeLimits& limits) {
  // GTK sizes windows in logical pixels already: the limits are whole ones.
  auto side = [](std::optional<double> pixels, int otherwise) {
    return pixels ? logical_dimension(std::min(*pixels, double{INT_MAX / 4})) : otherwise;
  };
  min_size_.reset();
  max_size_.reset();
  if (limits.min_width || limits.min_height) {
    min_size_ = {side(limits.min_width, 1), side(limits.min_height, 1)};
  }
  if (limits.max_width || limits.max_height) {
    max_size_ = {side(limits.max_width, INT_MAX / 4), side(limits.max_height, INT_MAX / 4)};
  }
  apply_size_hints();
}

std::optional<Monitor> GtkNativeWindow::current_monitor() const {
  if (!window_) return std::nullopt;
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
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
  gdk_device_warp(pointer, gtk_widget_get_screen(window_), to_logical(client.x + position.x, s),
                  to_logical(client.y + position.y, s));
}

void GtkNativeWindow::set_background_color(std::optional<std::uint32_t> rgba) {
  if (!window_) return;
  GtkStyleContext* style = gtk_widget_get_style_context(window_);
  if (background_css_) {
    gtk_style_context_remove_provider(style, GTK_STYLE_PROVIDER(background_css_));
    g_object_unref(background_css_);
    background_css_ = nullptr;
  }
  if (!rgba) return gtk_widget_queue_draw(window_);
  const unsigned value = *rgba;
  const std::string css = "window { background-color: rgba(" + std::to_string(value >> 24) + "," +
                          std::to_string((value >> 16) & 0xff) + "," +
                          std::to_string((value >> 8) & 0xff) + "," +
                          std::to_string((value & 0xff) / 255.0) + "); }";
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
  gtk_window_begin_resize_drag(GTK_WINDOW(window_), window_edge(edge), 1, x, y,
                               gtk_get_current_event_time());
}

Expected<std::unique_ptr<NativeWebView>, std::string> GtkNativeWindow::create_webview(
    const WebViewOptions& options, WebViewEvents& events) {
  // content_ is null as well once the window is destroyed, so there would be no overlay to put the
  // view in.
  if (!window_) return Unexpected(std::string("the window is gone"));
  return GtkNativeWebView::create(GTK_OVERLAY(content_), options, events, events_);
}

// Names the two flags that set_flag ignores and flag() answers with false, so the three switches
// must change together if one of them gains support.
bool GtkNativeWindow::supports(WindowFlag flag) const {
  return flag != WindowFlag::Shadow && flag != WindowFlag::ContentProtected;
}

// Native menus are drawn by the menu host; until a menu is made here there
// is none to show.
// ---------------------------------------------------------------- menus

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
