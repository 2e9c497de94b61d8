// The window shell: the registry of live windows and web views. It turns a
// window record into a native window with its web view, keeps both under
// their own labels, hands page traffic and window events to the listeners
// the application connected, runs jobs on the main thread for the command
// groups, and raises the exit request when the last window is gone.
//
// Native windows and web views are touched on the main thread only. The
// label tables are also read from other threads (the bridge asks whether a
// web view is still current and which window hosts it) under the shell's
// lock, which is always taken after the access-control authority's lock.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.hpp"
#include "shell/shell_listeners.hpp"
#include "shell/webview_directory.hpp"
#include "shell/window_config.hpp"
#include "support/url.hpp"

namespace quenora::shell {

// The custom schemes every web view gets.
inline constexpr std::string_view kIpcScheme = "ipc";
inline constexpr std::string_view kAppScheme = "kavra";

class Shell;
class ShellWindow;

// One web view of the shell: its native object and what the pages of it are
// known by. Main thread only, except `ref`, `label` and `origin`.
class ShellWebView final : public host::WebViewEvents {
 public:
  const WebViewRef& ref() const { return ref_; }
  const std::string& label() const { return ref_.label; }
  const std::string& origin() const { return origin_; }
  ShellWindow& window() const { return window_; }
  host::NativeWebView& native() const { return *native_; }
  // Closes the web view only (its window stays) and forgets it.
  void close();

  // ---- WebViewEvents ----
  void message_posted(std::string document_url, std::string message) override;
  void scheme_request(std::string scheme, HttpRequest request, HttpResponder respond) override;
  bool navigation_starting(const std::string& url) override;
  void document_started(const std::string& url) override;
  void process_failed(const std::string& reason) override;
  void closed_by_script() override;
  void fullscreen_element_changed(bool fullscreen) override;

 private:
  friend class Shell;
  friend class ShellWindow;
  ShellWebView(Shell& shell, ShellWindow& window, WebViewRef ref, std::string origin,
               std::string url)
      : shell_(shell),
        window_(window),
        ref_(std::move(ref)),
        origin_(std::move(origin)),
        document_url_(std::move(url)) {}

  Shell& shell_;
  ShellWindow& window_;
  WebViewRef ref_;  // `document` changes under the shell's lock
  std::string origin_;
  std::string document_url_;  // under the shell's lock
  std::unique_ptr<host::NativeWebView> native_;
  // Times of the engine's recent failures, to stop reloading a page that
  // keeps failing (main thread).
  std::vector<std::chrono::steady_clock::time_point> failures_;
};

// One window of the shell. It is the native side's listener for the window
// and lives exactly as long as the native window. Main thread only, except
// `label`.
class ShellWindow final : public host::WindowEvents {
 public:
  const std::string& label() const { return label_; }
  host::NativeWindow& native() const { return *native_; }
  const std::vector<std::unique_ptr<ShellWebView>>& webviews() const { return webviews_; }

  // Window flags as the page sees them: what the native window reports for
  // the flags its platform applies, the last value set for the others.
  bool flag(host::WindowFlag flag) const;
  void set_flag(host::WindowFlag flag, bool value);
  // Whether the window follows the application theme (it has none of its own).
  bool follows_app_theme() const { return !own_theme_; }
  // Gives the window a theme of its own, or (nullopt) makes it follow the
  // application theme again.
  void set_theme(std::optional<Theme> theme);
  // The client area's size limits in logical pixels: those the window was
  // made with until a page sets others. The native window cannot answer
  // them, so they are kept here and the whole set goes to it on each change.
  const host::SizeLimits& size_limits() const { return size_limits_; }
  void set_size_limits(const host::SizeLimits& limits);

  // ---- WindowEvents ----
  void resized(host::PhysicalSize inner) override;
  void moved(host::PhysicalPosition outer) override;
  void focus_changed(bool focused) override;
  void close_requested() override;
  void destroyed() override;
  void scale_changed(double scale_factor, host::PhysicalSize inner) override;
  void theme_changed(Theme theme) override;
  void file_drag(const host::DragEvent& event) override;

 private:
  friend class Shell;
  ShellWindow(Shell& shell, const host::WindowOptions& options, bool drag_drop);
  void release_native();

  Shell& shell_;
  std::string label_;
  bool drag_drop_ = true;
  bool own_theme_ = false;
  std::map<host::WindowFlag, bool> recorded_flags_;  // flags the platform does not apply
  host::SizeLimits size_limits_;
  std::unique_ptr<host::NativeWindow> native_;
  std::vector<std::unique_ptr<ShellWebView>> webviews_;
};

class Shell final : public WebViewDirectory {
 public:
  struct Options {
    std::optional<Url> frontend;  // the application's base URL
    std::optional<RgbaImage> default_icon;
    // Names the application's profile (WebViewOptions::application_identifier).
    std::string application_identifier;
    // Given to every web view (a development build's; off otherwise).
    host::DeveloperTools developer_tools;
  };

  Shell(host::Host& host, Options options);
  ~Shell() override;
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Both listeners must outlive the shell's windows.
  void connect(PageTraffic& traffic, ShellEvents& events);
  host::Host& host() { return host_; }

  // Builds a window and its web view from a record (main thread). Fails with
  // the texts pages and start-up report.
  Expected<void, std::string> create_window(const shell::WindowConfig& record);

  // Ends the event loop with `code` (0 when absent), unless prevented. False
  // when the loop has already ended and cannot be asked any more.
  bool request_exit(std::optional<int> code);

  // Sets the application theme (nullopt: follow the system) and makes every
  // window without a theme of its own follow it.
  void set_app_theme(std::optional<Theme> theme);
  std::optional<Theme> app_theme() const { return app_theme_; }

  // ---- main-thread hand-off ----
  // Runs `job` on the main thread and waits for it (at once when already
  // there). False when the loop ended before the job could run.
  [[nodiscard]] bool run_on_main(const std::function<void()>& job);
  // The loop has ended: callers waiting for the main thread stop waiting.
  void stop();

  // ---- lookups for the command groups ----
  enum class Lookup { Ran, NotFound, LoopClosed };
  // Runs `job` on the main thread with the window labelled `label`, or with
  // the window hosting `caller` when `label` is empty, and waits for it.
  Lookup with_window(const WebViewRef& caller, std::string_view label,
                     const std::function<void(ShellWindow&)>& job);
  // The same for the web view labelled `label` (empty: `caller` itself).
  Lookup with_webview(const WebViewRef& caller, std::string_view label,
                      const std::function<void(ShellWebView&)>& job);
  std::vector<std::string> window_labels() const;
  std::vector<std::string> webview_labels() const;

  // ---- WebViewDirectory ----
  bool is_current(const WebViewRef& webview) const override;
  std::optional<std::string> window_label(const WebViewRef& webview) const override;
  void evaluate_script(const WebViewRef& webview, std::string script) override;
  std::vector<WebViewRef> webviews() const override;
  std::optional<std::string> document_url(const WebViewRef& webview) const override;

  // A web view whose engine fails this many times within the window below
  // is left as it is (and its window closable) instead of reloaded again.
  static constexpr int kFailureLimit = 3;
  static constexpr std::chrono::seconds kFailureWindow{30};

 private:
  friend class ShellWindow;
  friend class ShellWebView;

  Expected<void, std::string> build_webview(ShellWindow& window, const shell::WindowConfig& record);
  void webview_gone(ShellWebView& webview);
  void window_destroyed(ShellWindow& window);
  ShellWindow* find_window(std::string_view label) const;
  ShellWebView* find_webview(std::string_view label) const;

  host::Host& host_;
  Options options_;
  PageTraffic* traffic_ = nullptr;
  ShellEvents* events_ = nullptr;
  std::atomic<std::uint64_t> next_webview_id_{1};
  std::atomic<std::uint64_t> next_document_{1};
  std::optional<Theme> app_theme_;  // main thread
  std::atomic<bool> stopped_{false};
  // What a worker waiting in run_on_main waits on: its job's end, or the
  // loop's (stop()). Shared with the posted jobs, which may outlive a waiter
  // that gave up.
  struct HandOff {
    std::mutex mutex;
    std::condition_variable changed;
    bool stopped = false;
  };
  std::shared_ptr<HandOff> hand_off_ = std::make_shared<HandOff>();

  // Guards the label tables below; the native objects inside the windows are
  // main-thread only.
  mutable std::mutex mutex_;
  std::map<std::string, std::unique_ptr<ShellWindow>, std::less<>> windows_;
  std::map<std::string, ShellWebView*, std::less<>> webviews_;  // by the web view's own label
  std::map<std::uint64_t, std::string> webview_windows_;        // web-view id -> window label
};

// Why a window record is refused by `Shell::create_window`. A failure of the
// window shell reaches the page inside kRuntimeError.
inline constexpr std::string_view kRuntimeError = "runtime error: {}";
inline constexpr std::string_view kLabelRule =
    "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.";
inline constexpr std::string_view kWindowLabelTaken = "a window with label `{}` already exists";
inline constexpr std::string_view kWebViewLabelTaken = "a webview with label `{}` already exists";

// kLabelRule: letters, digits, "-", "/", ":", "_", and at least one of them.
bool valid_label(std::string_view label);

}  // namespace quenora::shell
