/*
 * Keeps one window's geometry, flags and controls in memory and tells the shell's listener about
 * changes. `size_` is the client area and `position_` the outer top-left corner, both in physical
 * pixels; sizes in the options and limits are logical and converted with `scale_`. A test's resize
 * or move goes through the same setters as the shell's, so both meet the same limits and events.
 * Web views and menus are raw pointers owned elsewhere, and the window clears its links to its web
 * views when it goes.
 */
#include "platform/headless/headless_window.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/headless/headless_host.hpp"

namespace quenora::host::headless {

namespace {
constexpr std::int32_t kFrameBorder = 1;  // physical pixels around the client area
constexpr std::int32_t kTitleBar = 30;

// Logical pixels as device pixels: rounded, never negative, never past the
// range of the result.
std::uint32_t to_physical(double logical, double scale) {
  // 800 at scale 1.5 gives 1200, and -5 gives 0. The range is tested before the cast, because
  // casting a double that the type cannot hold is undefined.
  const double pixels = std::round(std::max(0.0, logical) * scale);
  return pixels >= 4294967295.0 ? UINT32_MAX : static_cast<std::uint32_t>(pixels);
}
}  // namespace

HeadlessWindow::HeadlessWindow(HeadlessHost& host, const WindowOptions& record,
                               WindowEvents& events)
    : host_(host), events_(events), title_(record.title), icon_(record.icon) {
  auto primary = host.primary_monitor();
  // The scale must be known before the size and limits below are converted; without a monitor it
  // is 1.0.
  scale_ = primary ? primary->scale_factor : 1.0;
  size_ = {to_physical(record.width, scale_), to_physical(record.height, scale_)};
  limits_ = record.limits;
  take_size_limits();
  // A window asked smaller than its minimum opens at the minimum.
  if (min_size_) {
    size_.width = std::max(size_.width, min_size_->width);
    size_.height = std::max(size_.height, min_size_->height);
  }
  flags_[WindowFlag::Visible] = record.visible;
  // A window that opens hidden never starts focused, whatever the options ask.
  flags_[WindowFlag::Focused] = record.visible && record.focus;
  flags_[WindowFlag::Maximized] = record.maximized;
  flags_[WindowFlag::Fullscreen] = record.fullscreen;
  flags_[WindowFlag::Resizable] = record.resizable;
  flags_[WindowFlag::Maximizable] = record.maximizable;
  flags_[WindowFlag::Minimizable] = record.minimizable;
  flags_[WindowFlag::Closable] = record.closable;
  flags_[WindowFlag::Decorated] = record.decorations;
  flags_[WindowFlag::Shadow] = record.shadow;
  flags_[WindowFlag::AlwaysOnTop] = record.always_on_top;
  flags_[WindowFlag::AlwaysOnBottom] = record.always_on_bottom;
  flags_[WindowFlag::ContentProtected] = record.content_protected;
  flags_[WindowFlag::SkipTaskbar] = record.skip_taskbar;
  flags_[WindowFlag::Focusable] = record.focusable;
  flags_[WindowFlag::Enabled] = true;
  flags_[WindowFlag::CursorVisible] = true;
  flags_[WindowFlag::VisibleOnAllWorkspaces] = record.visible_on_all_workspaces;
  theme_ = record.theme;
  // A position needs both coordinates; with only one, the window is treated as having none.
  if (record.x && record.y) {
    position_ = {static_cast<std::int32_t>(std::lround(*record.x * scale_)),
                 static_cast<std::int32_t>(std::lround(*record.y * scale_))};
  } else if (record.center) {
    // Uses the size and the Decorated flag, so both must be set by now.
    center();
  }
  // A later window with the same label takes over the entry.
  host_.windows_[record.label] = this;
}

HeadlessWindow::~HeadlessWindow() {
  for (auto* webview : webviews_) webview->window_ = nullptr;
  // Looks for the pointer rather than the label, since the entry under this label may belong to a
  // newer window.
  for (auto it = host_.windows_.begin(); it != host_.windows_.end();) {
    it = it->second == this ? host_.windows_.erase(it) : std::next(it);
  }
}

PhysicalPosition HeadlessWindow::inner_position() const {
  if (!flag(WindowFlag::Decorated)) return position_;
  // A decorated window at (100, 100) has its client area at (101, 130).
  return {position_.x + kFrameBorder, position_.y + kTitleBar};
}

PhysicalSize HeadlessWindow::outer_size() const {
  if (!flag(WindowFlag::Decorated)) return size_;
  // The border counts on both sides and at the bottom, the title bar at the top: 800 x 600 becomes
  // 802 x 631.
  return {size_.width + 2 * kFrameBorder, size_.height + kTitleBar + kFrameBorder};
}

Theme HeadlessWindow::theme() const { return theme_.value_or(Theme::Light); }

bool HeadlessWindow::flag(WindowFlag flag) const {
  auto it = flags_.find(flag);
  // A flag that was never set, such as Minimized on a new window, reads as false.
  return it != flags_.end() && it->second;
}

void HeadlessWindow::set_flag(WindowFlag flag, bool value) {
  flags_[flag] = value;
  if (flag == WindowFlag::Maximized && value) flags_[WindowFlag::Minimized] = false;
}

void HeadlessWindow::set_inner_size(PhysicalSize size) {
  if (min_size_) {
    size.width = std::max(size.width, min_size_->width);
    size.height = std::max(size.height, min_size_->height);
  }
  // Applied after the minimum, so the maximum wins if they cross: a minimum of 500 and a maximum
  // of 400 give 400.
  if (max_size_) {
    size.width = std::min(size.width, max_size_->width);
    size.height = std::min(size.height, max_size_->height);
  }
  // Compared after clamping: a request that the limits bring back to the current size raises no
  // event.
  if (size == size_) return;
  size_ = size;
  // Web views follow before the event, so a listener that reads their bounds sees the new size.
  for (auto* webview : webviews_) webview->resize_to_window(size_);
  events_.resized(size_);
}

// A side without a limit becomes 0 or UINT32_MAX, which leaves it free when clamped. A minimum
// width of 400 alone, at scale 1.5, gives 600 x 0.
void HeadlessWindow::take_size_limits() {
  min_size_.reset();
  max_size_.reset();
  if (limits_.min_width || limits_.min_height) {
    min_size_ = PhysicalSize{to_physical(limits_.min_width.value_or(0), scale_),
                             to_physical(limits_.min_height.value_or(0), scale_)};
  }
  if (limits_.max_width || limits_.max_height) {
    max_size_ =
        PhysicalSize{limits_.max_width ? to_physical(*limits_.max_width, scale_) : UINT32_MAX,
                     limits_.max_height ? to_physical(*limits_.max_height, scale_) : UINT32_MAX};
  }
}

void HeadlessWindow::set_size_limits(const SizeLimits& limits) {
  limits_ = limits;
  take_size_limits();
  // Clamps the current size to the new limits; `resized` is raised only if that changes it.
  set_inner_size(size_);
}

std::optional<Monitor> HeadlessWindow::current_monitor() const {
  // The monitor holding the window's top-left corner, else the primary one.
  for (const auto& monitor : host_.monitors_) {
    // Summed in 64 bits, as position plus size can pass the 32-bit range. The edges are exclusive:
    // with a 1920 wide monitor at 0, x = 1920 is already outside.
    const auto right = std::int64_t{monitor.position.x} + monitor.size.width;
    const auto bottom = std::int64_t{monitor.position.y} + monitor.size.height;
    if (position_.x >= monitor.position.x && position_.x < right &&
        position_.y >= monitor.position.y && position_.y < bottom) {
      return monitor;
    }
  }
  return host_.primary_monitor();
}

void HeadlessWindow::set_fullscreen_on(const Monitor& monitor) {
  // The position serves as the monitor's identity. The window moves there without a `moved` event
  // and keeps its size.
  fullscreen_monitor_ = monitor.position;
  position_ = monitor.position;
  flags_[WindowFlag::Fullscreen] = true;
}

void HeadlessWindow::set_cursor_position(PhysicalPosition position) {
  const PhysicalPosition client = inner_position();
  // The position given is relative to the client area, while the host's one cursor is in screen
  // coordinates. Converting to double first keeps the sum from overflowing.
  host_.cursor_ = CursorPosition{static_cast<double>(client.x) + position.x,
                                 static_cast<double>(client.y) + position.y};
}

void HeadlessWindow::set_progress(const ProgressBar& bar) {
  // A part that is not given keeps its last value, so a new percentage leaves the status alone.
  if (bar.status) progress_.status = bar.status;
  if (bar.percent) progress_.percent = bar.percent;
}

void HeadlessWindow::set_outer_position(PhysicalPosition position) {
  if (position == position_) return;
  position_ = position;
  events_.moved(position_);
}

void HeadlessWindow::center() {
  auto monitor = host_.primary_monitor();
  if (!monitor) return;
  PhysicalSize outer = outer_size();
  // Signed, because a window larger than the monitor gives a negative offset that unsigned
  // arithmetic would wrap. An outer size of 802 x 631 on a 1920 x 1080 monitor at the origin lands
  // at (559, 224).
  position_ = {monitor->position.x + (static_cast<std::int32_t>(monitor->size.width) -
                                      static_cast<std::int32_t>(outer.width)) /
                                         2,
               monitor->position.y + (static_cast<std::int32_t>(monitor->size.height) -
                                      static_cast<std::int32_t>(outer.height)) /
                                         2};
}

void HeadlessWindow::destroy() {
  if (destroyed_) return;
  // Set before the listener is called, so a `destroy` from inside `destroyed` returns at once.
  destroyed_ = true;
  for (auto* webview : webviews_) {
    webview->closed_ = true;
    // With the link cut, a view released during the event no longer reaches into this window's
    // list.
    webview->window_ = nullptr;
  }
  // The shell releases them while it hears of the destruction.
  webviews_.clear();
  menu_ = nullptr;
  events_.destroyed();
}

Expected<std::unique_ptr<NativeWebView>, std::string> HeadlessWindow::create_webview(
    const WebViewOptions& options, WebViewEvents& events) {
  auto webview = std::make_unique<HeadlessWebView>(host_, options, events);
  if (!options.bounds) webview->set_bounds({{0, 0}, size_});
  webview->window_ = this;
  // The list only observes; the caller owns the view, whose destructor takes it off the list.
  webviews_.push_back(webview.get());
  return std::unique_ptr<NativeWebView>(std::move(webview));
}

HeadlessWebView* HeadlessWindow::webview() const {
  return webviews_.empty() ? nullptr : webviews_.front();
}

HeadlessWebView* HeadlessWindow::webview(const std::string& label) const {
  for (auto* webview : webviews_) {
    if (webview->label() == label) return webview;
  }
  return nullptr;
}

void HeadlessWindow::set_menu(NativeMenu* menu) { menu_ = static_cast<HeadlessMenu*>(menu); }

void HeadlessWindow::popup_menu(NativeMenu& menu, std::optional<PhysicalPosition> position) {
  popups_.push_back({static_cast<HeadlessMenu*>(&menu), position});
}

void HeadlessWindow::user_close() {
  if (!destroyed_) events_.close_requested();
}

void HeadlessWindow::user_resize(PhysicalSize size) { set_inner_size(size); }

void HeadlessWindow::user_move(PhysicalPosition position) { set_outer_position(position); }

void HeadlessWindow::user_focus(bool focused) {
  if (flag(WindowFlag::Focused) == focused) return;
  flags_[WindowFlag::Focused] = focused;
  events_.focus_changed(focused);
}

void HeadlessWindow::change_scale(double scale) {
  // `scale_` has to stay positive, as the next change divides by it.
  if (scale <= 0 || scale == scale_) return;
  double ratio = scale / scale_;
  scale_ = scale;
  take_size_limits();  // the logical limits at the new scale
  // The size keeps its logical extent: 800 x 600 going from scale 1.0 to 1.5 becomes 1200 x 900.
  // Only `scale_changed` reports it, not `resized`.
  size_ = {static_cast<std::uint32_t>(std::lround(size_.width * ratio)),
           static_cast<std::uint32_t>(std::lround(size_.height * ratio))};
  for (auto* webview : webviews_) webview->resize_to_window(size_);
  events_.scale_changed(scale_, size_);
}

void HeadlessWindow::change_system_theme(Theme theme) {
  // A window with a theme of its own does not follow the system, so its listener hears nothing.
  if (!theme_) events_.theme_changed(theme);
}

void HeadlessWindow::drag_files(const DragEvent& event) { events_.file_drag(event); }

}  // namespace quenora::host::headless
