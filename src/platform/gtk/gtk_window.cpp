/*
 * Builds a top-level GTK window from a record of options, then answers queries about it and
 * carries out changes, converting between GTK's logical pixels and the caller's device pixels.
 * GTK's signals arrive in static handlers that get the object as user data; those for position,
 * size, focus, scale and theme call events_ only when the value differs from the last one
 * reported. Once the widget is destroyed window_ is null, and the public methods that touch it
 * test for that first. Window manager functions and cursor state need a GdkWindow, so they are
 * kept in fields and applied when the window is realized.
 */
#include "platform/gtk/gtk_window.hpp"

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gtk/gtk_images.hpp"
#include "platform/gtk/gtk_menu.hpp"
#include "platform/gtk/gtk_monitors.hpp"
#include "platform/gtk/gtk_theme.hpp"
#include "platform/gtk/gtk_util.hpp"
#include "platform/gtk/gtk_webview.hpp"

namespace quenora::host::gtk {

namespace {

int logical_dimension(double value) { return std::max(1, static_cast<int>(std::lround(value))); }

}  // namespace

// Fails only when there is no default display, tested first because no widget can be made without
// one. The window keeps a reference to events, so events must outlive it.
Expected<std::unique_ptr<NativeWindow>, std::string> GtkNativeWindow::create(
    const WindowOptions& options, WindowEvents& events) {
  if (!gdk_display_get_default()) return Unexpected(std::string("no display"));
  std::unique_ptr<GtkNativeWindow> window(new GtkNativeWindow(events));
  window->build(options);
  return std::unique_ptr<NativeWindow>(std::move(window));
}

GtkNativeWindow::GtkNativeWindow(WindowEvents& events) : events_(events) {}

// Destroying the object is silent: the handlers are disconnected first, so on_destroy does not run
// and events_ hears nothing. If the widget went first, on_destroy has already cleared window_ and
// only the CSS provider is left to release.
GtkNativeWindow::~GtkNativeWindow() {
  if (background_css_) g_object_unref(background_css_);
  if (!window_) return;
  disconnect_signals();
  // window_ is emptied before the widget is torn down, so a call that comes back in during the
  // teardown finds no window.
  GtkWidget* window = std::exchange(window_, nullptr);
  gtk_widget_destroy(window);
}

// State is set before the signals are connected and the window is shown after: setting up reports
// nothing, while the realize and first size signals that showing brings are caught.
void GtkNativeWindow::build(const WindowOptions& record) {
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
  gtk_box_pack_end(GTK_BOX(layout_), content_, TRUE, TRUE, 0);
  gtk_widget_show(content_);

  // The record's size is in logical pixels and goes to GTK unscaled, unlike set_inner_size, which
  // takes device pixels.
  gtk_window_set_default_size(window, logical_dimension(record.width),
                              logical_dimension(record.height));
  set_size_limits(record.limits);

  // A position counts only when both coordinates are given; with just one of them the window falls
  // back to the center option.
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
  // A window that may not take focus must not ask for it when mapped, so both options have to be
  // set. The same test picks present or a plain show below.
  gtk_window_set_focus_on_map(window, record.focus && record.focusable);
  visible_on_all_workspaces_ = record.visible_on_all_workspaces;
  if (visible_on_all_workspaces_) gtk_window_stick(window);

  theme_override_ = record.theme;
  if (theme_override_) apply_theme_override(theme_override_);
  // The starting theme and scale are recorded as already reported, so the first notification that
  // changes nothing stays quiet. Size, position and focus start empty, so their first value is
  // reported.
  reported_theme_ = theme();
  reported_scale_ = gtk_widget_get_scale_factor(window_);

  // Asked for before the window is shown, so that it opens in this state instead of changing after
  // it appears.
  if (record.maximized) gtk_window_maximize(window);
  if (record.fullscreen) gtk_window_fullscreen(window);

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
  g_signal_connect(content_, "size-allocate", G_CALLBACK(on_content_allocated), this);
  g_signal_connect(settings_, "notify::gtk-theme-name", G_CALLBACK(on_theme_setting_changed), this);
  g_signal_connect(settings_, "notify::gtk-application-prefer-dark-theme",
                   G_CALLBACK(on_theme_setting_changed), this);
}

// Removes each handler whose user data is this object. The settings object is shared by the whole
// screen and outlives the window, so a handler left on it would be called with a dangling pointer.
void GtkNativeWindow::disconnect_signals() {
  if (settings_) g_signal_handlers_disconnect_by_data(settings_, this);
  if (content_) g_signal_handlers_disconnect_by_data(content_, this);
  if (window_) g_signal_handlers_disconnect_by_data(window_, this);
}

int GtkNativeWindow::scale() const {
  // Never below 1, even without a window, so callers can multiply or divide by it unchecked.
  return window_ ? std::max(1, gtk_widget_get_scale_factor(window_)) : 1;
}

// ---------------------------------------------------------------- signals

gboolean GtkNativeWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  // The shell decides: it destroys the window or keeps it.
  static_cast<GtkNativeWindow*>(self)->events_.close_requested();
  // TRUE stops GTK's default handling of the close request, which would destroy the window.
  return TRUE;
}

void GtkNativeWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  // Has to come before the pointers are cleared, since it finds the handlers through them.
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
  // The event also arrives when only the size changed, and its own coordinates are not used: the
  // frame's position is read afresh and compared with the last one reported.
  PhysicalPosition outer = self->outer_position();
  if (self->reported_outer_ != outer) {
    self->reported_outer_ = outer;
    self->events_.moved(outer);
  }
  // FALSE lets GTK go on to its own handling of the event, which the window's layout depends on.
  return FALSE;
}

void GtkNativeWindow::on_content_allocated(GtkWidget*, GdkRectangle* allocation, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  // The allocation is that of the client area, without the menu bar, in logical pixels: 800 by 600
  // at scale 2 is reported as 1600 by 1200.
  int s = self->scale();
  PhysicalSize inner{static_cast<std::uint32_t>(std::max(0, allocation->width) * s),
                     static_cast<std::uint32_t>(std::max(0, allocation->height) * s)};
  if (self->reported_inner_ != inner) {
    self->reported_inner_ = inner;
    self->events_.resized(inner);
  }
}

gboolean GtkNativeWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  // Kept because flag() reads the minimized and full screen states from here. They therefore
  // follow what the windowing system last announced, not what set_flag last asked for.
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
  // The size goes along because the same logical size is now a different number of device pixels:
  // 800 wide goes from 800 to 1600 when the scale goes from 1 to 2.
  self->events_.scale_changed(s, self->inner_size());
}

void GtkNativeWindow::on_theme_setting_changed(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  // Serves two settings, the theme's name and the dark preference, so one switch can call it
  // twice; the comparison lets a single report through. With an override set, theme() does not
  // follow the system at all.
  Theme now = self->theme();
  if (now == self->reported_theme_) return;
  self->reported_theme_ = now;
  self->events_.theme_changed(now);
}

void GtkNativeWindow::on_realize(GtkWidget*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  // The GdkWindow exists from here on, so values set earlier, when both calls returned without
  // effect, now reach it.
  self->apply_wm_functions();
  self->apply_cursor();
}

// ---------------------------------------------------------------- queries

double GtkNativeWindow::scale_factor() const { return scale(); }

// Adds the client area's offset inside the window to the window's origin on the screen, then
// scales the sum. With the origin at (100, 50), a 30 pixel menu bar and scale 2, the result is
// (200, 160).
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
  // The frame extents include the window manager's borders and title bar. Before the window is
  // realized there is no frame to measure, so GTK's own idea of the position has to do.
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
    // Before realization only the whole window's size is known, so the bar's height is taken off
    // to leave the client area.
    height -= menu_bar_height();
  }
  // Clamped before the cast, as a negative height would wrap to a huge unsigned number.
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
  return inner_size();
}

std::string GtkNativeWindow::title() const {
  if (!window_) return {};
  const char* title = gtk_window_get_title(GTK_WINDOW(window_));
  // GTK returns null for a window without a title, and a std::string must not be made from null.
  return title ? title : "";
}

Theme GtkNativeWindow::theme() const { return theme_override_ ? *theme_override_ : system_theme(); }

// Asks GTK where it has a getter and falls back on the fields where it has none. Without a window
// the answer is false for every flag.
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
      // Only true does something: GTK has no request to give up the focus, so false is ignored.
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
      // The field is stored first because apply_wm_functions builds its mask from all three
      // function fields, and on_realize reads it again if there is no GdkWindow yet.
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
      // A window cannot be kept above and below at once. Turning one on clears the other's field,
      // so flag() does not answer true for both; turning one off leaves the other as it was.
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
      gtk_window_set_skip_pager_hint(window, value);
      break;
    case WindowFlag::Focusable:
      gtk_window_set_accept_focus(window, value);
      break;
    case WindowFlag::Enabled:
      gtk_widget_set_sensitive(window_, value);
      break;
    case WindowFlag::CursorGrab:
      // The three cursor flags work alike: store the value, then let apply_cursor bring the
      // surface in line with all of them together.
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
  // GTK resizes the window with its menu bar, so the bar is added to the client height after
  // conversion. At scale 2 with a 30 pixel bar, 1600 by 1200 becomes 800 by 630.
  gtk_window_resize(GTK_WINDOW(window_), std::max(1, to_logical(size.width, s)),
                    std::max(1, to_logical(size.height, s)) + menu_bar_height());
}

void GtkNativeWindow::set_outer_position(PhysicalPosition position) {
  if (!window_) return;
  int s = scale();
  gtk_window_move(GTK_WINDOW(window_), to_logical(position.x, s), to_logical(position.y, s));
}

void GtkNativeWindow::center() {
  if (!window_) return;
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  // An unrealized window is on no monitor yet, so the primary one is used, then the first in the
  // list. With no monitor at all the window stays where it is.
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
  // Everything here is in logical pixels, so no scale is applied. In a work area of 1920 by 1040
  // at (0, 0), a frame of 800 by 600 goes to (560, 220). The work area leaves out panels and
  // docks.
  gtk_window_move(GTK_WINDOW(window_), area.x + (area.width - width) / 2,
                  area.y + (area.height - height) / 2);
}

void GtkNativeWindow::set_icon(const std::optional<RgbaImage>& icon) {
  if (!window_) return;
  Ref<GdkPixbuf> pixbuf;
  if (icon) pixbuf = pixbuf_from_rgba(*icon);
  gtk_window_set_icon(GTK_WINDOW(window_), pixbuf.get());
}

void GtkNativeWindow::set_theme(std::optional<Theme> theme) {
  // Stored before it is applied, because the notification that follows calls theme(), which must
  // already see the new override.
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
  // current root position. The event time lets it match the request to the user's press.
  gtk_window_begin_move_drag(GTK_WINDOW(window_), 1, x, y, gtk_get_current_event_time());
}

void GtkNativeWindow::destroy() {
  // Unlike the destructor, this leaves the handlers connected. The shell may free this object
  // before the call returns, so nothing may follow it.
  if (window_) gtk_widget_destroy(window_);  // "destroy" reports it to the shell
}

void GtkNativeWindow::apply_wm_functions() {
  if (!window_) return;
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  if (!gdk_window) return;  // applied again once realized
  // Collects what to take away. With only maximizing off the mask is ALL and MAXIMIZE, which
  // allows the rest; with nothing removed, ALL alone allows everything.
  int removed = 0;
  if (!maximizable_) removed |= GDK_FUNC_MAXIMIZE;
  if (!minimizable_) removed |= GDK_FUNC_MINIMIZE;
  if (!closable_) removed |= GDK_FUNC_CLOSE;
  // With GDK_FUNC_ALL set, the other bits name the functions taken away.
  gdk_window_set_functions(gdk_window, static_cast<GdkWMFunction>(GDK_FUNC_ALL | removed));
}

Expected<std::unique_ptr<NativeWebView>, std::string> GtkNativeWindow::create_webview(
    const WebViewOptions& options, WebViewEvents& events) {
  if (!window_) return Unexpected(std::string("the window is gone"));
  // The view is placed in the overlay and also gets the window's own events_, which must outlive
  // it too.
  return GtkNativeWebView::create(GTK_OVERLAY(content_), options, events, events_);
}

bool GtkNativeWindow::supports(WindowFlag flag) const {
  // These are the two flags that set_flag ignores and flag() answers with false; the three methods
  // have to stay in step.
  return flag != WindowFlag::Shadow && flag != WindowFlag::ContentProtected;
}

// Native menus are drawn by the menu host; until a menu is made here there
// is none to show.
}  // namespace quenora::host::gtk
