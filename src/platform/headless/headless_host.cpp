/*
 * Runs queued jobs on one thread and answers the shell's questions about monitors, folders and
 * random bytes from values held in memory. Any thread may queue a job or ask for the exit; both
 * take the same mutex and wake the loop, which the caller drives either to its exit code or in
 * bounded steps. The thread that last started driving the loop counts as the main thread. Windows
 * and menus belong to whoever asked for them, while the host keeps raw pointers that they add and
 * remove themselves, so the host must outlive them.
 */
#include "platform/headless/headless_host.hpp"

#if defined(_WIN32)
#include "platform/win32/win32_thread.hpp"
#else
#include "platform/posix/posix_thread.hpp"
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quenora::host::headless {

HeadlessHost::HeadlessHost() : random_(std::random_device{}()) {
  main_thread_ = std::this_thread::get_id();
  monitors_.push_back(Monitor{"Headless-1", {1920, 1080}, {0, 0}, {0, 0}, {1920, 1040}, 1.0});
  // The centre of the 1920 x 1080 monitor above.
  cursor_ = CursorPosition{960, 540};
}

HeadlessHost::~HeadlessHost() {
  // Jobs left when the loop ended may own windows; they go while the host
  // that knows those windows still exists.
  std::deque<std::function<void()>> jobs;
  {
    std::lock_guard lock(mutex_);
    jobs.swap(jobs_);
  }
  // Cleared without the mutex: destroying what a job captured can call back into the host, and the
  // mutex is not recursive.
  jobs.clear();
}

void HeadlessHost::claim_main_thread() {
  std::lock_guard lock(mutex_);
  main_thread_ = std::this_thread::get_id();
}

// Expects the lock held and returns with it held, but runs the job unlocked, so a job may post,
// exit or query the host. Without `until` an empty queue gives false at once; with it, the call
// waits up to that time. False means that no job ran.
bool HeadlessHost::run_one(std::unique_lock<std::mutex>& lock,
                           std::optional<std::chrono::steady_clock::time_point> until) {
  if (jobs_.empty()) {
    if (!until) return false;
    if (!wake_.wait_until(lock, *until, [this] { return !jobs_.empty() || exit_code_; })) {
      return false;
    }
    // The wait also ends when an exit code arrives, and then the queue may still be empty, with no
    // front to take.
    if (jobs_.empty()) return false;
  }
  // Taken off the queue before unlocking, so a job that drives the loop itself does not run again,
  // and `queued_jobs` leaves out the running one.
  auto job = std::move(jobs_.front());
  jobs_.pop_front();
  lock.unlock();
  job();
  lock.lock();
  return true;
}

int HeadlessHost::run(std::function<void()> on_ready) {
  claim_main_thread();
  // Queued behind jobs posted earlier, which therefore run before `on_ready`. If an exit code is
  // already set, none of them runs.
  post(std::move(on_ready));
  std::unique_lock lock(mutex_);
  // Checked between jobs: the job that calls `exit` finishes, and those behind it stay queued.
  while (!exit_code_) {
    if (jobs_.empty()) {
      wake_.wait(lock, [this] { return !jobs_.empty() || exit_code_; });
      continue;
    }
    run_one(lock, std::nullopt);
  }
  return *exit_code_;
}

void HeadlessHost::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_all();
}

std::size_t HeadlessHost::queued_jobs() const {
  std::lock_guard lock(mutex_);
  return jobs_.size();
}

void HeadlessHost::exit(int code) {
  {
    std::lock_guard lock(mutex_);
    // The first code wins: exit(3) followed by exit(0) ends the loop with 3.
    if (!exit_code_) exit_code_ = code;
  }
  wake_.notify_all();
}

bool HeadlessHost::is_main_thread() const {
  std::lock_guard lock(mutex_);
  return std::this_thread::get_id() == main_thread_;
}

bool HeadlessHost::run_on_own_thread(const char* name, std::size_t stack_size,
                                     const std::function<void()>& job) {
  // The headless host runs the unit tests on Linux and under Wine: the
  // thread is the system's own either way.
#if defined(_WIN32)
  return win32::run_on_own_thread(name, stack_size, job);
#else
  return posix::run_on_own_thread(name, stack_size, job);
#endif
}

// Does not look at the exit code, so jobs queued behind an `exit` still run here, unlike in `run`.
// Jobs posted by other jobs run too, so one that keeps posting itself would hold this call
// forever.
void HeadlessHost::run_until_idle() {
  claim_main_thread();
  std::unique_lock lock(mutex_);
  while (run_one(lock, std::nullopt)) {
  }
}

bool HeadlessHost::run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  claim_main_thread();
  auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(mutex_);
  for (;;) {
    // `done` runs unlocked because it may ask the host something that takes the mutex. It is
    // tested before the deadline, so it gets one chance even with a zero timeout.
    lock.unlock();
    bool finished = done();
    lock.lock();
    if (finished) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Waits at most 5 ms at a time, so a condition that another thread changes without posting a
    // job is still noticed. With 12 ms left and no jobs, the waits are about 5, 5 and 2 ms.
    auto slice =
        std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
    run_one(lock, slice);
  }
}

bool HeadlessHost::exit_requested() const {
  std::lock_guard lock(mutex_);
  return exit_code_.has_value();
}

std::optional<int> HeadlessHost::exit_code() const {
  std::lock_guard lock(mutex_);
  return exit_code_;
}

Expected<std::unique_ptr<NativeWindow>, std::string> HeadlessHost::create_window(
    const WindowOptions& options, WindowEvents& events) {
  if (window_failure_) {
    std::string error = std::move(*window_failure_);
    // Moving the string out leaves the optional engaged, so it needs the reset; otherwise later
    // calls would fail too.
    window_failure_.reset();
    return Unexpected(std::move(error));
  }
  return std::unique_ptr<NativeWindow>(std::make_unique<HeadlessWindow>(*this, options, events));
}

Expected<std::unique_ptr<NativeMenu>, std::string> HeadlessHost::create_menu(const MenuSpec& menu,
                                                                             MenuEvents& events) {
  return std::unique_ptr<NativeMenu>(std::make_unique<HeadlessMenu>(*this, menu, events));
}

std::optional<Monitor> HeadlessHost::primary_monitor() {
  if (monitors_.empty()) return std::nullopt;
  return monitors_.front();
}

void HeadlessHost::set_random_seed(std::uint64_t seed) {
  std::lock_guard lock(random_mutex_);
  random_.seed(seed);
}

void HeadlessHost::random_bytes(std::span<std::uint8_t> out) {
  std::lock_guard lock(random_mutex_);
  // Each byte is the top 8 bits of one 64-bit draw, so 16 bytes use 16 draws and the same seed
  // repeats the same sequence.
  for (auto& byte : out) byte = static_cast<std::uint8_t>(random_() >> 56);
}

std::optional<RgbaImage> HeadlessHost::program_icon(std::uint32_t width, std::uint32_t height) {
  // Only an exact size match is answered; the icon is not scaled.
  if (!program_icon_ || width != program_icon_->width || height != program_icon_->height) {
    return std::nullopt;
  }
  return program_icon_;
}

Expected<std::string, std::string> HeadlessHost::program_path() {
  return std::string("C:\\Program Files\\Quenora\\quenora.exe");
}

Expected<std::string, std::string> HeadlessHost::current_directory() {
  if (!current_directory_)
    return Unexpected(std::string("The system cannot find the path specified. (os error 3)"));
  return *current_directory_;
}

std::optional<std::string> HeadlessHost::known_folder(KnownFolder folder) {
  const std::string home = "C:\\Users\\quenora";
  switch (folder) {
    case KnownFolder::Audio:
      return home + "\\Music";
    case KnownFolder::LocalAppData:
      return home + "\\AppData\\Local";
    case KnownFolder::RoamingAppData:
      return home + "\\AppData\\Roaming";
    case KnownFolder::Documents:
      return home + "\\Documents";
    case KnownFolder::Downloads:
      return home + "\\Downloads";
    case KnownFolder::Pictures:
      return home + "\\Pictures";
    case KnownFolder::Public:
      return std::string("C:\\Users\\Public");
    case KnownFolder::Videos:
      return home + "\\Videos";
    case KnownFolder::Desktop:
      return home + "\\Desktop";
    case KnownFolder::Profile:
      return home;
    case KnownFolder::Templates:
      return home + "\\AppData\\Roaming\\Microsoft\\Windows\\Templates";
  }
  return std::nullopt;
}

HeadlessWindow* HeadlessHost::window(const std::string& label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

// Ordered by label, as the map is. The result is a copy, so destroying a window while looping over
// it does not break the iteration.
std::vector<HeadlessWindow*> HeadlessHost::windows() const {
  std::vector<HeadlessWindow*> out;
  for (const auto& [label, window] : windows_) out.push_back(window);
  return out;
}

}  // namespace quenora::host::headless
