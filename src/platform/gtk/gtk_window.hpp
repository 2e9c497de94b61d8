// A top-level GtkWindow made from a window record. Sizes and positions cross
// the seam in device pixels: GTK works in logical pixels, device pixels are
// logical pixels times the window's (integer) scale factor (the size limits
// come in logical pixels and go to GTK as they are).
//
// gtk_window.cpp makes the window and holds its geometry and flags;
// gtk_window_controls.cpp the controls a page drives (limits, cursor,
// background, attention, resize drags); gtk_menu.cpp its menu bar, popups
// and about box.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/host.hpp"
#include "platform/gtk/gtk_util.hpp"

namespace quenora::host::gtk {

class GtkNativeWindow final : public NativeWindow {
 public:
  static Expected<std::unique_ptr<NativeWindow>, std::string> create(const WindowOptions& options,
                                                                     WindowEvents& events);
  ~GtkNativeWindow() override;

  double scale_factor() const override;
  PhysicalPosition inner_position() const override;
  PhysicalPosition outer_position() const override;
  PhysicalSize inner_size() const override;
  PhysicalSize outer_size() const override;
  std::string title() const override;
  Theme theme() const override;
  bool supports(WindowFlag flag) const override;
  bool flag(WindowFlag flag) const override;

  void set_flag(WindowFlag flag, bool value) override;
  void set_title(const std::string& title) override;
  void set_inner_size(PhysicalSize size) override;
  void set_outer_position(PhysicalPosition position) override;
  void center() override;
  void set_icon(const std::optional<RgbaImage>& icon) override;
  void set_theme(std::optional<Theme> theme) override;
  void start_dragging() override;
  void destroy() override;

  Expected<std::unique_ptr<NativeWebView>, std::string> create_webview(
      const WebViewOptions& options, WebViewEvents& events) override;
  void set_menu(NativeMenu* menu) override;
  void popup_menu(NativeMenu& menu, std::optional<PhysicalPosition> position) override;
  void show_about(const AboutDialog& about) override;

  // ---- controls the page drives ----
  // GTK has no taskbar progress, overlay icon, badge, backdrop or title-bar
  // style of its own: those requests show nothing here.
  void set_size_limits(const SizeLimits& limits) override;
  std::optional<Monitor> current_monitor() const override;
  void set_fullscreen_on(const Monitor& monitor) override;
  void set_cursor_icon(CursorIcon icon) override;
  void set_cursor_position(PhysicalPosition position) override;
  void set_background_color(std::optional<std::uint32_t> rgba) override;
  void request_attention(std::optional<UserAttention> attention) override;
  void start_resize_dragging(ResizeDirection edge) override;

 private:
  explicit GtkNativeWindow(WindowEvents& events);
  void build(const WindowOptions& options);
  void connect_signals();
  void disconnect_signals();
  int scale() const;
  void apply_size_hints();
  void apply_wm_functions();
  void apply_cursor();
  int menu_bar_height() const;  // logical pixels; 0 without a bar

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static void on_content_allocated(GtkWidget*, GdkRectangle*, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer self);
  static void on_active_changed(GObject*, GParamSpec*, gpointer self);
  static void on_scale_changed(GObject*, GParamSpec*, gpointer self);
  static void on_theme_setting_changed(GObject*, GParamSpec*, gpointer self);
  static void on_realize(GtkWidget*, gpointer self);

  WindowEvents& events_;
  GtkWidget* window_ = nullptr;   // null once destroyed
  GtkWidget* layout_ = nullptr;   // the menu bar above the client area
  GtkWidget* content_ = nullptr;  // GtkOverlay filling the client area
  Ref<GtkWidget> bar_;            // the menu bar shown, if any
  Ref<GtkAccelGroup> bar_accelerators_;
  GtkSettings* settings_ = nullptr;

  // Last values reported to the shell, to report changes only.
  std::optional<PhysicalSize> reported_inner_;
  std::optional<PhysicalPosition> reported_outer_;
  std::optional<bool> reported_focus_;
  int reported_scale_ = 1;
  Theme reported_theme_ = Theme::Light;

  GdkWindowState state_ = GdkWindowState(0);
  std::optional<Theme> theme_override_;
  // Size limits in logical pixels.
  std::optional<std::pair<int, int>> min_size_;
  std::optional<std::pair<int, int>> max_size_;

  // Properties GTK applies but cannot read back: as last applied.
  bool maximizable_ = true;
  bool minimizable_ = true;
  bool closable_ = true;
  bool always_on_top_ = false;
  bool always_on_bottom_ = false;
  bool cursor_grab_ = false;
  bool pointer_grabbed_ = false;
  bool cursor_visible_ = true;
  bool ignore_cursor_events_ = false;
  bool visible_on_all_workspaces_ = false;

  // The cursor shape over the window's own surface (shown again on realize).
  CursorIcon cursor_icon_ = CursorIcon::default_icon;
  GtkCssProvider* background_css_ = nullptr;
};

}  // namespace quenora::host::gtk
