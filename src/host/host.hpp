// The host seam: everything the shell needs from its platform, and nothing
// more. The portable core talks to windows, web views, monitors and the
// system only through these interfaces; a platform (GTK + WebKitGTK here, a
// headless in-memory host for tests and benchmarks) implements them.
//
// Threads: `Host::post` and the system facts (random bytes, icon, folders,
// paths, command line) may be called from any thread. Windows, web views,
// monitors, the cursor and the loop itself are used on the main thread only,
// and every event interface is called back on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/window_config.hpp"
#include "support/expected.hpp"
#include "support/http.hpp"
#include "support/rgba_image.hpp"

namespace quenora::host {

using app::WindowConfig;

struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const PhysicalPosition&, const PhysicalPosition&) = default;
};

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};

struct CursorPosition {
  double x = 0;
  double y = 0;
};

struct Monitor {
  std::optional<std::string> name;
  PhysicalSize size;
  PhysicalPosition position;
  PhysicalPosition work_area_position;
  PhysicalSize work_area_size;
  double scale_factor = 1.0;
};

enum class Theme { Light, Dark };

// Boolean window properties, read with `NativeWindow::flag` and changed with
// `NativeWindow::set_flag`. Write-only ones read back as last set.
enum class WindowFlag {
  Visible,
  Focused,  // set: bring to the foreground and focus
  Maximized,
  Minimized,
  Fullscreen,
  Resizable,
  Maximizable,
  Minimizable,
  Closable,
  Decorated,
  Shadow,
  AlwaysOnTop,
  AlwaysOnBottom,
  ContentProtected,
  SkipTaskbar,
  Focusable,
  Enabled,
  CursorGrab,
  CursorVisible,
  IgnoreCursorEvents,
  VisibleOnAllWorkspaces,
};

// A file drag from the system over a web view.
struct DragEvent {
  enum class Kind { Enter, Over, Drop, Leave } kind = Kind::Enter;
  std::vector<std::string> paths;  // enter and drop only
  double x = 0;                    // cursor in physical pixels, client coordinates
  double y = 0;
};

// What the shell learns from a native window. Called on the main thread.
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
  virtual void file_drag(const DragEvent& event) = 0;
};

// What the shell learns from a web view. Called on the main thread.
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
  // A top-level navigation is about to start; false cancels it.
  virtual bool navigation_starting(const std::string& url) = 0;
  // The page called window.close(); the host has already closed the web view.
  virtual void closed_by_script() = 0;
  // Content of the page entered or left element full screen.
  virtual void fullscreen_element_changed(bool fullscreen) = 0;
};

// Everything a host needs to build a web view for a window.
struct WebViewSpec {
  std::string label;
  std::string url;                        // the address to load first
  std::vector<std::string> init_scripts;  // installed at document start, in order
  std::vector<std::string>
      custom_schemes;  // e.g. "ipc", "kavra"; served at http(s)://<name>.localhost/
  bool use_https_scheme = false;
  const WindowConfig* record = nullptr;  // settings: user agent, zoom keys, autofill, ...
};

struct WebViewBounds {
  PhysicalPosition position;
  PhysicalSize size;
};

class NativeWebView {
 public:
  virtual ~NativeWebView() = default;
  // Runs a script in the current document; the outcome is ignored.
  virtual void evaluate_script(const std::string& script) = 0;
  virtual void navigate(const std::string& url) = 0;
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
  virtual bool flag(WindowFlag flag) const = 0;

  virtual void set_flag(WindowFlag flag, bool value) = 0;
  virtual void set_title(const std::string& title) = 0;
  virtual void set_inner_size(PhysicalSize size) = 0;
  virtual void set_min_inner_size(std::optional<PhysicalSize> size) = 0;
  virtual void set_max_inner_size(std::optional<PhysicalSize> size) = 0;
  virtual void set_outer_position(PhysicalPosition position) = 0;
  virtual void center() = 0;
  virtual void set_icon(const std::optional<RgbaImage>& icon) = 0;
  // nullopt follows the system theme.
  virtual void set_theme(std::optional<Theme> theme) = 0;
  // Begins a user move of the window from the current cursor position.
  virtual void start_dragging() = 0;
  // Destroys the window (and its web views) without a close request.
  virtual void destroy() = 0;

  // Builds the web view that fills this window.
  virtual Expected<std::unique_ptr<NativeWebView>, std::string> create_webview(
      const WebViewSpec& spec, WebViewEvents& events) = 0;
};

enum class KnownFolder {
  Audio,
  LocalAppData,
  RoamingAppData,
  Documents,
  Downloads,
  Pictures,
  Public,
  Videos,
  Desktop,
  Profile,
  Templates,
};

class Host {
 public:
  virtual ~Host() = default;

  // ---- event loop ----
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

  // ---- windows ----
  // Builds a native window from a window record, sized and placed as it says.
  virtual Expected<std::unique_ptr<NativeWindow>, std::string> create_window(
      const WindowConfig& record, const std::optional<RgbaImage>& icon, WindowEvents& events) = 0;

  // ---- monitors and cursor ----
  virtual std::vector<Monitor> monitors() = 0;  // in the system's order
  virtual std::optional<Monitor> primary_monitor() = 0;
  virtual std::optional<CursorPosition> cursor_position() = 0;

  // ---- system ----
  // Fills `out` from the system's cryptographic random source. Any thread.
  virtual void random_bytes(std::span<std::uint8_t> out) = 0;
  // The program's own icon as RGBA at the given size, or nullopt.
  virtual std::optional<RgbaImage> program_icon(std::uint32_t width, std::uint32_t height) = 0;
  // The standard large-icon size the system asks for (32 x 32 when unscaled).
  virtual std::pair<int, int> standard_icon_size() = 0;
  virtual Expected<std::string, std::string> program_path() = 0;
  virtual Expected<std::string, std::string> current_directory() = 0;
  virtual std::optional<std::string> known_folder(KnownFolder folder) = 0;
  virtual std::string temp_directory() = 0;
  // The command line the program was started with, as one text.
  virtual std::string command_line() = 0;
};

}  // namespace quenora::host
