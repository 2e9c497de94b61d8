// The host seam: everything the shell needs from its platform, and nothing
// more. The portable core talks to the loop, windows, web views, native
// menus, monitors, the cursor and the system only through these interfaces;
// a platform (GTK + WebKitGTK, Win32 + WebView2, or the headless in-memory
// host of the tests and benchmarks) implements them. The seam knows nothing
// of the application's configuration: the core turns a window record into
// the plain options below before it asks a host for anything.
//
// Threads: `Host::post`, `Host::is_main_thread` and `SystemFacts` may be used
// from any thread. Windows, web views, menus, monitors, the cursor and the
// loop itself are used on the main thread only, and every event interface is
// called back on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/developer_tools.hpp"
#include "host/host_types.hpp"
#include "host/menu_spec.hpp"
#include "host/window_controls.hpp"
#include "support/expected.hpp"
#include "support/http.hpp"
#include "support/rgba_image.hpp"

namespace quenora::host {

// ---------------------------------------------------------------------------
// Options: what a host needs to build a window or a web view.
// ---------------------------------------------------------------------------

// Sizes and positions in logical pixels; the host scales them by the scale
// factor of the monitor the window opens on.
struct WindowOptions {
  std::string label;  // for diagnostics and the headless host's lookup
  std::string title;
  double width = 800;
  double height = 600;
  SizeLimits limits;           // of the client area, logical pixels like the rest
  std::optional<double> x, y;  // both or neither
  bool center = false;
  bool visible = true;
  bool focus = true;  // take focus when shown
  bool maximized = false;
  bool fullscreen = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool shadow = true;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  bool focusable = true;
  bool visible_on_all_workspaces = false;
  bool transparent = false;
  std::optional<Theme> theme;  // nullopt follows the application or system
  std::optional<RgbaImage> icon;
};

// Everything a host needs to build one web view inside a window.
struct WebViewOptions {
  std::string label;
  std::string url;                        // the address to load first
  std::vector<std::string> init_scripts;  // installed at document start, in order
  // e.g. "ipc", "kavra": served at http(s)://<name>.localhost/ and reported
  // to `WebViewEvents::scheme_request` as "<name>://localhost/<path>".
  std::vector<std::string> custom_schemes;
  bool use_https_scheme = false;
  // nullopt: the web view fills the window's client area and follows it.
  std::optional<WebViewBounds> bounds;
  bool focus = true;
  bool javascript_disabled = false;
  std::optional<std::string> user_agent;
  bool zoom_hotkeys = false;
  bool drag_drop = true;
  bool transparent = false;
  std::optional<std::uint32_t> background_rgba;  // 0xRRGGBBAA
  bool incognito = false;
  // The application identifier (reverse-domain form): names the application's
  // profile, the one of every web view that names no data directory and is
  // not incognito.
  std::string application_identifier;
  // A profile folder of its own (relative: below the user's data folder).
  std::optional<std::string> data_directory;
  std::optional<std::string> proxy_url;
  // Engine options that only some engines have (WebView2's): browser
  // arguments replacing the shell's own, extensions, overlay scroll bars
  // and form autofill.
  std::optional<std::string> additional_browser_args;
  bool browser_extensions = false;
  bool overlay_scroll_bars = false;
  bool general_autofill = true;
  // Development builds only: inspector, reload keys, console on standard
  // error (developer_tools.hpp). Off in the shipped program.
  DeveloperTools developer_tools;
};

// ---------------------------------------------------------------------------
// Events: what the shell learns from the platform, always on the main thread.
// ---------------------------------------------------------------------------

class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  virtual void resized(PhysicalSize inner) = 0;
  virtual void moved(PhysicalPosition outer) = 0;
  virtual void focus_changed(bool focused) = 0;
  // The user or the system asked to close the window. The host never closes
  // a window by itself: the shell answers by calling `destroy` or not at all.
  virtual void close_requested() = 0;
  // The native window is gone; the host calls nothing on it after this.
  virtual void destroyed() = 0;
  virtual void scale_changed(double scale_factor, PhysicalSize inner) = 0;
  virtual void theme_changed(Theme theme) = 0;
  // A file drag from the system over one of the window's web views.
  virtual void file_drag(const DragEvent& event) = 0;
};

class WebViewEvents {
 public:
  virtual ~WebViewEvents() = default;
  // A string posted through the page's message channel by the top-level
  // document, with that document's URL. Messages of child frames never
  // arrive here.
  virtual void message_posted(std::string document_url, std::string message) = 0;
  // A request for one of the web view's custom schemes. `request.url` is
  // already mapped to "<scheme>://localhost/<path>". Answer exactly once,
  // from any thread.
  virtual void scheme_request(std::string scheme, HttpRequest request, HttpResponder respond) = 0;
  // A top-level navigation is about to start; false cancels it and the
  // current document stays.
  virtual bool navigation_starting(const std::string& url) = 0;
  // A new top-level document at `url` replaces the current one (after a
  // navigation or a reload), before any of its scripts run.
  virtual void document_started(const std::string& url) = 0;
  // The engine's process behind the web view ended unexpectedly; `reason`
  // says how. The page is gone until the web view is reloaded.
  virtual void process_failed(const std::string& reason) = 0;
  // The page called window.close(); the host has already closed the web view.
  virtual void closed_by_script() = 0;
  // Content of the page entered or left element full screen.
  virtual void fullscreen_element_changed(bool fullscreen) = 0;
};

// The user chose an item of a native menu (mouse, keyboard or accelerator).
class MenuEvents {
 public:
  virtual ~MenuEvents() = default;
  virtual void activated(const std::string& item_id) = 0;
};

// ---------------------------------------------------------------------------
// Native objects
// ---------------------------------------------------------------------------

class NativeWebView {
 public:
  virtual ~NativeWebView() = default;
  // Runs a script in the current document; the outcome is ignored.
  virtual void evaluate_script(const std::string& script) = 0;
  // Loads the current address again (a new document).
  virtual void reload() = 0;
  // The page failed again and again and is not reloaded any more: a host
  // with a window of its own tells the user (default: nothing).
  virtual void page_given_up(const std::string& reason) { (void)reason; }
  virtual WebViewBounds bounds() const = 0;
  virtual void set_bounds(const WebViewBounds& bounds) = 0;
  virtual void set_auto_resize(bool follow_window) = 0;
  virtual void set_visible(bool visible) = 0;
  virtual void focus() = 0;
  virtual void set_zoom(double factor) = 0;
  virtual void set_background_color(std::optional<std::uint32_t> rgba) = 0;
  virtual void clear_browsing_data() = 0;
  // Destroys the web view only; its window stays.
  virtual void close() = 0;

  // ---- menus ----
  // A predefined Edit menu item was chosen: run its action in the page.
  virtual void run_editing_command(EditingCommand command) = 0;
};

// A native menu drawn from a snapshot of the core's menu model. It reports
// activations to the `MenuEvents` it was made with and is redrawn with
// `update` whenever the model changes.
class NativeMenu {
 public:
  virtual ~NativeMenu() = default;
  virtual void update(const MenuSpec& menu) = 0;
};

class NativeWindow {
 public:
  virtual ~NativeWindow() = default;

  virtual double scale_factor() const = 0;
  virtual PhysicalPosition inner_position() const = 0;
  virtual PhysicalPosition outer_position() const = 0;
  virtual PhysicalSize inner_size() const = 0;
  virtual PhysicalSize outer_size() const = 0;
  virtual std::string title() const = 0;
  virtual Theme theme() const = 0;

  // Whether the platform really applies (and can read back) `flag`. The
  // shell keeps the value of an unsupported flag itself and asks `flag`
  // only for supported ones.
  virtual bool supports(WindowFlag flag) const = 0;
  virtual bool flag(WindowFlag flag) const = 0;
  virtual void set_flag(WindowFlag flag, bool value) = 0;

  virtual void set_title(const std::string& title) = 0;
  virtual void set_inner_size(PhysicalSize size) = 0;
  virtual void set_outer_position(PhysicalPosition position) = 0;
  virtual void center() = 0;
  virtual void set_icon(const std::optional<RgbaImage>& icon) = 0;
  // nullopt follows the system theme.
  virtual void set_theme(std::optional<Theme> theme) = 0;
  // Begins a user move of the window from the current cursor position.
  virtual void start_dragging() = 0;
  // Destroys the window (and its web views) without a close request.
  virtual void destroy() = 0;

  // Builds a web view inside this window; a window may hold several.
  //
  // A host may need to run its loop while it builds one (a web view whose
  // engine starts asynchronously): meanwhile the shell may receive this and
  // other windows' events and run posted jobs, but no event of the web view
  // being built arrives before this call returns.
  virtual Expected<std::unique_ptr<NativeWebView>, std::string> create_webview(
      const WebViewOptions& options, WebViewEvents& events) = 0;

  // Shows `menu` as the window's menu bar (nullptr removes it). The menu bar
  // belongs to the frame: the client area keeps its size and the web views
  // their bounds.
  virtual void set_menu(NativeMenu* menu) = 0;
  // Pops `menu` up over the window, at `position` (client coordinates,
  // physical pixels) or at the cursor.
  virtual void popup_menu(NativeMenu& menu, std::optional<PhysicalPosition> position) = 0;

  // ---- controls the page drives through the window commands ----
  // These are requests: the host applies them and keeps no answer for the
  // core (what a page reads back, the shell records).
  //
  // Replaces all four limits of the client area (logical pixels; the host
  // converts them to its own pixels for the scale the window is at, now
  // and after every scale change). The window's size keeps within them.
  virtual void set_size_limits(const SizeLimits& limits) = 0;
  // The monitor the window lies on, or nullopt.
  virtual std::optional<Monitor> current_monitor() const = 0;
  // Borderless full screen on `monitor`.
  virtual void set_fullscreen_on(const Monitor& monitor) = 0;
  // The cursor shown over the window's own surface.
  virtual void set_cursor_icon(CursorIcon icon) = 0;
  // Moves the cursor to `position`, in client coordinates.
  virtual void set_cursor_position(PhysicalPosition position) = 0;
  // Paints the window's background (nullopt: the platform's own) at once.
  virtual void set_background_color(std::optional<std::uint32_t> rgba) = 0;  // 0xRRGGBBAA
  // Asks for the user's attention; nullopt stops any request still running.
  virtual void request_attention(std::optional<UserAttention> attention) = 0;
  // Begins a user resize from `edge` at the current cursor position.
  virtual void start_resize_dragging(ResizeDirection edge) = 0;

  // ---- requests only some platforms show; by default nothing happens ----
  // Changes the parts of the taskbar button's progress that `bar` carries.
  virtual void set_progress(const ProgressBar& /*bar*/) {}
  // A small image over the taskbar button (nullopt: none).
  virtual void set_overlay_icon(const std::optional<RgbaImage>& /*icon*/) {}
  // A count on the application's badge (nullopt: none).
  virtual void set_badge_count(std::optional<std::int64_t> /*count*/) {}
  // The effects behind the client area, by the names pages use; a platform
  // draws those it has and ignores the others. nullopt removes every effect.
  virtual void set_effects(const std::optional<WindowEffects>& /*effects*/) {}
  // How the title bar is drawn over the client area.
  virtual void set_title_bar_style(TitleBarStyle /*style*/) {}

  // Shows the about box of a predefined About item over the window.
  virtual void show_about(const AboutDialog& about) = 0;
};

// Facts about the system and the program, from any thread.
class SystemFacts {
 public:
  virtual ~SystemFacts() = default;
  // Fills `out` from the system's cryptographic random source.
  virtual void random_bytes(std::span<std::uint8_t> out) = 0;
  // The program's own icon as RGBA at the given size, or nullopt.
  virtual std::optional<RgbaImage> program_icon(std::uint32_t width, std::uint32_t height) = 0;
  // The standard large-icon size the system asks for (32 x 32 when unscaled).
  virtual std::pair<int, int> standard_icon_size() = 0;
  virtual Expected<std::string, std::string> program_path() = 0;
  virtual Expected<std::string, std::string> current_directory() = 0;
  virtual std::optional<std::string> known_folder(KnownFolder folder) = 0;
  virtual std::string temp_directory() = 0;
  // The program's arguments, the program itself first, as the system hands
  // them over.
  virtual std::vector<std::string> arguments() = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // ---- loop ----
  // Connects to the window system (display, scaling awareness). Called once
  // at start-up before any window exists; an error ends start-up.
  virtual Expected<void, std::string> start_window_system() { return {}; }
  // Runs the loop on the calling (main) thread. `on_ready` runs once the loop
  // is running. Returns the code given to `exit`.
  virtual int run(std::function<void()> on_ready) = 0;
  // Queues a job for the main thread. Any thread.
  virtual void post(std::function<void()> job) = 0;
  // Ends `run` with `code` once the current job returns.
  virtual void exit(int code) = 0;
  virtual bool is_main_thread() const = 0;
  // Runs `job` on a thread of its own, named `name`, whose stack reserves
  // `stack_size` bytes, and waits for it to end. False when no such thread
  // could be made (then `job` never ran).
  virtual bool run_on_own_thread(const char* name, std::size_t stack_size,
                                 const std::function<void()>& job) = 0;

  // ---- windows ----
  virtual Expected<std::unique_ptr<NativeWindow>, std::string> create_window(
      const WindowOptions& options, WindowEvents& events) = 0;

  // ---- menus ----
  virtual Expected<std::unique_ptr<NativeMenu>, std::string> create_menu(const MenuSpec& menu,
                                                                         MenuEvents& events) = 0;

  // ---- monitors and cursor ----
  virtual std::vector<Monitor> monitors() = 0;  // in the system's order
  virtual std::optional<Monitor> primary_monitor() = 0;
  virtual std::optional<CursorPosition> cursor_position() = 0;

  // ---- system ----
  virtual SystemFacts& system() = 0;
};

}  // namespace quenora::host
