#include "platform/gtk/gtk_host.hpp"

#include <gtk/gtk.h>

#include <string>
#include <utility>
#include <vector>

#include "host/windows_folder_text.hpp"
#include "platform/gtk/gtk_main_queue.hpp"
#include "platform/gtk/gtk_menu.hpp"
#include "platform/gtk/gtk_monitors.hpp"
#include "platform/gtk/gtk_system.hpp"
#include "platform/gtk/gtk_window.hpp"
#include "platform/posix/posix_thread.hpp"

namespace quenora::host::gtk {
namespace {

// System facts read from the running program and the user's session. The
// four folder facts are Windows path text on drive Z:, as the path group
// reads them (host/windows_folder_text.hpp).
class GtkSystem final : public SystemFacts {
 public:
  GtkSystem(std::vector<std::string> args, RgbaImage icon)
      : args_(std::move(args)), icon_(std::move(icon)) {}

  void random_bytes(std::span<std::uint8_t> out) override { fill_random(out); }
  std::optional<RgbaImage> program_icon(std::uint32_t width, std::uint32_t height) override {
    return scaled_icon(icon_, width, height);
  }
  std::pair<int, int> standard_icon_size() override { return {32, 32}; }
  Expected<std::string, std::string> program_path() override {
    auto path = read_program_path();
    if (!path) return path;
    return windows_folder_text(*path);
  }
  Expected<std::string, std::string> current_directory() override {
    auto path = read_current_directory();
    if (!path) return path;
    return windows_folder_text(*path);
  }
  std::optional<std::string> known_folder(KnownFolder folder) override {
    auto path = user_folder(folder);
    if (!path) return std::nullopt;
    return windows_folder_text(*path);
  }
  std::string temp_directory() override { return windows_folder_text(temp_folder()); }
  std::vector<std::string> arguments() override { return args_; }

 private:
  std::vector<std::string> args_;
  RgbaImage icon_;
};

class GtkHost final : public Host {
 public:
  GtkHost(std::vector<std::string> args, RgbaImage icon)
      : system_(std::move(args), std::move(icon)) {}

  ~GtkHost() override {
    if (loop_) g_main_loop_unref(loop_);
  }

  int run(std::function<void()> on_ready) override {
    if (!exit_requested_) {
      if (!loop_) loop_ = g_main_loop_new(nullptr, FALSE);
      resume_main_jobs();
      // The first job of the loop: everything queued before `run` goes first.
      post_to_main([this, on_ready = std::move(on_ready)] {
        if (!exit_requested_ && on_ready) on_ready();
      });
      g_main_loop_run(loop_);
    }
    // An `exit` before the loop ends it at once. The host may run again.
    exit_requested_ = false;
    return std::exchange(exit_code_, 0);
  }

  void post(std::function<void()> job) override { post_to_main(std::move(job)); }

  void exit(int code) override {
    // Called from a job on the main thread: the job returns, then the loop
    // ends without running further queued jobs.
    exit_code_ = code;
    exit_requested_ = true;
    pause_main_jobs();
    if (loop_) g_main_loop_quit(loop_);
  }

  bool is_main_thread() const override { return gtk::is_main_thread(); }

  bool run_on_own_thread(const char* name, std::size_t stack_size,
                         const std::function<void()>& job) override {
    return posix::run_on_own_thread(name, stack_size, job);
  }

  Expected<std::unique_ptr<NativeWindow>, std::string> create_window(
      const WindowOptions& options, WindowEvents& events) override {
    return GtkNativeWindow::create(options, events);
  }

  Expected<std::unique_ptr<NativeMenu>, std::string> create_menu(const MenuSpec& menu,
                                                                 MenuEvents& events) override {
    return std::unique_ptr<NativeMenu>(std::make_unique<GtkNativeMenu>(menu, events));
  }

  std::vector<Monitor> monitors() override { return list_monitors(); }
  std::optional<Monitor> primary_monitor() override { return find_primary_monitor(); }
  std::optional<CursorPosition> cursor_position() override { return pointer_position(); }
  SystemFacts& system() override { return system_; }

 private:
  GtkSystem system_;
  GMainLoop* loop_ = nullptr;
  bool exit_requested_ = false;
  int exit_code_ = 0;
};

}  // namespace

std::unique_ptr<Host> make_gtk_host(int argc, char** argv, RgbaImage program_icon) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  mark_main_thread();
  // GTK reads and removes its own options (--display, ...) from argv; the
  // command line reported to pages is the one the program was given.
  if (!gtk_init_check(&argc, &argv)) return nullptr;
  return std::make_unique<GtkHost>(std::move(args), std::move(program_icon));
}

}  // namespace quenora::host::gtk
