// A host without a display: windows, web views, menus and monitors live in memory,
// the loop runs queued jobs in order, and tests drive everything a user or a
// page would do (resizing, closing, posting messages, scheme requests). It
// is part of the product's code: tests and benchmarks run the whole shell on
// it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/host.hpp"

namespace quenora::host::headless {

class HeadlessHost;
class HeadlessMenu;
class HeadlessWindow;

class HeadlessWebView final : public NativeWebView {
 public:
  HeadlessWebView(HeadlessHost& host, WebViewOptions options, WebViewEvents& events);
  ~HeadlessWebView() override;

  // ---- NativeWebView ----
  void evaluate_script(const std::string& script) override;
  void navigate(const std::string& url) override;
  void reload() override;
  WebViewBounds bounds() const override { return bounds_; }
  void set_bounds(const WebViewBounds& bounds) override { bounds_ = bounds; }
  void set_auto_resize(bool follow) override { auto_resize_ = follow; }
  void set_visible(bool visible) override { visible_ = visible; }
  void focus() override { focused_ = true; }
  void set_zoom(double factor) override { zoom_ = factor; }
  void set_background_color(std::optional<std::uint32_t> rgba) override { background_ = rgba; }
  void clear_browsing_data() override { ++data_clears_; }
  void close() override;
  void run_editing_command(EditingCommand command) override { editing_.push_back(command); }

  // ---- what a test inspects ----
  const WebViewOptions& options() const { return options_; }
  // Editing commands run so far, oldest first.
  const std::vector<EditingCommand>& editing_commands() const { return editing_; }
  const std::string& label() const { return options_.label; }
  const std::string& url() const { return url_; }
  bool closed() const { return closed_; }
  bool auto_resize() const { return auto_resize_; }
  bool visible() const { return visible_; }
  bool focused() const { return focused_; }
  double zoom() const { return zoom_; }
  std::optional<std::uint32_t> background_color() const { return background_; }  // 0xRRGGBBAA
  int data_clears() const { return data_clears_; }
  // Scripts evaluated so far, oldest first.
  const std::vector<std::string>& evaluated() const { return evaluated_; }
  std::vector<std::string> take_evaluated();

  // ---- what a page would do (call on the main thread) ----
  void post_message(const std::string& message);
  void post_message_from(const std::string& document_url, const std::string& message);
  // Sends a scheme request; the answer lands in `on_response` whenever the
  // shell gives it (possibly from a worker thread).
  void send_scheme_request(const std::string& scheme, HttpRequest request,
                           HttpResponder on_response);
  // A top-level navigation as a link would start it; false when refused.
  bool request_navigation(const std::string& url);
  // The engine's process fails as a crash would end it.
  void crash(const std::string& reason = "the web process crashed");
  int reloads() const { return reloads_; }
  void close_by_script();
  void set_element_fullscreen(bool fullscreen);

  void resize_to_window(PhysicalSize size);

 private:
  friend class HeadlessWindow;
  void detach();  // leaves the window's list
  HeadlessWindow* window_ = nullptr;
  WebViewOptions options_;
  WebViewEvents& events_;
  std::string url_;
  WebViewBounds bounds_;
  bool auto_resize_ = true;
  bool visible_ = true;
  bool focused_ = false;
  double zoom_ = 1.0;
  std::optional<std::uint32_t> background_;
  int data_clears_ = 0;
  int reloads_ = 0;
  bool closed_ = false;
  std::vector<std::string> evaluated_;
  std::vector<EditingCommand> editing_;
};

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
  void set_min_inner_size(std::optional<PhysicalSize> size) override;
  void set_max_inner_size(std::optional<PhysicalSize> size) override;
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

  // ---- controls the page drives (kept in memory, read back as set) ----
  SizeLimits size_limits() const override { return limits_; }
  void set_size_limits(const SizeLimits& limits) override;
  std::optional<Monitor> current_monitor() const override;
  void set_fullscreen_on(const Monitor& monitor) override;
  CursorIcon cursor_icon() const override { return cursor_icon_; }
  void set_cursor_icon(CursorIcon icon) override { cursor_icon_ = icon; }
  void set_cursor_position(PhysicalPosition position) override;
  std::optional<std::uint32_t> background_color() const override { return background_; }
  void set_background_color(std::optional<std::uint32_t> rgba) override { background_ = rgba; }
  ProgressBar progress() const override { return progress_; }
  void set_progress(const ProgressBar& bar) override;
  std::optional<RgbaImage> overlay_icon() const override { return overlay_; }
  void set_overlay_icon(const std::optional<RgbaImage>& icon) override { overlay_ = icon; }
  void request_attention(std::optional<UserAttention> attention) override {
    attention_ = attention;
  }
  std::optional<UserAttention> attention() const override { return attention_; }
  void set_backdrop(const std::optional<Backdrop>& backdrop) override { backdrop_ = backdrop; }
  std::optional<Backdrop> backdrop() const override { return backdrop_; }
  void start_resize_dragging(ResizeDirection edge) override { resize_drags_.push_back(edge); }

  // ---- what a test inspects ----
  const std::vector<ResizeDirection>& resize_drags() const { return resize_drags_; }
  // The monitor of the last set_fullscreen_on, by its position.
  std::optional<PhysicalPosition> fullscreen_monitor() const { return fullscreen_monitor_; }
  // About boxes shown so far, oldest first.
  const std::vector<AboutDialog>& abouts() const { return abouts_; }
  const std::optional<RgbaImage>& icon() const { return icon_; }
  std::optional<PhysicalSize> min_inner_size() const { return min_size_; }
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
  std::optional<Backdrop> backdrop_;
  std::vector<ResizeDirection> resize_drags_;
  std::optional<PhysicalPosition> fullscreen_monitor_;
};

// A native menu in memory: the last snapshot drawn, and a way for a test to
// choose an item as a user would.
class HeadlessMenu final : public NativeMenu {
 public:
  HeadlessMenu(HeadlessHost& host, MenuSpec spec, MenuEvents& events);
  ~HeadlessMenu() override;
  void update(const MenuSpec& menu) override { spec_ = menu; }

  const MenuSpec& spec() const { return spec_; }
  // Reports `item_id` as chosen; false when the drawn menu has no such
  // enabled item.
  bool activate(const std::string& item_id);
  // Reports the enabled item bound to `accelerator`, as a key press on the
  // window would; false when none is.
  bool press(const MenuAccelerator& accelerator);

 private:
  HeadlessHost& host_;
  MenuSpec spec_;
  MenuEvents& events_;
};

class HeadlessHost final : public Host, public SystemFacts {
 public:
  HeadlessHost();
  ~HeadlessHost() override;

  // ---- Host ----
  int run(std::function<void()> on_ready) override;
  void post(std::function<void()> job) override;
  void exit(int code) override;
  bool is_main_thread() const override;
  bool run_on_own_thread(const char* name, std::size_t stack_size,
                         const std::function<void()>& job) override;
  Expected<std::unique_ptr<NativeWindow>, std::string> create_window(const WindowOptions& options,
                                                                     WindowEvents& events) override;
  Expected<std::unique_ptr<NativeMenu>, std::string> create_menu(const MenuSpec& menu,
                                                                 MenuEvents& events) override;
  std::vector<Monitor> monitors() override { return monitors_; }
  std::optional<Monitor> primary_monitor() override;
  std::optional<CursorPosition> cursor_position() override { return cursor_; }
  SystemFacts& system() override { return *this; }

  // ---- SystemFacts ----
  void random_bytes(std::span<std::uint8_t> out) override;
  std::optional<RgbaImage> program_icon(std::uint32_t width, std::uint32_t height) override;
  std::pair<int, int> standard_icon_size() override { return {32, 32}; }
  Expected<std::string, std::string> program_path() override;
  Expected<std::string, std::string> current_directory() override;
  std::optional<std::string> known_folder(KnownFolder folder) override;
  std::string temp_directory() override { return "C:\\Users\\quenora\\AppData\\Local\\Temp\\"; }
  std::vector<std::string> arguments() override { return arguments_; }

  // ---- set-up for tests ----
  void set_monitors(std::vector<Monitor> monitors) { monitors_ = std::move(monitors); }
  void set_cursor(std::optional<CursorPosition> cursor) { cursor_ = cursor; }
  void set_arguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
  // The icon `program_icon` answers with at 32 x 32 (none by default, as a
  // program file without an icon).
  void set_program_icon(std::optional<RgbaImage> icon) { program_icon_ = std::move(icon); }
  void set_current_directory(std::optional<std::string> dir) {
    current_directory_ = std::move(dir);
  }
  void set_random_seed(std::uint64_t seed);
  // Makes the next `create_window` fail with `error`.
  void fail_next_window(std::string error) { window_failure_ = std::move(error); }

  // ---- driving the loop from a test (the calling thread becomes the main thread) ----
  // Runs queued jobs until none is left.
  void run_until_idle();
  // Runs jobs (waiting for posted ones) until `done` holds or `timeout` passes.
  bool run_until(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5));
  bool exit_requested() const;
  // Jobs posted (from any thread) and not yet run.
  std::size_t queued_jobs() const;
  std::optional<int> exit_code() const;

  // Windows by label, while they exist.
  HeadlessWindow* window(const std::string& label) const;
  std::vector<HeadlessWindow*> windows() const;
  // Native menus, while they exist, oldest first.
  const std::vector<HeadlessMenu*>& menus() const { return menus_; }

 private:
  friend class HeadlessWindow;
  friend class HeadlessMenu;
  bool run_one(std::unique_lock<std::mutex>& lock,
               std::optional<std::chrono::steady_clock::time_point> until);
  void claim_main_thread();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::optional<int> exit_code_;
  std::thread::id main_thread_;
  std::vector<Monitor> monitors_;
  std::optional<CursorPosition> cursor_;
  std::vector<std::string> arguments_ = {"C:\\Program Files\\Quenora\\quenora.exe"};
  std::optional<RgbaImage> program_icon_;
  std::optional<std::string> current_directory_ = "C:\\Users\\quenora";
  std::optional<std::string> window_failure_;
  std::mutex random_mutex_;
  std::mt19937_64 random_;
  std::map<std::string, HeadlessWindow*> windows_;
  std::vector<HeadlessMenu*> menus_;
};

}  // namespace quenora::host::headless
