#include "shell/shell.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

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

  // Nobody runs the loop any more: the worker's job waits in the queue and
  // the worker waits for it, until told the loop has ended.
  harness.app->pool().wait_idle();
  harness.host.run_until_idle();
  const std::size_t queued = harness.host.queued_jobs();
  bool late_job_ran = false;
  auto abandoned = std::async(std::launch::async,
                              [&] { return shell.run_on_main([&] { late_job_ran = true; }); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (harness.host.queued_jobs() == queued && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  EXPECT_EQ(harness.host.queued_jobs(), queued + 1);
  EXPECT_EQ(abandoned.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  shell.stop();
  EXPECT_FALSE(abandoned.get());
  // The abandoned job never runs, though the loop runs again.
  harness.host.run_until_idle();
  EXPECT_EQ(harness.host.queued_jobs(), 0u);
  EXPECT_FALSE(late_job_ran);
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
