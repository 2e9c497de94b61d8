// A window of the headless host: geometry, flags and controls in memory,
// and what a user or the system would do to it, driven by a test.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "platform/headless/headless_webview.hpp"

namespace quenora::host::headless {

class HeadlessHost;
class HeadlessMenu;

class HeadlessWindow final : public NativeWindow {
 public:
  HeadlessWindow(HeadlessHost& host, const WindowOptions& options, WindowEvents& events);
  ~HeadlessWindow() override;

  // ---- NativeWindow ----
  double scale_factor() const override { return scale_; }
  PhysicalPosition inner_position() const override;
  PhysicalPosition outer_position() const override { return position_; }
  PhysicalSize inner_size() const override { return size_; }
  PhysicalSize outer_size() const override;
  std::string title() const override { return title_; }
  Theme theme() const override;
  // Every flag is modelled in memory, except those a test marks unsupported.
  bool supports(WindowFlag flag) const override { return !unsupported_.count(flag); }
  bool flag(WindowFlag flag) const override;
  void set_flag(WindowFlag flag, bool value) override;
  void set_title(const std::string& title) override { title_ = title; }
  void set_inner_size(PhysicalSize size) override;
  void set_outer_position(PhysicalPosition position) override;
  void center() override;
  void set_icon(const std::optional<RgbaImage>& icon) override { icon_ = icon; }
  void set_theme(std::optional<Theme> theme) override { theme_ = theme; }
  void start_dragging() override { ++drags_started_; }
  void destroy() override;
  Expected<std::unique_ptr<NativeWebView>, std::string> create_webview(
      const WebViewOptions& options, WebViewEvents& events) override;
  void set_menu(NativeMenu* menu) override;
  void popup_menu(NativeMenu& menu, std::optional<PhysicalPosition> position) override;
  void show_about(const AboutDialog& about) override { abouts_.push_back(about); }

  // ---- controls the page drives ----
  void set_size_limits(const SizeLimits& limits) override;
  std::optional<Monitor> current_monitor() const override;
  void set_fullscreen_on(const Monitor& monitor) override;
  void set_cursor_icon(CursorIcon icon) override { cursor_icon_ = icon; }
  void set_cursor_position(PhysicalPosition position) override;
  void set_background_color(std::optional<std::uint32_t> rgba) override { background_ = rgba; }
  void request_attention(std::optional<UserAttention> attention) override {
    attention_ = attention;
  }
  void start_resize_dragging(ResizeDirection edge) override { resize_drags_.push_back(edge); }
  void set_progress(const ProgressBar& bar) override;
  void set_overlay_icon(const std::optional<RgbaImage>& icon) override { overlay_ = icon; }
  void set_badge_count(std::optional<std::int64_t> count) override { badge_count_ = count; }
  void set_effects(const std::optional<WindowEffects>& effects) override { effects_ = effects; }
  void set_title_bar_style(TitleBarStyle style) override { title_bar_style_ = style; }

  // ---- what a test inspects: the controls as last set ----
  // The size limits as given (logical pixels), and the client sizes they
  // hold the window to at its scale.
  const SizeLimits& size_limits() const { return limits_; }
  std::optional<PhysicalSize> min_inner_size() const { return min_size_; }
  std::optional<PhysicalSize> max_inner_size() const { return max_size_; }
  CursorIcon cursor_icon() const { return cursor_icon_; }
  std::optional<std::uint32_t> background_color() const { return background_; }  // 0xRRGGBBAA
  // The taskbar progress, each part as last given.
  const ProgressBar& progress() const { return progress_; }
  const std::optional<RgbaImage>& overlay_icon() const { return overlay_; }
  std::optional<UserAttention> attention() const { return attention_; }
  std::optional<std::int64_t> badge_count() const { return badge_count_; }
  const std::optional<WindowEffects>& effects() const { return effects_; }
  TitleBarStyle title_bar_style() const { return title_bar_style_; }

  // ---- what a test inspects ----
  const std::vector<ResizeDirection>& resize_drags() const { return resize_drags_; }
  // The monitor of the last set_fullscreen_on, by its position.
  std::optional<PhysicalPosition> fullscreen_monitor() const { return fullscreen_monitor_; }
  // About boxes shown so far, oldest first.
  const std::vector<AboutDialog>& abouts() const { return abouts_; }
  const std::optional<RgbaImage>& icon() const { return icon_; }
  bool destroyed() const { return destroyed_; }
  int drags_started() const { return drags_started_; }
  // The first web view, or the one labelled `label`; null when there is none.
  HeadlessWebView* webview() const;
  HeadlessWebView* webview(const std::string& label) const;
  const std::vector<HeadlessWebView*>& webviews() const { return webviews_; }
  HeadlessMenu* menu() const { return menu_; }
  // Menus popped up so far, with where.
  struct Popup {
    HeadlessMenu* menu = nullptr;
    std::optional<PhysicalPosition> position;
  };
  const std::vector<Popup>& popups() const { return popups_; }
  // Makes the window report `flag` as a property it cannot apply.
  void mark_unsupported(WindowFlag flag) { unsupported_.insert(flag); }

  // ---- what a user or the system would do (main thread) ----
  void user_close();                    // the close button
  void user_resize(PhysicalSize size);  // dragging the frame; the minimum size holds
  void user_move(PhysicalPosition position);
  void user_focus(bool focused);
  void change_scale(double scale);
  void change_system_theme(Theme theme);
  void drag_files(const DragEvent& event);

 private:
  friend class HeadlessWebView;
  friend class HeadlessMenu;
  // The limits as client sizes at the window's scale.
  void take_size_limits();
  HeadlessHost& host_;
  WindowEvents& events_;
  std::string title_;
  double scale_ = 1.0;
  PhysicalPosition position_;
  PhysicalSize size_;
  std::optional<PhysicalSize> min_size_;
  std::optional<PhysicalSize> max_size_;
  std::map<WindowFlag, bool> flags_;
  std::optional<Theme> theme_;
  std::optional<RgbaImage> icon_;
  int drags_started_ = 0;
  bool destroyed_ = false;
  std::vector<HeadlessWebView*> webviews_;
  HeadlessMenu* menu_ = nullptr;
  std::vector<Popup> popups_;
  std::vector<AboutDialog> abouts_;
  std::set<WindowFlag> unsupported_;
  SizeLimits limits_;
  CursorIcon cursor_icon_ = CursorIcon::default_icon;
  std::optional<std::uint32_t> background_;
  ProgressBar progress_{ProgressStatus::none, 0};
  std::optional<RgbaImage> overlay_;
  std::optional<UserAttention> attention_;
  std::optional<std::int64_t> badge_count_;
  std::optional<WindowEffects> effects_;
  TitleBarStyle title_bar_style_ = TitleBarStyle::visible;
  std::vector<ResizeDirection> resize_drags_;
  std::optional<PhysicalPosition> fullscreen_monitor_;
};

}  // namespace quenora::host::headless
