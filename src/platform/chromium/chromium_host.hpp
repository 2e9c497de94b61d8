// The Chromium host: the shell on Debian's Chromium, driven through the
// DevTools protocol over a pipe. One browser process serves every window;
// each shell window is one browser window showing one page target, and the
// page target is the window's web view.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "platform/chromium/chromium_loop.hpp"
#include "platform/chromium/chromium_process.hpp"
#include "platform/posix/posix_thread.hpp"
#include "platform/posix/single_instance.hpp"

namespace quenora::host::chromium {

class ChromiumWindow;

// Facts about the system and the program, from POSIX and the XDG folders.
// The four folder facts are Windows path text on drive Z:, as the path group
// reads them (host/windows_folder_text.hpp).
class ChromiumSystem final : public SystemFacts {
 public:
  ChromiumSystem(std::vector<std::string> args, RgbaImage icon)
      : args_(std::move(args)), icon_(std::move(icon)) {}
  void random_bytes(std::span<std::uint8_t> out) override;
  std::optional<RgbaImage> program_icon(std::uint32_t width, std::uint32_t height) override;
  std::pair<int, int> standard_icon_size() override { return {32, 32}; }
  Expected<std::string, std::string> program_path() override;
  Expected<std::string, std::string> current_directory() override;
  std::optional<std::string> known_folder(KnownFolder folder) override;
  std::string temp_directory() override;
  std::vector<std::string> arguments() override { return args_; }
  // The folder as the system names it ("/home/user/.config").
  static std::optional<std::string> posix_folder(KnownFolder folder);

 private:
  std::vector<std::string> args_;
  RgbaImage icon_;
};

class ChromiumHost final : public Host {
 public:
  // `program_icon` is the program's own icon (there is no icon resource to
  // read it from). The browser runs on the profile in `profile_folder`,
  // which outlives the host and which this process holds
  // (chromium_profile.hpp): what an earlier browser left of its claim on it
  // is removed.
  ChromiumHost(std::vector<std::string> args, RgbaImage program_icon, std::string profile_folder);
  ~ChromiumHost() override;

  // The profile is this program's while `lock` lives: a later start on it
  // asks through the lock's socket, and the first window comes to the front
  // (out of its minimized state too).
  void hold_profile(std::unique_ptr<posix::InstanceLock> lock);

  // A switch more for the browser (a development build's trusted
  // certificate, which only its entry point knows). Before
  // start_window_system.
  void add_browser_switch(std::string text) { extra_switches_.push_back(std::move(text)); }

  Expected<void, std::string> start_window_system() override;
  int run(std::function<void()> on_ready) override;
  void post(std::function<void()> job) override { loop_.post(std::move(job)); }
  void exit(int code) override { loop_.quit(code); }
  bool is_main_thread() const override { return loop_.is_main_thread(); }
  bool run_on_own_thread(const char* name, std::size_t stack_size,
                         const std::function<void()>& job) override {
    return posix::run_on_own_thread(name, stack_size, job);
  }

  Expected<std::unique_ptr<NativeWindow>, std::string> create_window(const WindowOptions& options,
                                                                     WindowEvents& events) override;
  Expected<std::unique_ptr<NativeMenu>, std::string> create_menu(const MenuSpec& menu,
                                                                 MenuEvents& events) override;
  std::vector<Monitor> monitors() override;
  std::optional<Monitor> primary_monitor() override;
  // The protocol does not say where the pointer is.
  std::optional<CursorPosition> cursor_position() override { return std::nullopt; }
  SystemFacts& system() override { return system_; }

  // ---- for the host's windows and web views ----
  MainLoop& loop() { return loop_; }
  DevToolsPipe& pipe() { return browser_->pipe(); }
  // The browser is up and its pipe open: `pipe` may be used.
  bool running() const { return browser_ && browser_->pipe_open(); }
  bool headless() const { return browser_ && browser_->headless(); }
  void forget(ChromiumWindow* window);
  // The screen the browser reports to a page of `session`.
  std::optional<Monitor> screen_of(const std::string& session);
  // The browser's developer tools (a development build's inspector): whether
  // a window of them is shown, and closing every one. One page has the
  // window's focus at a time, and the protocol does not say which page a
  // developer-tools window inspects.
  bool developer_tools_shown() const { return !devtools_targets_.empty(); }
  void close_developer_tools();

 private:
  void browser_event(const std::string& method, const Json& params);
  // A page target the browser attached the host to, paused before anything
  // of it has run or loaded: a page that no window of the host asked for
  // (a page's new window) is closed without a request of it leaving.
  void page_attached(const Json& params);
  void present_request();
  void browser_gone();
  void devtools_target(const Json& info);
  void tell_developer_tools_shown();

  MainLoop loop_;
  ChromiumSystem system_;
  std::string profile_folder_;
  std::unique_ptr<posix::InstanceLock> profile_lock_;
  std::unique_ptr<ChromiumProcess> browser_;
  // The page of the browser's first (app) window, until a window takes it.
  std::optional<std::string> first_target_;
  std::map<std::string, ChromiumWindow*> windows_;  // by page target id
  std::vector<std::string> own_targets_;            // pages the host opened itself
  std::vector<std::string> devtools_targets_;       // the browser's developer-tools pages
  std::vector<std::string> extra_switches_;         // a development build's
  std::set<std::string> own_sessions_;              // the windows' sessions
  std::set<std::string> blocked_sessions_;          // of pages being closed unseen
};

}  // namespace quenora::host::chromium
