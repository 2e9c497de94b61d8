// A host without a display: windows, web views, menus and monitors live in memory,
// the loop runs queued jobs in order, and tests drive everything a user or a
// page would do (resizing, closing, posting messages, scheme requests). It
// is part of the product's code: tests and benchmarks run the whole shell on
// it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/host.hpp"
#include "platform/headless/headless_menu.hpp"
#include "platform/headless/headless_webview.hpp"
#include "platform/headless/headless_window.hpp"

namespace quenora::host::headless {

class HeadlessHost final : public Host, public SystemFacts {
 public:
  HeadlessHost();
  ~HeadlessHost() override;

  // ---- Host ----
  int run(std::function<void()> on_ready) override;
  void post(std::function<void()> job) override;
  void exit(int code) override;
  bool is_main_thread() const override;
  bool run_on_own_thread(const char* name, std::size_t stack_size,
                         const std::function<void()>& job) override;
  Expected<std::unique_ptr<NativeWindow>, std::string> create_window(const WindowOptions& options,
                                                                     WindowEvents& events) override;
  Expected<std::unique_ptr<NativeMenu>, std::string> create_menu(const MenuSpec& menu,
                                                                 MenuEvents& events) override;
  std::vector<Monitor> monitors() override { return monitors_; }
  std::optional<Monitor> primary_monitor() override;
  std::optional<CursorPosition> cursor_position() override { return cursor_; }
  SystemFacts& system() override { return *this; }

  // ---- SystemFacts ----
  void random_bytes(std::span<std::uint8_t> out) override;
  std::optional<RgbaImage> program_icon(std::uint32_t width, std::uint32_t height) override;
  std::pair<int, int> standard_icon_size() override { return {32, 32}; }
  Expected<std::string, std::string> program_path() override;
  Expected<std::string, std::string> current_directory() override;
  std::optional<std::string> known_folder(KnownFolder folder) override;
  std::string temp_directory() override { return "C:\\Users\\quenora\\AppData\\Local\\Temp\\"; }
  std::vector<std::string> arguments() override { return arguments_; }

  // ---- set-up for tests ----
  void set_monitors(std::vector<Monitor> monitors) { monitors_ = std::move(monitors); }
  void set_cursor(std::optional<CursorPosition> cursor) { cursor_ = cursor; }
  void set_arguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
  // The icon `program_icon` answers with at 32 x 32 (none by default, as a
  // program file without an icon).
  void set_program_icon(std::optional<RgbaImage> icon) { program_icon_ = std::move(icon); }
  void set_current_directory(std::optional<std::string> dir) {
    current_directory_ = std::move(dir);
  }
  void set_random_seed(std::uint64_t seed);
  // Makes the next `create_window` fail with `error`.
  void fail_next_window(std::string error) { window_failure_ = std::move(error); }

  // ---- driving the loop from a test (the calling thread becomes the main thread) ----
  // Runs queued jobs until none is left.
  void run_until_idle();
  // Runs jobs (waiting for posted ones) until `done` holds or `timeout` passes.
  bool run_until(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5));
  bool exit_requested() const;
  // Jobs posted (from any thread) and not yet run.
  std::size_t queued_jobs() const;
  std::optional<int> exit_code() const;

  // Windows by label, while they exist.
  HeadlessWindow* window(const std::string& label) const;
  std::vector<HeadlessWindow*> windows() const;
  // Native menus, while they exist, oldest first.
  const std::vector<HeadlessMenu*>& menus() const { return menus_; }

 private:
  friend class HeadlessWindow;
  friend class HeadlessMenu;
  bool run_one(std::unique_lock<std::mutex>& lock,
               std::optional<std::chrono::steady_clock::time_point> until);
  void claim_main_thread();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::optional<int> exit_code_;
  std::thread::id main_thread_;
  std::vector<Monitor> monitors_;
  std::optional<CursorPosition> cursor_;
  std::vector<std::string> arguments_ = {"C:\\Program Files\\Quenora\\quenora.exe"};
  std::optional<RgbaImage> program_icon_;
  std::optional<std::string> current_directory_ = "C:\\Users\\quenora";
  std::optional<std::string> window_failure_;
  std::mutex random_mutex_;
  std::mt19937_64 random_;
  std::map<std::string, HeadlessWindow*> windows_;
  std::vector<HeadlessMenu*> menus_;
};

}  // namespace quenora::host::headless
