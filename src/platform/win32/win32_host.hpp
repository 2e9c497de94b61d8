// The Windows host: the loop, windows, native menus, monitors and system
// facts, all with wide (UTF-16) Win32 calls. Every text crosses the seam as
// UTF-8 and is converted at the call.
//
// The loop is the main thread's message loop. Jobs posted from any thread
// wait in a queue and a message to a message-only window wakes the loop to
// run them. Top-level windows are laid out in logical pixels times their
// monitor's scale factor; the process declares itself aware of per-monitor
// scaling when the host is made, before anything reads a system metric or
// makes a window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/host.hpp"
#include "platform/win32/win32_thread.hpp"

namespace quenora::host::win32 {

class Win32Host;
class Win32Menu;
class Win32WebView;
class WebView2Contexts;
namespace webview2 {
struct ICoreWebView2;
}

// The window property that leads from a top-level HWND to its Win32Window.
inline constexpr wchar_t kWindowProperty[] = L"QuenoraWindow";

// A backdrop Windows draws behind a window's client area, optionally tinted.
struct Backdrop {
  enum class Kind { mica, mica_dark, mica_light, tabbed, tabbed_dark, tabbed_light, blur, acrylic };
  Kind kind = Kind::mica;
  std::optional<std::uint32_t> tint_rgba;  // 0xRRGGBBAA
  friend bool operator==(const Backdrop&, const Backdrop&) = default;
};
// The backdrop for what a page asks: the first effect Windows draws, or none.
std::optional<Backdrop> backdrop_for(const WindowEffects& effects);

class Win32Window final : public NativeWindow {
 public:
  Win32Window(Win32Host& host, WindowEvents& events);
  ~Win32Window() override;
  // Makes the native window; the error text names the failing call.
  Expected<void, std::string> create(const WindowOptions& options);

  // ---- NativeWindow ----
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
  void set_size_limits(const SizeLimits& limits) override;
  std::optional<Monitor> current_monitor() const override;
  void set_fullscreen_on(const Monitor& monitor) override;
  void set_cursor_icon(CursorIcon icon) override;
  void set_cursor_position(PhysicalPosition position) override;
  void set_background_color(std::optional<std::uint32_t> rgba) override;
  void set_progress(const ProgressBar& bar) override;
  void set_overlay_icon(const std::optional<RgbaImage>& icon) override;
  void request_attention(std::optional<UserAttention> attention) override;
  // Mica, tabbed, blur and acrylic; the other effects are for other systems.
  void set_effects(const std::optional<WindowEffects>& effects) override;
  void start_resize_dragging(ResizeDirection edge) override;
  void show_about(const AboutDialog& about) override;

  HWND hwnd() const { return hwnd_; }
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  // The accelerator table of the window's menu bar, or null.
  HACCEL accelerators() const { return accelerators_; }
  // The place in the menu bar of the menu with this mnemonic (lower case).
  std::optional<int> menu_bar_item(wchar_t mnemonic) const;
  // The minimum and maximum client sizes in force (physical pixels).
  std::optional<PhysicalSize> min_inner_size() const { return min_size_; }
  std::optional<PhysicalSize> max_inner_size() const { return max_size_; }

 private:
  friend class Win32Host;
  friend class Win32Menu;
  friend class Win32WebView;
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  DWORD frame_style() const;
  DWORD frame_ex_style() const;
  void apply_style();
  RECT outer_rect_for_client(int width, int height) const;
  void apply_theme();
  // The menu bar in the window's theme: drawn by the window when dark.
  void apply_menu_theme();
  std::wstring menu_bar_text(ULONG_PTR data) const;
  bool measure_menu_item(MEASUREITEMSTRUCT& measure);
  bool draw_menu_item(const DRAWITEMSTRUCT& draw);
  void rebuild_accelerators();
  void menu_redrawn();  // the menu bar was replaced: keep the client size
  // Borderless full screen on `monitor` (null: the window's own monitor).
  void enter_fullscreen(HMONITOR monitor = nullptr);
  void leave_fullscreen();
  void apply_cursor_grab();
  // The size limits in force as the minimum and maximum client sizes.
  void apply_size_limits();
  // The limits as client sizes at the window's scale, without resizing.
  void take_size_limits();
  void apply_icons();
  void dpi_changed(UINT dpi, const RECT& suggested);
  // The cursor shown over the client area, or null when it is hidden.
  HCURSOR client_cursor() const;
  bool paint_background(HDC dc);
  // The colour the window's client area shows before anything is drawn: the
  // background colour it was given, else the system's window colour.
  COLORREF background_colorref() const;
  // Paints `child` (a window in the client area) with that colour.
  void paint_child_background(HWND child, HDC dc) const;
  // Gives the keyboard to the window's first visible web view; false when
  // there is none.
  bool focus_webview();
  // Taskbar button state, sent again when the taskbar button is made anew.
  void apply_taskbar_state();
  void apply_backdrop();

  Win32Host& host_;
  WindowEvents& events_;
  HWND hwnd_ = nullptr;
  UINT dpi_ = 96;
  std::optional<PhysicalSize> min_size_, max_size_;
  std::optional<Theme> theme_;
  // The window's icon as given, and as drawn at the two sizes the system
  // shows (the taskbar's and Alt+Tab's, the title bar's) for the window's
  // scale.
  std::optional<RgbaImage> icon_image_;
  HICON icon_big_ = nullptr, icon_small_ = nullptr;
  Win32Menu* menu_ = nullptr;
  HACCEL accelerators_ = nullptr;
  PhysicalSize last_size_;
  // Controls the page drives, kept for what the window shows again.
  SizeLimits limits_;  // logical pixels
  CursorIcon cursor_icon_ = CursorIcon::default_icon;
  std::optional<std::uint32_t> background_;
  ProgressBar progress_{ProgressStatus::none, 0};
  HICON overlay_icon_ = nullptr;
  std::optional<Backdrop> backdrop_;
  // Flags kept by the window itself (Win32 has no state to read back).
  bool resizable_ = true, maximizable_ = true, minimizable_ = true, closable_ = true;
  bool decorated_ = true, shadow_ = true, always_on_top_ = false, always_on_bottom_ = false;
  bool content_protected_ = false, focusable_ = true, cursor_grab_ = false;
  bool cursor_visible_ = true, ignore_cursor_events_ = false, fullscreen_ = false;
  // What full screen replaced.
  RECT restore_rect_{};
  bool restore_maximized_ = false;
  // The window's web views, which follow its client area.
  std::vector<Win32WebView*> webviews_;
  bool reporting_ = false;   // made: events are reported
  bool destroying_ = false;  // our destructor runs: report no more events
  bool quiet() const { return destroying_ || !reporting_; }
};

// A native menu: one snapshot drawn as an HMENU menu bar (built on demand)
// and as popup menus. Every item that can be chosen gets a command id of this
// menu (1, 2, ...), the same in the bar and in a popup.
class Win32Menu final : public NativeMenu {
 public:
  Win32Menu(Win32Host& host, MenuSpec spec, MenuEvents& events);
  ~Win32Menu() override;
  void update(const MenuSpec& menu) override;

  // The command id of the item with this id, or 0.
  UINT command_id(const std::string& item_id) const;
  // Reports the item with this command id as chosen; false when there is none.
  bool activate(UINT command);
  // The menu bar handle (made on first use), and a fresh popup menu whose
  // item bitmaps the caller deletes with it.
  HMENU bar();
  HMENU make_popup(std::vector<HBITMAP>& bitmaps) const;
  // The bar's accelerator entries.
  const std::vector<ACCEL>& accelerators() const { return accels_; }

 private:
  friend class Win32Window;
  void number_items();
  void fill(HMENU menu, const std::vector<MenuItemSpec>& items, UINT& next,
            std::vector<HBITMAP>& bitmaps) const;

  Win32Host& host_;
  MenuSpec spec_;
  MenuEvents& events_;
  HMENU bar_ = nullptr;
  std::map<UINT, std::string> items_;  // command id -> item id
  std::vector<ACCEL> accels_;
  std::vector<HBITMAP> bitmaps_;    // icons of the items, kept while drawn
  std::set<Win32Window*> windows_;  // windows showing it as their bar
};

class Win32Host final : public Host, public SystemFacts {
 public:
  // Call on the thread that runs the loop.
  Win32Host();
  ~Win32Host() override;

  // ---- Host ----
  Expected<void, std::string> start_window_system() override;
  // Runs the loop until an exit is asked; then closes the web views still
  // open and waits, for a bounded time, for their browsers to end.
  int run(std::function<void()> on_ready) override;
  void release_webviews();
  static constexpr DWORD kBrowserExitTimeoutMs = 5000;
  void post(std::function<void()> job) override;
  void exit(int code) override;
  bool is_main_thread() const override;
  bool run_on_own_thread(const char* name, std::size_t stack_size,
                         const std::function<void()>& job) override {
    return win32::run_on_own_thread(name, stack_size, job);
  }
  Expected<std::unique_ptr<NativeWindow>, std::string> create_window(const WindowOptions& options,
                                                                     WindowEvents& events) override;
  Expected<std::unique_ptr<NativeMenu>, std::string> create_menu(const MenuSpec& menu,
                                                                 MenuEvents& events) override;
  std::vector<Monitor> monitors() override;
  std::optional<Monitor> primary_monitor() override;
  std::optional<CursorPosition> cursor_position() override;
  SystemFacts& system() override { return *this; }

  // ---- SystemFacts ----
  void random_bytes(std::span<std::uint8_t> out) override;
  std::optional<RgbaImage> program_icon(std::uint32_t width, std::uint32_t height) override;
  // The program's own icon drawn at a size from its icon group (the image
  // made for that size, where there is one), or null.
  HICON load_program_icon(int width, int height);
  std::pair<int, int> standard_icon_size() override;
  Expected<std::string, std::string> program_path() override;
  Expected<std::string, std::string> current_directory() override;
  std::optional<std::string> known_folder(KnownFolder folder) override;
  std::string temp_directory() override;
  std::vector<std::string> arguments() override;

  // Runs messages and jobs until `done` holds or `timeout_ms` passes (for
  // tests and for waits that must keep the loop turning).
  bool pump_until(const std::function<bool()>& done, DWORD timeout_ms);
  // The exit code given to `exit`, if any.
  std::optional<int> exit_code() const;
  // The WebView2 environments of this thread's web views and where they
  // come from (the installed runtime unless a test says otherwise).
  WebView2Contexts& webview2();

  // What a web view does with a development build's trusted certificate
  // (DeveloperTools::certificate): the development entry point hands the
  // host its check, so the shipped program has none. Without one, the
  // certificate is not applied.
  using CertificateTrust = HRESULT (*)(webview2::ICoreWebView2* core,
                                       const TrustedCertificate& trusted);
  void set_certificate_trust(CertificateTrust trust) { certificate_trust_ = trust; }
  CertificateTrust certificate_trust() const { return certificate_trust_; }

 private:
  friend class Win32Window;
  static LRESULT CALLBACK queue_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void run_jobs();
  bool dispatch(MSG& msg);  // false on WM_QUIT

  std::thread::id main_thread_;
  HWND queue_window_ = nullptr;
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
  std::optional<int> exit_code_;
  bool wake_posted_ = false;
  bool com_ready_ = false;
  std::unique_ptr<WebView2Contexts> webview2_;
  CertificateTrust certificate_trust_ = nullptr;
};

// What the host does first, the first thing the program does: libraries
// are loaded only from the program's folder and the system's (never the
// current directory or PATH), and the process is aware of per-monitor
// scaling. Both are once per process and harmless when repeated.
void restrict_dll_search();
void declare_dpi_awareness();

// The scale factor of a monitor (1.0 at 96 dots per inch).
double monitor_scale(HMONITOR monitor);
// A monitor's name, areas and scale, as the seam describes monitors.
Monitor describe_monitor(HMONITOR monitor);
// The system monitor with the position and size of `monitor`, or null.
HMONITOR find_monitor(const Monitor& monitor);
// RGBA pixels as a top-down 32-bit DIB section with premultiplied alpha (for
// menu item bitmaps), or as an icon; null when the image is empty or broken.
HBITMAP bitmap_from_rgba(const RgbaImage& image, bool premultiply);
HICON icon_from_rgba(const RgbaImage& image);
// The image drawn at another size: each pixel the (alpha-weighted) average of
// the pixels it covers.
RgbaImage resize_rgba(const RgbaImage& image, std::uint32_t width, std::uint32_t height);
// A system metric at a scale (dots per inch), where the system can tell.
int metric_for_dpi(int index, UINT dpi);
// An icon's pixels at the given size as RGBA. An icon whose colour bitmap has
// no alpha at all takes its transparency from the mask; a monochrome icon
// gives nullopt.
std::optional<RgbaImage> rgba_from_icon(HICON icon, std::uint32_t width, std::uint32_t height);
// Icon group `resource` of `module`, loaded at the given size (the system
// picks the best image of the group), as RGBA; nullopt when it cannot be read.
std::optional<RgbaImage> read_icon_resource(HMODULE module, int resource, std::uint32_t width,
                                            std::uint32_t height);
// The theme Windows applications follow (the "apps use light theme" setting).
Theme system_theme();

}  // namespace quenora::host::win32
