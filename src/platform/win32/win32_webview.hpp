// The window's web view on Windows: a WebView2 controller in a child window
// of the shell's own that covers the window's client area (or the bounds
// the page gives it).
//
// WebView2 makes its environment and controller asynchronously. Creation
// runs the window's message loop until both exist and the page scripts are
// installed; meanwhile the shell may receive other windows' events and run
// posted jobs, but no event of this web view arrives before creation
// returns (its first navigation starts only then).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/win32/com_ptr.hpp"
#include "platform/win32/webview2_abi.hpp"
#include "platform/win32/webview2_runtime.hpp"
#include "platform/win32/win32_host.hpp"
#include "platform/win32/win32_keys.hpp"

namespace quenora::host::win32 {

// Whether a WebView2 runtime can be found for the shell to use.
bool webview2_runtime_available();

// The "Error" dialog owned by `owner` that says no WebView2 runtime was
// found and links to the runtime's download page; returns once it is closed.
void show_missing_runtime_dialog(HWND owner);
// The same for a runtime that is there but older than the program needs:
// its version, the one needed, and how to update it.
void show_old_runtime_dialog(HWND owner, const std::wstring& version);

// The WebView2 environments of one thread, one per web context (the profile
// folder), and where new ones come from.
class WebView2Contexts {
 public:
  explicit WebView2Contexts(std::unique_ptr<webview2::EnvironmentSource> source)
      : source_(std::move(source)) {}
  webview2::EnvironmentSource& source() { return *source_; }
  // Tests hand in fakes here.
  void set_source(std::unique_ptr<webview2::EnvironmentSource> source) {
    environments_.clear();
    source_ = std::move(source);
  }
  ComPtr<webview2::ICoreWebView2Environment> find(const std::wstring& context) const;
  void keep(const std::wstring& context, ComPtr<webview2::ICoreWebView2Environment> environment);
  // The environment's browser process is gone: the next web view of the
  // context makes a new one.
  void forget(webview2::ICoreWebView2Environment* environment);
  // Lets go of every environment and waits, running `host`'s messages, until
  // the browser of each has ended (BrowserProcessExited: the profile folder
  // is free again) or `timeout_ms` has passed; true when all have ended.
  // Their web views must be closed first.
  bool release_browsers(Win32Host& host, DWORD timeout_ms);

 private:
  struct Browser {
    ComPtr<webview2::ICoreWebView2Environment> environment;
    EventRegistrationToken token{};
    std::shared_ptr<bool> exited;
  };
  std::unique_ptr<webview2::EnvironmentSource> source_;
  std::map<std::wstring, ComPtr<webview2::ICoreWebView2Environment>> environments_;
  // Every environment made, until its browser has ended.
  std::vector<Browser> browsers_;
};

class Win32WebView final : public NativeWebView {
 public:
  static Expected<std::unique_ptr<NativeWebView>, std::string> create(Win32Window& window,
                                                                      const WebViewOptions& options,
                                                                      WebViewEvents& events);
  ~Win32WebView() override;

  void evaluate_script(const std::string& script) override;
  void reload() override;
  WebViewBounds bounds() const override;
  void set_bounds(const WebViewBounds& bounds) override;
  void set_auto_resize(bool follow_window) override;
  void set_visible(bool visible) override;
  void focus() override;
  void set_zoom(double factor) override;
  void set_background_color(std::optional<std::uint32_t> rgba) override;
  void clear_browsing_data() override;
  void close() override;
  void run_editing_command(EditingCommand command) override;

  // From the window: its client area changed or it moved; it is gone.
  void window_resized();
  void window_moved();
  void window_gone();
  // The shell stopped reloading the page after repeated failures.
  void page_given_up(const std::string& reason) override;

  // The child window that holds the web view (null once closed).
  HWND host_window() const { return host_hwnd_; }
  // Custom-scheme requests still waiting for the shell's answer.
  std::size_t pending_requests() const { return pending_.size(); }

 private:
  Win32WebView(Win32Window& window, const WebViewOptions& options, WebViewEvents& events);
  enum class Stage { Environment, Controller, Scripts, Ready, Failed };
  // Timers of the host window.
  static constexpr UINT_PTR kProfileRetryTimer = 1;
  static constexpr UINT_PTR kBrowserExitTimer = 2;

  // The creation steps, each started by the completion of the one before.
  // `again`: a retry of the same creation, within its deadline.
  void start(bool again = false);
  void environment_failed(HRESULT result);
  void timer(UINT_PTR id);
  // After the browser process ended: a new engine once the old browser has
  // let go of the profile.
  void rebuild();
  void watch_browser_exit();
  void browser_exited(webview2::ICoreWebView2Environment* environment);
  void forget_ended_browser();
  // Dialogs, shown after the event that calls for them has returned.
  void show_later(std::wstring text);
  void ask_about_unresponsive_page();
  void start_controller();
  void controller_made(HRESULT result, webview2::ICoreWebView2Controller* controller);
  // The core web view's set-up, step by step, before the first navigation.
  HRESULT set_up_core();
  HRESULT apply_settings();
  HRESULT add_core_handlers();
  HRESULT add_controller_handlers();
  HRESULT add_request_filters();
  HRESULT add_page_scripts();
  // True while events may still reach this web view.
  std::function<bool()> liveness();
  void script_added(HRESULT result);
  void fail(const std::string& step, HRESULT result);
  void show();

  // Handlers of the core web view's events.
  void on_web_message(webview2::ICoreWebView2WebMessageReceivedEventArgs* args);
  // A message of the drop script: a drag event of the window.
  void on_drag(std::string_view text, webview2::ICoreWebView2WebMessageReceivedEventArgs* args);
  void on_resource_request(webview2::ICoreWebView2WebResourceRequestedEventArgs* args);
  void on_navigation_starting(webview2::ICoreWebView2NavigationStartingEventArgs* args);
  void on_content_loading();
  void on_navigation_completed();
  // The controller's background until the page paints (first_background).
  std::optional<webview2::COREWEBVIEW2_COLOR> first_background_colour() const;
  bool theme_background_ = false;  // it shows the window theme's, for now
  void on_close_requested();
  void on_fullscreen_changed();
  void on_process_failed(webview2::ICoreWebView2ProcessFailedEventArgs* args);
  void on_accelerator_key(webview2::ICoreWebView2AcceleratorKeyPressedEventArgs* args);
  MenuKeys menu_keys_;  // the window's menus from keys the page has
  bool developer_key_press(UINT key);
  bool close_devtools_windows();

  // Requests the shell has not answered yet: their arguments and deferrals.
  struct Pending {
    ComPtr<webview2::ICoreWebView2WebResourceRequestedEventArgs> args;
    ComPtr<webview2::ICoreWebView2Deferral> deferral;
  };
  // What the shell's responder holds: the first answer counts, and a
  // responder dropped without one ends the request as unanswered.
  class Reply {
   public:
    Reply(Win32Host* host, std::weak_ptr<Win32WebView*> alive, std::uint64_t id)
        : host_(host), alive_(std::move(alive)), id_(id) {}
    ~Reply();
    void answer(HttpResponse response);

   private:
    void deliver(std::optional<HttpResponse> response);
    Win32Host* host_;
    std::weak_ptr<Win32WebView*> alive_;
    std::uint64_t id_;
    std::atomic<bool> answered_{false};
  };
  // The shell's answer to request `id` (none: it gave no answer), on the
  // main thread.
  void answer(std::uint64_t id, std::optional<HttpResponse> response);
  void finish(Pending& pending, const HttpResponse& response);
  void respond_now(webview2::ICoreWebView2WebResourceRequestedEventArgs* args,
                   const HttpResponse& response);
  void release_engine();
  void fit_to_host();
  RECT host_rect() const;

  static LRESULT CALLBACK host_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  Win32Window* window_;  // null once the window is gone
  Win32Host& host_;
  WebViewEvents& events_;
  WebViewOptions options_;
  std::wstring context_;
  HWND host_hwnd_ = nullptr;
  Stage stage_ = Stage::Environment;
  std::string error_;
  HRESULT failure_ = S_OK;
  int scripts_waiting_ = 0;
  ComPtr<webview2::ICoreWebView2Environment> environment_;
  ComPtr<webview2::ICoreWebView2Controller> controller_;
  ComPtr<webview2::ICoreWebView2> core_;
  std::map<std::uint64_t, Pending> pending_;
  std::uint64_t next_request_ = 1;
  // Handlers and answers that arrive late check this first.
  std::shared_ptr<Win32WebView*> alive_;
  std::string current_url_;
  bool follow_window_ = true;
  WebViewBounds bounds_{};
  bool browser_gone_ = false;
  bool rebuild_posted_ = false;
  bool rebuilding_ = false;  // made again after its browser stopped
  bool closed_ = false;
  bool entry_route_ = false;  // the environment came from the runtime's own entry
  // Until when a profile held by an ending browser keeps the creation
  // retrying, and the wait before the next try.
  ULONGLONG profile_deadline_ = 0;
  UINT retry_delay_ms_ = 0;
  // The environment whose browser ended, kept until BrowserProcessExited.
  ComPtr<webview2::ICoreWebView2Environment> ended_;
  EventRegistrationToken exit_token_{};
  bool exit_watched_ = false;
  bool browser_exited_ = false;
  bool awaiting_exit_ = false;
  bool asking_ = false;        // the unresponsive-page question is open
  ULONGLONG quiet_until_ = 0;  // the user chose to wait: not asked again before
};

}  // namespace quenora::host::win32
