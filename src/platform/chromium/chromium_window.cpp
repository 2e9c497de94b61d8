/*
 * Controls one browser window through DevTools protocol calls: bounds and state are addressed by
 * window id, page measurements go through the page's session, and closing goes by target id. The
 * protocol works in CSS pixels while callers use physical ones, so sizes and positions are
 * multiplied by scale_ on the way out and divided by it on the way in. Changes to size or position
 * first bring the window back to the normal state. Once gone_ is set, reads fall back to the last
 * known bounds or to nothing, and changes are no longer sent. Flags the browser cannot apply are
 * only remembered.
 */
#include "platform/chromium/chromium_window.hpp"

#include <algorithm>
#include <cmath>

#include "platform/chromium/chromium_host.hpp"
#include "platform/chromium/chromium_webview.hpp"

namespace quenora::host::chromium {

ChromiumWindow::ChromiumWindow(ChromiumHost& host, WindowEvents& events, std::string target,
                               std::string session, int window_id, const WindowOptions& options)
    : host_(host),
      events_(events),
      target_(std::move(target)),
      session_(std::move(session)),
      window_id_(window_id),
      title_(options.title),
      theme_(options.theme) {
  auto ratio = host_.pipe().call(
      "Runtime.evaluate", {{"expression", "devicePixelRatio"}, {"returnByValue", true}}, session_);
  if (ratio) {
    double value = ratio->value("result", Json::object()).value("value", 1.0);
    // scale_ is a divisor in the setters, so zero, negative and infinite ratios are refused. A
    // failed call also leaves its initial value in place.
    if (value > 0 && std::isfinite(value)) scale_ = value;
  }
  limits_ = options.limits;
  // Flags the protocol cannot apply are kept as the record gives them.
  auto keep = [&](WindowFlag flag, bool value) { kept_flags_[static_cast<int>(flag)] = value; };
  // Maximized, Minimized and Fullscreen are left out because flag() reads them from the browser
  // each time.
  keep(WindowFlag::Visible, options.visible);
  keep(WindowFlag::Focused, options.focus);
  keep(WindowFlag::Resizable, options.resizable);
  keep(WindowFlag::Maximizable, options.maximizable);
  keep(WindowFlag::Minimizable, options.minimizable);
  keep(WindowFlag::Closable, options.closable);
  keep(WindowFlag::Decorated, options.decorations);
  keep(WindowFlag::Shadow, options.shadow);
  keep(WindowFlag::AlwaysOnTop, options.always_on_top);
  keep(WindowFlag::AlwaysOnBottom, options.always_on_bottom);
  keep(WindowFlag::ContentProtected, options.content_protected);
  keep(WindowFlag::SkipTaskbar, options.skip_taskbar);
  keep(WindowFlag::Focusable, options.focusable);
  keep(WindowFlag::Enabled, true);
  keep(WindowFlag::CursorGrab, false);
  keep(WindowFlag::CursorVisible, true);
  keep(WindowFlag::IgnoreCursorEvents, false);
  keep(WindowFlag::VisibleOnAllWorkspaces, options.visible_on_all_workspaces);
}

// The web view is cut off first, so it holds no pointer to a window being destroyed. The page is
// closed only if the browser has not already reported its end.
ChromiumWindow::~ChromiumWindow() {
  if (webview_) webview_->orphan();
  host_.forget(this);
  if (!gone_ && host_.running()) {
    host_.pipe().send("Target.closeTarget", {{"targetId", target_}});
  }
}

// The order matters: center() measures the outer size, so the inner size is set before it, and the
// state comes last because setting a size or position returns the window to normal. Option values
// are logical: a width of 800 at scale 1.5 is passed on as 1200 and divided back in
// set_inner_size().
void ChromiumWindow::apply(const WindowOptions& options) {
  auto logical = [&](double v) { return static_cast<std::uint32_t>(std::lround(v * scale_)); };
  set_inner_size({logical(options.width), logical(options.height)});
  // A position needs both coordinates; with only one given, the window is centred if that is asked
  // for.
  if (options.x && options.y) {
    set_outer_position({static_cast<std::int32_t>(std::lround(*options.x * scale_)),
                        static_cast<std::int32_t>(std::lround(*options.y * scale_))});
  } else if (options.center) {
    center();
  }
  if (options.fullscreen) {
    set_state("fullscreen");
  } else if (options.maximized) {
    set_state("maximized");
  }
}

void ChromiumWindow::present() {
  if (gone_ || !host_.running()) return;
  // Only a minimized window is restored; a maximized or full screen one keeps its state.
  if (read_bounds().state == "minimized") set_bounds({{"windowState", "normal"}});
  // The page's tab in front, and its browser window activated.
  host_.pipe().send("Page.bringToFront", Json::object(), session_);
}

void ChromiumWindow::target_gone() {
  if (gone_) return;
  // Set before the calls below, so anything they call back on this window sees it as gone, and a
  // second report does nothing. destroyed() comes last, with no member touched after it.
  gone_ = true;
  if (webview_) webview_->detach();
  events_.destroyed();
}

void ChromiumWindow::crashed() {
  if (webview_) webview_->crashed();
}

void ChromiumWindow::webview_closed(ChromiumWebView* view) {
  // The page stays (an empty document); the window shows it no more as a
  // web view of the shell.
  if (webview_ == view) webview_ = nullptr;
}

void ChromiumWindow::webview_destroyed(ChromiumWebView* view) { webview_closed(view); }

// ---------------------------------------------------------------- geometry

ChromiumWindow::Bounds ChromiumWindow::read_bounds() const {
  // The cached bounds answer when the browser cannot, so callers always get a value, though
  // possibly an old one. A field missing from a reply keeps its cached value, except the state,
  // which becomes "normal".
  if (gone_ || !host_.running()) return last_bounds_;
  auto result = host_.pipe().call("Browser.getWindowBounds", {{"windowId", window_id_}});
  if (!result) return last_bounds_;
  const Json& b = result->value("bounds", Json::object());
  last_bounds_.left = b.value("left", last_bounds_.left);
  last_bounds_.top = b.value("top", last_bounds_.top);
  last_bounds_.width = b.value("width", last_bounds_.width);
  last_bounds_.height = b.value("height", last_bounds_.height);
  last_bounds_.state = b.value("windowState", std::string("normal"));
  return last_bounds_;
}

std::optional<std::pair<int, int>> ChromiumWindow::client_size() const {
  if (gone_ || !host_.running()) return std::nullopt;
  auto result = host_.pipe().call(
      "Runtime.evaluate",
      {{"expression", "[innerWidth, innerHeight, visualViewport ? visualViewport.scale : 1]"},
       {"returnByValue", true}},
      session_);
  if (!result) return std::nullopt;
  const Json& value = result->value("result", Json::object()).value("value", Json());
  if (!value.is_array() || value.size() != 3 || !value[0].is_number() || !value[1].is_number()) {
    return std::nullopt;
  }
  return std::pair{value[0].get<int>(), value[1].get<int>()};
}

PhysicalSize ChromiumWindow::outer_size() const {
  Bounds b = read_bounds();
  // A negative width or height is raised to zero before the cast to unsigned. Positions are not,
  // as a window may lie left of or above the origin.
  return {static_cast<std::uint32_t>(std::max(0, b.width) * scale_),
          static_cast<std::uint32_t>(std::max(0, b.height) * scale_)};
}

PhysicalPosition ChromiumWindow::outer_position() const {
  Bounds b = read_bounds();
  return {static_cast<std::int32_t>(b.left * scale_), static_cast<std::int32_t>(b.top * scale_)};
}

PhysicalSize ChromiumWindow::inner_size() const {
  // The page's viewport is the client area (the window of --app has no
  // browser controls; one opened later has them above the page).
  if (auto size = client_size()) {
    return {static_cast<std::uint32_t>(std::max(0, size->first) * scale_),
            static_cast<std::uint32_t>(std::max(0, size->second) * scale_)};
  }
  return outer_size();
}

PhysicalPosition ChromiumWindow::inner_position() const {
  // The frame's sides are taken as equal; what is left of the height is above.
  Bounds b = read_bounds();
  auto size = client_size();
  if (!size) return outer_position();
  // With an outer size of 816x639 and a viewport of 800x600, the side is (816 - 800) / 2 = 8 and
  // the top is 639 - 600 - 8 = 31. Both are in CSS pixels and are scaled only after being added to
  // the window's origin.
  int side = std::max(0, (b.width - size->first) / 2);
  int top = std::max(0, b.height - size->second - side);
  return {static_cast<std::int32_t>((b.left + side) * scale_),
          static_cast<std::int32_t>((b.top + top) * scale_)};
}

void ChromiumWindow::set_bounds(Json bounds) {
  if (gone_ || !host_.running()) return;
  // Waited for: what is read next sees the new bounds. A refusal (a state
  // the window manager does not allow) leaves the window as it is.
  [[maybe_unused]] auto done =
      host_.pipe().call("Browser.setWindowBounds", {{"windowId", window_id_}, {"bounds", bounds}});
}

void ChromiumWindow::set_state(const std::string& state) {
  if (gone_) return;
  // A change between two special states goes through normal, for example from maximized to full
  // screen, as the browser may refuse the direct step.
  if (state != "normal" && read_bounds().state != "normal") make_normal();
  set_bounds({{"windowState", state}});
}

void ChromiumWindow::make_normal() {
  if (read_bounds().state != "normal") set_bounds({{"windowState", "normal"}});
}

// The protocol sets outer bounds, so the frame is measured as outer minus viewport and added back.
// With a frame of 16x39 at scale 1.5, a request for 1500x1200 becomes 1000x800 and is sent as
// 1016x839. Measuring has to follow make_normal(), since the frame can differ in other states. If
// the viewport cannot be read, the frame counts as zero.
void ChromiumWindow::set_inner_size(PhysicalSize size) {
  make_normal();
  Bounds b = read_bounds();
  auto client = client_size();
  int extra_w = client ? std::max(0, b.width - client->first) : 0;
  int extra_h = client ? std::max(0, b.height - client->second) : 0;
  int width = static_cast<int>(std::lround(size.width / scale_));
  int height = static_cast<int>(std::lround(size.height / scale_));
  // The limits hold here too (CSS pixels are logical ones): the browser
  // knows nothing of them.
  auto side = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1e6))); };
  // Limits apply to the client area, before the frame is added. The maximum is applied last, so it
  // wins over a larger minimum.
  if (limits_.min_width) width = std::max(width, side(*limits_.min_width));
  if (limits_.min_height) height = std::max(height, side(*limits_.min_height));
  if (limits_.max_width) width = std::min(width, side(*limits_.max_width));
  if (limits_.max_height) height = std::min(height, side(*limits_.max_height));
  set_bounds({{"width", width + extra_w}, {"height", height + extra_h}});
}

void ChromiumWindow::set_outer_position(PhysicalPosition position) {
  make_normal();
  set_bounds({{"left", static_cast<int>(std::lround(position.x / scale_))},
              {"top", static_cast<int>(std::lround(position.y / scale_))}});
}

void ChromiumWindow::center() {
  auto monitor = current_monitor();
  if (!monitor) return;
  PhysicalSize outer = outer_size();
  // The sizes are cast to signed so that a window larger than the work area gives a negative
  // offset instead of wrapping. With a work area 1920 wide starting at 0, an outer width of 1200
  // gives x = 360, while 2000 gives -40, which is raised to 0 below so the top left corner stays
  // reachable.
  std::int32_t x =
      monitor->work_area_position.x + (static_cast<std::int32_t>(monitor->work_area_size.width) -
                                       static_cast<std::int32_t>(outer.width)) /
                                          2;
  std::int32_t y =
      monitor->work_area_position.y + (static_cast<std::int32_t>(monitor->work_area_size.height) -
                                       static_cast<std::int32_t>(outer.height)) /
                                          2;
  set_outer_position(
      {std::max(monitor->work_area_position.x, x), std::max(monitor->work_area_position.y, y)});
}

std::optional<Monitor> ChromiumWindow::current_monitor() const {
  if (gone_ || !host_.running()) return std::nullopt;
  return host_.screen_of(session_);
}

void ChromiumWindow::set_fullscreen_on(const Monitor&) {
  // The browser puts a window full screen on the screen it lies on.
  set_state("fullscreen");
}

// ---------------------------------------------------------------- flags

bool ChromiumWindow::supports(WindowFlag flag) const {
  switch (flag) {
    case WindowFlag::Maximized:
    case WindowFlag::Minimized:
    case WindowFlag::Fullscreen:
      return true;
    default:
      return false;
  }
}

bool ChromiumWindow::flag(WindowFlag flag) const {
  switch (flag) {
    case WindowFlag::Maximized:
      return read_bounds().state == "maximized";
    case WindowFlag::Minimized:
      return read_bounds().state == "minimized";
    case WindowFlag::Fullscreen:
      return read_bounds().state == "fullscreen";
    default:
      return kept_flags_[static_cast<int>(flag)].value_or(false);
  }
}

void ChromiumWindow::set_flag(WindowFlag flag, bool value) {
  switch (flag) {
    case WindowFlag::Maximized:
    case WindowFlag::Minimized:
    case WindowFlag::Fullscreen: {
      const char* state = flag == WindowFlag::Maximized   ? "maximized"
                          : flag == WindowFlag::Minimized ? "minimized"
                                                          : "fullscreen";
      if (value) {
        set_state(state);
      } else if (read_bounds().state == state) {
        set_bounds({{"windowState", "normal"}});
      }
      return;
    }
    case WindowFlag::Focused:
      // Focus goes through the web view, so without one only the record changes. Clearing the flag
      // takes no focus away.
      if (value && webview_) webview_->focus();
      kept_flags_[static_cast<int>(flag)] = value;
      return;
    default:
      kept_flags_[static_cast<int>(flag)] = value;
  }
}

void ChromiumWindow::destroy() {
  // gone_ is not set here; target_gone() sets it and notifies the owner.
  if (gone_ || !host_.running()) return;
  // The browser reports the page's end; the window is destroyed then.
  host_.pipe().send("Target.closeTarget", {{"targetId", target_}});
}

Expected<std::unique_ptr<NativeWebView>, std::string> ChromiumWindow::create_webview(
    const WebViewOptions& options, WebViewEvents& events) {
  if (gone_) return Unexpected(std::string("the window has been closed"));
  if (webview_) {
    return Unexpected(std::string("a window of the Chromium host holds one web view only"));
  }
  auto view = ChromiumWebView::create(host_, *this, options, events);
  if (!view) return Unexpected(std::move(view).error());
  // The caller owns the view and the window keeps only a plain pointer, which webview_closed()
  // must clear before the view goes away. After that, another view may be created.
  webview_ = view->get();
  return std::unique_ptr<NativeWebView>(std::move(*view));
}

}  // namespace quenora::host::chromium
