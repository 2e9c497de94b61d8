#include "platform/chromium/chromium_host.hpp"

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/windows_folder_text.hpp"
#include "platform/chromium/chromium_profile.hpp"
#include "platform/chromium/chromium_webview.hpp"
#include "platform/chromium/chromium_window.hpp"

namespace quenora::host::chromium {

// ---------------------------------------------------------------- system

void ChromiumSystem::random_bytes(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::perror("quenora: getrandom");
      std::abort();
    }
    done += static_cast<std::size_t>(n);
  }
}

std::optional<RgbaImage> ChromiumSystem::program_icon(std::uint32_t width, std::uint32_t height) {
  if (width != icon_.width || height != icon_.height || icon_.rgba.empty()) return std::nullopt;
  return icon_;
}

Expected<std::string, std::string> ChromiumSystem::program_path() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path);
  if (n <= 0) return Unexpected(std::string(std::strerror(errno)));
  return windows_folder_text(std::string_view(path, static_cast<std::size_t>(n)));
}

Expected<std::string, std::string> ChromiumSystem::current_directory() {
  char path[PATH_MAX];
  if (!getcwd(path, sizeof path)) return Unexpected(std::string(std::strerror(errno)));
  return windows_folder_text(path);
}

// The folder facts are read by the path group's Windows rules: POSIX folders
// on drive Z: (host/windows_folder_text.hpp).
std::optional<std::string> ChromiumSystem::known_folder(KnownFolder folder) {
  auto folder_text = posix_folder(folder);
  if (!folder_text) return std::nullopt;
  return windows_folder_text(*folder_text);
}

std::optional<std::string> ChromiumSystem::posix_folder(KnownFolder folder) {
  const char* home_env = std::getenv("HOME");
  if (!home_env || !*home_env) return std::nullopt;
  const std::string home = home_env;
  auto xdg = [&](const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : home + fallback;
  };
  switch (folder) {
    case KnownFolder::Audio:
      return home + "/Music";
    case KnownFolder::LocalAppData:
      return xdg("XDG_DATA_HOME", "/.local/share");
    case KnownFolder::RoamingAppData:
      return xdg("XDG_CONFIG_HOME", "/.config");
    case KnownFolder::Documents:
      return home + "/Documents";
    case KnownFolder::Downloads:
      return home + "/Downloads";
    case KnownFolder::Pictures:
      return home + "/Pictures";
    case KnownFolder::Public:
      return home + "/Public";
    case KnownFolder::Videos:
      return home + "/Videos";
    case KnownFolder::Desktop:
      return home + "/Desktop";
    case KnownFolder::Profile:
      return home;
    case KnownFolder::Templates:
      return home + "/Templates";
  }
  return std::nullopt;
}

std::string ChromiumSystem::temp_directory() {
  // With a trailing separator, as the Windows program's system gives it.
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = tmp && *tmp ? tmp : "/tmp";
  if (folder.back() != '/') folder.push_back('/');
  return windows_folder_text(folder);
}

// ---------------------------------------------------------------- menus

namespace {

// Menus are out of the protocol's reach: the model is kept, nothing is drawn.
class ChromiumMenu final : public NativeMenu {
 public:
  explicit ChromiumMenu(const MenuSpec& menu) : spec_(menu) {}
  void update(const MenuSpec& menu) override { spec_ = menu; }

 private:
  MenuSpec spec_;
};

}  // namespace

// ---------------------------------------------------------------- host

ChromiumHost::ChromiumHost(std::vector<std::string> args, RgbaImage program_icon,
                           std::string profile_folder)
    : system_(std::move(args), std::move(program_icon)),
      profile_folder_(std::move(profile_folder)) {
  // A terminated program still closes its browser (and so its profile).
  loop_.quit_on_termination_signals();
  // A browser that has gone shows as a failed write, not as SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
}

ChromiumHost::~ChromiumHost() {
  if (browser_) browser_->stop();
  if (profile_lock_) loop_.watch(profile_lock_->listen_fd(), nullptr);
}

void ChromiumHost::hold_profile(std::unique_ptr<posix::InstanceLock> lock) {
  if (profile_lock_) loop_.watch(profile_lock_->listen_fd(), nullptr);
  profile_lock_ = std::move(lock);
  if (profile_lock_ && profile_lock_->listen_fd() >= 0) {
    loop_.watch(profile_lock_->listen_fd(), [this] { present_request(); });
  }
}

void ChromiumHost::present_request() {
  if (!profile_lock_ || !profile_lock_->take_request()) return;
  // The first of the host's windows still open: the main window.
  for (const auto& id : own_targets_) {
    if (auto it = windows_.find(id); it != windows_.end()) {
      it->second->present();
      return;
    }
  }
}

Expected<void, std::string> ChromiumHost::start_window_system() {
  if (browser_) return {};
  remove_stale_browser_lock(profile_folder_);
  if (auto settings = apply_profile_settings(profile_folder_); !settings) {
    return Unexpected(std::move(settings).error());
  }
  // An empty document of its own: --app with about:blank would open an
  // ordinary browser window (tabs and address bar) instead of an app window.
  auto browser = ChromiumProcess::start(loop_, profile_folder_, "data:text/html,", extra_switches_);
  if (!browser) return Unexpected(std::move(browser).error());
  browser_ = std::move(*browser);
  auto& pipe = browser_->pipe();
  pipe.listen(
      {}, [this](const std::string& method, const Json& params) { browser_event(method, params); });
  pipe.on_closed([this] { browser_gone(); });
  if (auto done = pipe.call("Target.setDiscoverTargets", {{"discover", true}}); !done) {
    return Unexpected("Target.setDiscoverTargets: " + done.error());
  }
  // Every new page is attached to the host before it runs or loads anything
  // (page_attached decides what becomes of it). Pages that exist already are
  // attached too, and let go at once.
  auto attach = pipe.call("Target.setAutoAttach", {{"autoAttach", true},
                                                   {"waitForDebuggerOnStart", true},
                                                   {"flatten", true},
                                                   {"filter", Json::array({{{"type", "page"}}})}});
  if (!attach) return Unexpected("Target.setAutoAttach: " + attach.error());
  // The first window's page: the one the browser opened itself.
  auto targets = pipe.call("Target.getTargets");
  if (!targets) return Unexpected("Target.getTargets: " + targets.error());
  for (const auto& info : targets->value("targetInfos", Json::array())) {
    if (info.value("type", std::string()) == "page") {
      first_target_ = info.value("targetId", std::string());
      own_targets_.push_back(*first_target_);
      break;
    }
  }
  return {};
}

int ChromiumHost::run(std::function<void()> on_ready) {
  loop_.post([on_ready = std::move(on_ready)] {
    if (on_ready) on_ready();
  });
  int code = loop_.run();
  // The browser ends with the loop, and then the profile is let go (its
  // socket removed): the process ends next.
  if (browser_) browser_->stop();
  browser_.reset();
  hold_profile(nullptr);
  return code;
}

namespace {

bool is_devtools_page(const Json& info) {
  return info.value("url", std::string()).starts_with("devtools://");
}

}  // namespace

void ChromiumHost::browser_event(const std::string& method, const Json& params) {
  if (method == "Target.targetCreated" || method == "Target.targetInfoChanged") {
    const Json& info = params.value("targetInfo", Json::object());
    if (is_devtools_page(info)) {
      devtools_target(info);
      return;
    }
  }
  if (method == "Target.attachedToTarget") {
    page_attached(params);
  } else if (method == "Target.detachedFromTarget") {
    const std::string session = params.value("sessionId", std::string());
    own_sessions_.erase(session);
    if (blocked_sessions_.erase(session)) pipe().forget(session);
  } else if (method == "Target.targetDestroyed") {
    const std::string id = params.value("targetId", std::string());
    if (auto tools = std::find(devtools_targets_.begin(), devtools_targets_.end(), id);
        tools != devtools_targets_.end()) {
      devtools_targets_.erase(tools);
      if (devtools_targets_.empty()) tell_developer_tools_shown();
      return;
    }
    auto it = windows_.find(params.value("targetId", std::string()));
    if (it != windows_.end()) it->second->target_gone();
  } else if (method == "Target.targetCrashed") {
    auto it = windows_.find(params.value("targetId", std::string()));
    if (it != windows_.end()) it->second->crashed();
  }
}

void ChromiumHost::page_attached(const Json& params) {
  const Json& info = params.value("targetInfo", Json::object());
  const std::string id = info.value("targetId", std::string());
  const std::string session = params.value("sessionId", std::string());
  // A window's own session is reported too.
  if (session.empty() || own_sessions_.count(session)) return;
  auto& pipe = this->pipe();
  const bool own = std::find(own_targets_.begin(), own_targets_.end(), id) != own_targets_.end();
  const bool asked_for = own || info.value("type", std::string()) != "page" ||
                         is_devtools_page(info) ||
                         (info.value("openerId", std::string()).empty() && windows_.empty());
  if (asked_for) {
    // Windows attach sessions of their own: this one only held the page.
    if (params.value("waitingForDebugger", false)) {
      pipe.send("Runtime.runIfWaitingForDebugger", Json::object(), session);
    }
    pipe.send("Target.detachFromTarget", {{"sessionId", session}});
    return;
  }
  // New windows open nothing: a page that a page opened (window.open, a
  // link or form aimed at a new browsing context) is closed, and every
  // request it makes fails before it is sent. It has to run on for that: the
  // page that opened it shares its process and waits with it. It is closed
  // once its first request has failed or its document has loaded without
  // one, not sooner: a page closed while the browser hands its request to
  // the host would send it after all.
  blocked_sessions_.insert(session);
  auto closed = std::make_shared<bool>(false);
  auto close = [this, id, closed] {
    if (std::exchange(*closed, true) || !running()) return;
    this->pipe().send("Target.closeTarget", {{"targetId", id}});
  };
  pipe.listen(session, [this, session, close](const std::string& method, const Json& event) {
    if (!running()) return;
    if (method == "Fetch.requestPaused") {
      this->pipe().send("Fetch.failRequest",
                        {{"requestId", event.value("requestId", std::string())},
                         {"errorReason", "BlockedByClient"}},
                        session);
      close();
    } else if (method == "Page.frameStoppedLoading" || method == "Page.loadEventFired") {
      close();
    }
  });
  pipe.send("Fetch.enable", {{"patterns", Json::array({{{"urlPattern", "*"}}})}}, session);
  pipe.send("Page.enable", Json::object(), session);
  pipe.send("Runtime.runIfWaitingForDebugger", Json::object(), session);
}

void ChromiumHost::devtools_target(const Json& info) {
  const std::string id = info.value("targetId", std::string());
  if (id.empty() || std::find(devtools_targets_.begin(), devtools_targets_.end(), id) !=
                        devtools_targets_.end()) {
    return;
  }
  devtools_targets_.push_back(id);
  if (devtools_targets_.size() == 1) tell_developer_tools_shown();
}

void ChromiumHost::tell_developer_tools_shown() {
  for (auto& [id, window] : windows_) {
    if (window->webview()) window->webview()->developer_tools_shown(developer_tools_shown());
  }
}

void ChromiumHost::close_developer_tools() {
  if (!running()) return;
  for (const auto& id : devtools_targets_) pipe().send("Target.closeTarget", {{"targetId", id}});
}

void ChromiumHost::browser_gone() {
  // Every window went with the browser.
  auto windows = windows_;
  for (auto& [id, window] : windows) {
    if (windows_.count(id)) window->target_gone();
  }
}

void ChromiumHost::forget(ChromiumWindow* window) {
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if (it->second == window) {
      windows_.erase(it);
      return;
    }
  }
}

Expected<std::unique_ptr<NativeWindow>, std::string> ChromiumHost::create_window(
    const WindowOptions& options, WindowEvents& events) {
  if (!running()) return Unexpected(std::string("the browser is not running"));
  std::string target;
  if (first_target_) {
    target = *std::exchange(first_target_, std::nullopt);
  } else {
    // Any later window is a browser window of its own (with the browser's
    // controls: only the first window is an app window).
    auto created =
        pipe().call("Target.createTarget", {{"url", "about:blank"}, {"newWindow", true}});
    if (!created) return Unexpected("Target.createTarget: " + created.error());
    target = created->value("targetId", std::string());
    own_targets_.push_back(target);
  }
  auto attached = pipe().call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}});
  if (!attached) return Unexpected("Target.attachToTarget: " + attached.error());
  std::string session = attached->value("sessionId", std::string());
  own_sessions_.insert(session);
  // A page the host made waits, as every new page does (page_attached),
  // until it is told to run: before anything asks it for an answer.
  pipe().send("Runtime.runIfWaitingForDebugger", Json::object(), session);
  auto found = pipe().call("Browser.getWindowForTarget", {{"targetId", target}});
  if (!found) return Unexpected("Browser.getWindowForTarget: " + found.error());
  auto window = std::make_unique<ChromiumWindow>(*this, events, target, session,
                                                 found->value("windowId", 0), options);
  windows_[target] = window.get();
  window->apply(options);
  return std::unique_ptr<NativeWindow>(std::move(window));
}

Expected<std::unique_ptr<NativeMenu>, std::string> ChromiumHost::create_menu(const MenuSpec& menu,
                                                                             MenuEvents&) {
  return std::unique_ptr<NativeMenu>(std::make_unique<ChromiumMenu>(menu));
}

std::optional<Monitor> ChromiumHost::screen_of(const std::string& session) {
  if (!running()) return std::nullopt;
  auto result =
      pipe().call("Runtime.evaluate",
                  {{"expression",
                    "[screen.width, screen.height, screen.availLeft || 0, screen.availTop || 0,"
                    " screen.availWidth, screen.availHeight, devicePixelRatio]"},
                   {"returnByValue", true}},
                  session);
  if (!result) return std::nullopt;
  const Json& v = result->value("result", Json::object()).value("value", Json());
  if (!v.is_array() || v.size() != 7) return std::nullopt;
  for (const auto& n : v) {
    if (!n.is_number()) return std::nullopt;
  }
  double scale = v[6].get<double>() > 0 ? v[6].get<double>() : 1.0;
  auto px = [&](const Json& n) {
    return static_cast<std::uint32_t>(std::max(0.0, n.get<double>() * scale));
  };
  Monitor monitor;
  monitor.size = {px(v[0]), px(v[1])};
  monitor.work_area_position = {static_cast<std::int32_t>(v[2].get<double>() * scale),
                                static_cast<std::int32_t>(v[3].get<double>() * scale)};
  monitor.work_area_size = {px(v[4]), px(v[5])};
  monitor.scale_factor = scale;
  return monitor;
}

std::vector<Monitor> ChromiumHost::monitors() {
  if (auto primary = primary_monitor()) return {*primary};
  return {};
}

std::optional<Monitor> ChromiumHost::primary_monitor() {
  // The browser shows its pages one screen: the first window's.
  if (windows_.empty() || !running()) return std::nullopt;
  return screen_of(windows_.begin()->second->session());
}

}  // namespace quenora::host::chromium
