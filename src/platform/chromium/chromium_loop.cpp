/*
 * Runs one thread's event loop over poll(), with a self-pipe that turns posted jobs and
 * termination signals into readable input. post() queues a job under the mutex and writes a byte;
 * run() empties the queue, waits, then calls the handlers of the descriptors that became ready. A
 * signal handler only stores the signal's number and writes to the same pipe, and run() turns that
 * number into an exit code.
 */
#include "platform/chromium/chromium_loop.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace quenora::host::chromium {
namespace {

std::atomic<int> g_signal{0};
std::atomic<int> g_signal_wake{-1};

void on_termination_signal(int number) {
  g_signal.store(number);
  const char byte = 2;
  // Only an atomic load and write() happen here, because a signal handler may interrupt code that
  // holds a lock or is allocating.
  int fd = g_signal_wake.load();
  if (fd >= 0) [[maybe_unused]]
    auto n = write(fd, &byte, 1);
}

}  // namespace

MainLoop::MainLoop() : main_(std::this_thread::get_id()) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::perror("quenora: pipe");
    std::abort();
  }
  wake_read_ = fds[0];
  wake_write_ = fds[1];
}

MainLoop::~MainLoop() {
  // Another loop may have registered its own pipe since; only this loop's descriptor is withdrawn.
  if (g_signal_wake.load() == wake_write_) g_signal_wake.store(-1);
  close(wake_read_);
  close(wake_write_);
}

void MainLoop::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  // A full wake-up pipe already wakes the loop: a failed write loses nothing.
  const char byte = 1;
  [[maybe_unused]] auto n = write(wake_write_, &byte, 1);
}

void MainLoop::quit_on_termination_signals() {
  g_signal_wake.store(wake_write_);
  struct sigaction action {};
  action.sa_handler = on_termination_signal;
  sigemptyset(&action.sa_mask);
  // Once: a second signal ends the process at once, loop or no loop.
  action.sa_flags = SA_RESETHAND;
  for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
}

void MainLoop::watch(int fd, std::function<void()> on_readable) {
  if (fd < 0) return;
  if (on_readable) {
    watched_[fd] = std::move(on_readable);
  } else {
    watched_.erase(fd);
  }
}

bool MainLoop::run_one_job() {
  std::function<void()> job;
  {
    std::lock_guard lock(mutex_);
    if (jobs_.empty()) return false;
    job = std::move(jobs_.front());
    jobs_.pop_front();
  }
  // The lock is already released, so the job can call post() without deadlocking on the mutex.
  job();
  return true;
}

int MainLoop::run() {
  quit_ = false;
  while (!quit_) {
    // Every job queued so far runs before the loop waits again.
    std::size_t queued;
    {
      std::lock_guard lock(mutex_);
      queued = jobs_.size();
    }
    for (std::size_t i = 0; i < queued && !quit_; ++i) run_one_job();
    if (quit_) break;
    {
      std::lock_guard lock(mutex_);
      if (!jobs_.empty()) continue;
    }
    // Slot 0 is the wake-up pipe, so the handler pass below starts at 1. The list is rebuilt each
    // time because jobs and handlers can change watched_.
    std::vector<pollfd> fds = {{wake_read_, POLLIN, 0}};
    for (const auto& [fd, handler] : watched_) fds.push_back({fd, POLLIN, 0});
    int n = poll(fds.data(), fds.size(), -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::perror("quenora: poll");
      std::abort();
    }
    if (fds[0].revents) {
      char drain[256];
      // The read end is non-blocking: once the pipe is empty, read() fails and the drain ends.
      while (read(wake_read_, drain, sizeof drain) > 0) {
      }
      // SIGTERM is 15, so it ends run() with 143.
      if (int number = g_signal.exchange(0); number != 0) {
        quit(128 + number);
        break;
      }
    }
    for (std::size_t i = 1; i < fds.size() && !quit_; ++i) {
      if (!fds[i].revents) continue;
      auto it = watched_.find(fds[i].fd);
      if (it == watched_.end()) continue;  // stopped by an earlier handler
      auto handler = it->second;           // may stop watching while it runs
      handler();
    }
  }
  quit_ = false;
  return std::exchange(code_, 0);
}

void MainLoop::quit(int code) {
  code_ = code;
  quit_ = true;
}

}  // namespace quenora::host::chromium
