// Starts Debian's Chromium for the host: its DevTools protocol on a pipe
// (fds 3 and 4 of the browser), the profile folder the host gives it, the X
// display when there is one and headless mode otherwise, and the switches
// that keep it off the network.
//
// The browser ends by itself when its end of the pipe closes, which happens
// when the host's process ends however it ends (even killed): it closes its
// windows and its profile as on a normal exit, and what it keeps outside the
// profile while it runs (its instance socket in the temporary folder) goes
// with it. Its crash-report folder is kept inside the profile too.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/chromium/devtools_pipe.hpp"
#include "support/expected.hpp"

namespace quenora::host::chromium {

class ChromiumProcess {
 public:
  // Starts the browser on the profile in `profile` (an existing folder),
  // with `first_url` as its first (app) window. `extra` switches follow the
  // host's own.
  static Expected<std::unique_ptr<ChromiumProcess>, std::string> start(
      MainLoop& loop, const std::string& profile, const std::string& first_url,
      const std::vector<std::string>& extra = {});
  ~ChromiumProcess();

  DevToolsPipe& pipe() { return *pipe_; }
  bool pipe_open() const { return pipe_ && pipe_->is_open(); }
  bool headless() const { return headless_; }
  const std::string& profile() const { return profile_; }
  // Asks the browser to close and waits a little for it to end (then kills
  // it). Safe to call twice.
  void stop();

  // The browser program: $QUENORA_CHROMIUM, else Debian's.
  static std::string executable();
  // The switches the host starts the browser with.
  static std::vector<std::string> arguments(const std::string& profile, bool headless, bool as_root,
                                            const std::string& first_url);

 private:
  ChromiumProcess() = default;

  pid_t pid_ = -1;
  bool headless_ = false;
  std::string profile_;
  std::unique_ptr<DevToolsPipe> pipe_;
};

}  // namespace quenora::host::chromium
