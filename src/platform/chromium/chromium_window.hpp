// A shell window on Chromium: one browser window showing one page target.
// Bounds and the normal, minimized, maximized and full-screen states are the
// browser window's own (Browser.getWindowBounds / setWindowBounds). What the
// protocol cannot reach (native title, icon, menus, cursor, taskbar, the
// window manager's hints) is kept as set and reported unsupported.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "host/host.hpp"
#include "platform/chromium/devtools_pipe.hpp"

namespace quenora::host::chromium {

class ChromiumHost;
class ChromiumWebView;

class ChromiumWindow final : public NativeWindow {
 public:
  ChromiumWindow(ChromiumHost& host, WindowEvents& events, std::string target, std::string session,
                 int window_id, const WindowOptions& options);
  ~ChromiumWindow() override;

  const std::string& target() const { return target_; }
  const std::string& session() const { return session_; }
  // The page target has gone (closed by the browser, the user or `destroy`).
  void target_gone();
  // The page's renderer process ended unexpectedly.
  void crashed();
  // The page closed itself with window.close(): the web view is gone.
  void webview_closed(ChromiumWebView* view);
  void webview_destroyed(ChromiumWebView* view);
  ChromiumWebView* webview() const { return webview_; }
  // Applies the window record's geometry and state.
  void apply(const WindowOptions& options);
  // Brings the window to the front, out of its minimized state too.
  void present();

  double scale_factor() const override { return scale_; }
  PhysicalPosition inner_position() const override;
  PhysicalPosition outer_position() const override;
  PhysicalSize inner_size() const override;
  PhysicalSize outer_size() const override;
  std::string title() const override { return title_; }
  Theme theme() const override { return theme_.value_or(Theme::Light); }

  bool supports(WindowFlag flag) const override;
  bool flag(WindowFlag flag) const override;
  void set_flag(WindowFlag flag, bool value) override;

  void set_title(const std::string& title) override { title_ = title; }
  void set_inner_size(PhysicalSize size) override;
  void set_outer_position(PhysicalPosition position) override;
  void center() override;
  void set_icon(const std::optional<RgbaImage>&) override {}
  void set_theme(std::optional<Theme> theme) override { theme_ = theme; }
  void start_dragging() override {}
  void destroy() override;

  Expected<std::unique_ptr<NativeWebView>, std::string> create_webview(
      const WebViewOptions& options, WebViewEvents& events) override;
  void set_menu(NativeMenu*) override {}
  void popup_menu(NativeMenu&, std::optional<PhysicalPosition>) override {}

  // The browser window's cursor, background, taskbar and attention are out
  // of the protocol's reach: those requests show nothing here.
  void set_size_limits(const SizeLimits& limits) override { limits_ = limits; }
  std::optional<Monitor> current_monitor() const override;
  void set_fullscreen_on(const Monitor& monitor) override;
  void set_cursor_icon(CursorIcon) override {}
  void set_cursor_position(PhysicalPosition) override {}
  void set_background_color(std::optional<std::uint32_t>) override {}
  void request_attention(std::optional<UserAttention>) override {}
  void start_resize_dragging(ResizeDirection) override {}
  void show_about(const AboutDialog&) override {}

 private:
  struct Bounds {
    int left = 0, top = 0, width = 0, height = 0;
    std::string state = "normal";
  };
  // The browser window's bounds now (the last known ones when it is gone).
  Bounds read_bounds() const;
  // Leaves minimized, maximized or full screen, so that bounds can be set.
  void make_normal();
  void set_state(const std::string& state);
  void set_bounds(Json bounds);
  // The page's client area in CSS pixels, from the page's session.
  std::optional<std::pair<int, int>> client_size() const;

  ChromiumHost& host_;
  WindowEvents& events_;
  std::string target_;
  std::string session_;
  int window_id_ = 0;
  bool gone_ = false;
  ChromiumWebView* webview_ = nullptr;
  double scale_ = 1.0;
  mutable Bounds last_bounds_;
  std::string title_;
  std::optional<Theme> theme_;
  std::array<std::optional<bool>, kWindowFlagCount> kept_flags_{};
  SizeLimits limits_;  // logical (CSS) pixels
};

}  // namespace quenora::host::chromium
