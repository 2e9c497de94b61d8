// The Chromium host's own main loop: this host has no toolkit, so the main
// thread waits in poll() on the descriptors it watches (the DevTools pipe,
// the profile's instance socket) and on a wake-up pipe that other threads
// use to post jobs.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace quenora::host::chromium {

class MainLoop {
 public:
  // The calling thread becomes the main thread.
  MainLoop();
  ~MainLoop();
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  // Queues a job for the main thread. Any thread.
  void post(std::function<void()> job);
  // Calls `on_readable` on the main thread whenever `fd` has data or hung up;
  // a null `on_readable` stops watching `fd`. Main thread.
  void watch(int fd, std::function<void()> on_readable);
  // Runs jobs and watches until `quit`; returns its code. Jobs still queued
  // then stay queued for the next run.
  int run();
  // Ends `run` once the current job returns.
  void quit(int code);
  bool is_main_thread() const { return std::this_thread::get_id() == main_; }
  // SIGTERM, SIGINT and SIGHUP end `run` with 128 + the signal's number, so
  // that whatever the loop's owner cleans up after `run` is cleaned up.
  void quit_on_termination_signals();

 private:
  bool run_one_job();

  std::thread::id main_;
  int wake_read_ = -1;
  int wake_write_ = -1;
  std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
  std::map<int, std::function<void()>> watched_;
  bool quit_ = false;
  int code_ = 0;
};

}  // namespace quenora::host::chromium
