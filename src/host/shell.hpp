// The window shell: turns window records into native windows with one web
// view each, keeps the table of live windows and web views, answers the
// application scheme, hands page traffic to the bridge, forwards native
// window events to the event bus, and raises the exit request when the last
// window is gone.
//
// Native windows and web views are touched on the main thread only. The
// table of labels is also read from other threads (the bridge asks whether a
// web view is still current and which window hosts it) under the shell's
// lock, which is always taken after the access-control authority's lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bridge/event_bus.hpp"
#include "bridge/init_scripts.hpp"
#include "bridge/ipc_scheme.hpp"
#include "bridge/message_channel.hpp"
#include "bridge/router.hpp"
#include "bridge/webview_directory.hpp"
#include "host/app_scheme.hpp"
#include "host/host.hpp"
#include "support/url.hpp"

namespace quenora::host {

// The custom schemes every web view gets.
inline constexpr std::string_view kIpcScheme = "ipc";
inline constexpr std::string_view kAppScheme = "kavra";

class Shell final : public bridge::WebViewDirectory {
 public:
  struct Options {
    std::optional<Url> frontend;  // the application's base URL
    AssetTable assets;            // embedded page assets (none in this build)
    std::optional<RgbaImage> default_icon;
    const bridge::ProcessScripts* scripts = nullptr;
    bool freeze_prototype = false;  // freeze Object.prototype in every page
  };

  // The bridge pieces the shell hands page traffic and window events to.
  struct Bridge {
    bridge::Router* router = nullptr;
    bridge::IpcScheme* ipc = nullptr;
    bridge::MessageChannel* messages = nullptr;
    bridge::EventBus* events = nullptr;
    // Called on the main thread when a web view or a window goes away.
    std::function<void(const bridge::WebViewRef&)> webview_closed;
    std::function<void(const std::string& window_label)> window_closed;
  };

  Shell(Host& host, Options options);
  ~Shell() override;
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  void connect(Bridge bridge);
  Host& host() { return host_; }

  // Builds a window and its web view from a record (main thread). Fails with
  // the texts pages and start-up report.
  Expected<void, std::string> create_window(const app::WindowConfig& record);

  // Ends the event loop with `code` (0 when absent), unless prevented.
  void request_exit(std::optional<int> code);

  // Sets the application theme (nullopt: follow the system) and makes every
  // window without a theme of its own follow it.
  void set_app_theme(std::optional<Theme> theme);
  std::optional<Theme> app_theme() const { return app_theme_; }

  // Runs `job` with the native window labelled `label` on the main thread and
  // waits for it; nullopt when there is no such window.
  std::optional<bool> with_window(const std::string& label,
                                  const std::function<void(NativeWindow&)>& job);
  std::vector<std::string> window_labels() const;

  // Runs `job` on the main thread and waits for it (at once when already
  // there). False when the loop ended before the job could run.
  [[nodiscard]] bool run_on_main(const std::function<void()>& job);
  // The loop has ended: callers waiting for the main thread stop waiting.
  void stop();

  // ---- bridge::WebViewDirectory ----
  bool is_current(const bridge::WebViewRef& webview) const override;
  std::optional<std::string> window_label(const bridge::WebViewRef& webview) const override;
  void evaluate_script(const bridge::WebViewRef& webview, std::string script) override;
  std::vector<bridge::WebViewRef> webviews() const override;

 private:
  class ShellWindow;
  friend class ShellWindow;

  void window_destroyed(const std::string& label);
  void webview_gone(ShellWindow& window);
  void emit_to(const bridge::EventTarget& target, std::string_view event, std::string payload);
  ShellWindow* find_window(const std::string& label) const;

  Host& host_;
  Options options_;
  Bridge bridge_;
  std::atomic<std::uint64_t> next_webview_id_{1};
  std::optional<Theme> app_theme_;  // main thread
  std::atomic<bool> stopped_{false};

  // Guards the label tables below; the native objects inside the windows are
  // main-thread only.
  mutable std::mutex mutex_;
  std::map<std::string, std::unique_ptr<ShellWindow>> windows_;
  std::map<std::string, bridge::WebViewRef> webviews_;    // web-view label -> ref
  std::map<std::uint64_t, std::string> webview_windows_;  // web-view id -> window label
};

}  // namespace quenora::host
