#include "platform/chromium/chromium_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace quenora::host::chromium {
namespace {

bool wait_for_exit(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno == ECHILD)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

std::string ChromiumProcess::executable() {
  if (const char* chosen = std::getenv("QUENORA_CHROMIUM"); chosen && *chosen) return chosen;
  // The browser itself, not Debian's launcher script (which adds switches
  // of its own from /etc/chromium.d).
  if (access("/usr/lib/chromium/chromium", X_OK) == 0) return "/usr/lib/chromium/chromium";
  return "/usr/bin/chromium";
}

std::vector<std::string> ChromiumProcess::arguments(const std::string& profile, bool headless,
                                                    bool as_root, const std::string& first_url) {
  std::vector<std::string> args = {
      executable(),
      "--remote-debugging-pipe=cbor",
      "--user-data-dir=" + profile,
      "--no-first-run",
      "--no-default-browser-check",
      // Nothing of its own goes to the network: no background fetches,
      // component or safe-browsing updates, sync, metrics, translation.
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--disable-domain-reliability",
      "--disable-client-side-phishing-detection",
      "--disable-default-apps",
      "--disable-extensions",
      "--disable-breakpad",
      "--disable-quic",
      "--no-pings",
      "--metrics-recording-only",
      "--password-store=basic",
      "--disable-gpu",
      "--disable-dev-shm-usage",
      // Frames stay in the page's process, so the page's session sees (and
      // intercepts the requests of) every frame, as one web view does.
      "--disable-site-isolation-trials",
      "--disable-features=IsolateOrigins,site-per-process,Translate,MediaRouter,"
      "OptimizationHints,InterestFeedContentSuggestions,AutofillServerCommunication",
      // A page in a window the user does not look at keeps running.
      "--disable-background-timer-throttling",
      "--disable-renderer-backgrounding",
      "--disable-backgrounding-occluded-windows",
      // Zoom is off: no pinch zoom (the keys and Ctrl+wheel are the page
      // script's, chromium_webview.hpp).
      "--disable-pinch",
  };
  // Chromium's sandbox refuses to run as root; only then is it turned off.
  // Its warning bar about that switch would take room from the page.
  if (as_root) {
    args.push_back("--no-sandbox");
    args.push_back("--test-type");
  }
  if (headless) {
    args.push_back("--headless");
    args.push_back(first_url);
  } else {
    // A window without the browser's own controls.
    args.push_back("--app=" + first_url);
  }
  return args;
}

Expected<std::unique_ptr<ChromiumProcess>, std::string> ChromiumProcess::start(
    MainLoop& loop, const std::string& profile, const std::string& first_url,
    const std::vector<std::string>& extra) {
  std::unique_ptr<ChromiumProcess> self(new ChromiumProcess);
  const char* display = std::getenv("DISPLAY");
  self->headless_ = !(display && *display);
  self->profile_ = profile;

  int commands[2];  // host writes [1], browser reads fd 3
  int answers[2];   // browser writes fd 4, host reads [0]
  if (pipe2(commands, O_CLOEXEC) != 0 || pipe2(answers, O_CLOEXEC) != 0) {
    return Unexpected("cannot create the DevTools pipe: " + std::string(std::strerror(errno)));
  }

  auto args = arguments(self->profile_, self->headless_, geteuid() == 0, first_url);
  // Before the first URL, which ends the switches.
  args.insert(args.end() - 1, extra.begin(), extra.end());
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The browser's own folder for crash reports (made even when none is
  // written) lies below its configuration folder, ~/.config/chromium, unless
  // CHROME_CONFIG_HOME names another: the profile keeps it.
  std::string config_home = "CHROME_CONFIG_HOME=" + profile;
  std::vector<char*> envp;
  for (char** entry = environ; *entry; ++entry) {
    if (std::strncmp(*entry, "CHROME_CONFIG_HOME=", 19) != 0) envp.push_back(*entry);
  }
  envp.push_back(config_home.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, commands[0], 3);
  posix_spawn_file_actions_adddup2(&actions, answers[1], 4);
  // The browser's own chatter (D-Bus, GPU) goes nowhere unless asked for.
  const char* chatter = std::getenv("QUENORA_CHROMIUM_LOG");
  if (!(chatter && *chatter == '1')) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Signals the host ignores or blocks are the browser's to decide.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  // A process group of its own: stopping the browser stops its helpers too.
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  int failed = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(commands[0]);
  ::close(answers[1]);
  if (failed != 0) {
    ::close(commands[1]);
    ::close(answers[0]);
    return Unexpected("cannot start " + args[0] + ": " + std::strerror(failed));
  }
  self->pid_ = pid;
  self->pipe_ = std::make_unique<DevToolsPipe>(loop, commands[1], answers[0]);
  // The protocol answers once the browser is up.
  auto version =
      self->pipe_->call("Browser.getVersion", Json::object(), {}, std::chrono::seconds(30));
  if (!version) {
    self->stop();
    return Unexpected("the browser did not start: " + version.error());
  }
  return self;
}

void ChromiumProcess::stop() {
  if (pid_ > 0) {
    if (pipe_ && pipe_->is_open()) pipe_->send("Browser.close");
    if (pipe_) pipe_->close_commands();
    // A little while to close by itself; whoever ends the program (the user
    // closing it, a test harness) should not have to wait longer.
    if (!wait_for_exit(pid_, std::chrono::seconds(2))) {
      kill(-pid_, SIGKILL);
      wait_for_exit(pid_, std::chrono::seconds(5));
    }
    // Helpers that outlive the browser for a moment would still write into
    // the profile after the host has let go of it: the browser's group ends
    // with it.
    kill(-pid_, SIGKILL);
    pid_ = -1;
  }
  pipe_.reset();
}

ChromiumProcess::~ChromiumProcess() { stop(); }

}  // namespace quenora::host::chromium
