#include "shell/shell.hpp"

#include <gtest/gtest.h>

#include <future>

#include "app/shell_harness.hpp"

namespace quenora::shell {
namespace {

TEST(Shell, WorkersReachTheMainThreadAndGiveUpOnceTheLoopHasEnded) {
  testing::ShellHarness harness;
  Shell& shell = harness.app->shell();

  // While the loop runs, a worker's job runs on the main thread.
  auto ran = std::async(std::launch::async, [&] {
    bool on_main = false;
    bool done = shell.run_on_main([&] { on_main = harness.host.is_main_thread(); });
    return done && on_main;
  });
  harness.host.run_until(
      [&] { return ran.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  EXPECT_TRUE(ran.get());

  // Nobody runs the loop any more: the worker stops waiting once told.
  auto abandoned = std::async(std::launch::async, [&] { return shell.run_on_main([] {}); });
  EXPECT_EQ(abandoned.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  shell.stop();
  EXPECT_FALSE(abandoned.get());
  // The abandoned job never runs later.
  harness.host.run_until_idle();
}

TEST(Shell, LabelsAreCheckedBeforeAWindowIsMade) {
  testing::ShellHarness harness;
  Shell& shell = harness.app->shell();
  shell::WindowConfig record = shell::main_window_config();
  auto taken = shell.create_window(record);
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error(), "a window with label `main` already exists");
  record.label = "bad label";
  auto invalid = shell.create_window(record);
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error(),
            "runtime error: Window labels must only include alphanumeric characters, `-`, `/`, "
            "`:` and `_`.");
  record.label = "second";
  ASSERT_TRUE(shell.create_window(record));
  EXPECT_EQ(shell.window_labels(), (std::vector<std::string>{"main", "second"}));
}

}  // namespace
}  // namespace quenora::shell
