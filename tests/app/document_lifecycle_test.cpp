// What a document holds ends with it, and no other origin can reach it: the
// whole shell on the headless host, driven as a page and a user would.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/shell_harness.hpp"
#include "json_text_literal.hpp"

namespace quenora::app {
namespace {

using testing::ShellHarness;

constexpr const char* kListenClose =
    R"({"event":"kavra://close-requested","target":{"kind":"Window","label":"main"},"handler":2})";

std::string fetch_body(ShellHarness& shell, std::uint32_t id, const std::string& origin) {
  HttpRequest request = shell.ipc_request("plugin:__KAVRA_CHANNEL__|fetch", "{}");
  request.headers.set("Kavra-Channel-Id", std::to_string(id));
  request.headers.set("Origin", origin);
  auto response = shell.send("ipc", std::move(request));
  return response ? response->body : "<no answer>";
}

TEST(DocumentLifecycle, ANewDocumentDropsListenersParkedDataAndTheCloseHandshake) {
  ShellHarness shell;
  auto listened = shell.invoke("plugin:event|listen", kListenClose);
  ASSERT_TRUE(listened);
  ASSERT_EQ(*listened->headers.find("Kavra-Response"), "ok") << listened->body;
  shell.wait_for_scripts();
  ASSERT_EQ(shell.app->events().page_listener_ids("main", "kavra://close-requested"),
            std::vector<std::uint32_t>{static_cast<std::uint32_t>(std::stoul(listened->body))});
  const auto before = shell.app->shell().webviews().at(0);
  const std::uint32_t parked = shell.app->data_queue().park(before, testing::jt("{}"));

  // A reload (or any top-level navigation) starts a new document.
  shell.webview().reload();
  shell.host.run_until_idle();
  const auto after = shell.app->shell().webviews().at(0);
  EXPECT_NE(after.document, before.document);
  EXPECT_FALSE(shell.app->shell().is_current(before));
  EXPECT_TRUE(shell.app->events().page_listener_ids("main", "kavra://close-requested").empty());
  EXPECT_EQ(fetch_body(shell, parked, shell.page_origin), "\"data not found\"");

  // The page that held the window open is gone: the close button closes it.
  shell.window().user_close();
  shell.host.run_until_idle();
  EXPECT_TRUE(shell.host.exit_requested());
  EXPECT_EQ(shell.host.exit_code(), 0);
}

TEST(DocumentLifecycle, LateRepliesForAnEndedDocumentAreDropped) {
  ShellHarness shell;
  const auto before = shell.app->shell().webviews().at(0);
  shell.webview().request_navigation(shell.page_origin + "/next.html");
  shell.host.run_until_idle();
  shell.webview().take_evaluated();
  shell.app->shell().evaluate_script(before, "late()");
  // A script for the new document, sent after: once it has run, the late
  // one would have too.
  const auto after = shell.app->shell().webviews().at(0);
  ASSERT_NE(after.document, before.document);
  shell.app->shell().evaluate_script(after, "current()");
  EXPECT_EQ(shell.wait_for_scripts(), std::vector<std::string>{"current()"});
}

TEST(DocumentLifecycle, ParkedDataIsFetchedOnlyByTheOriginOfTheDocument) {
  ShellHarness shell;
  const auto ref = shell.app->shell().webviews().at(0);
  const std::uint32_t a = shell.app->data_queue().park(ref, testing::jt(R"({"secret":1})"));
  // A frame of another origin inside the main page, asking with the right id.
  EXPECT_EQ(fetch_body(shell, a, "http://127.0.0.2:9"), "\"data not found\"");
  // The page itself still gets it, once.
  EXPECT_EQ(fetch_body(shell, a, shell.page_origin), R"({"secret":1})");
  EXPECT_EQ(fetch_body(shell, a, shell.page_origin), "\"data not found\"");
}

TEST(DocumentLifecycle, AFrameOfTheAppInsideAForeignPageIsRefused) {
  ShellHarness shell;
  // The top-level document is now a foreign page; a frame inside it comes
  // from the application's own origin.
  shell.webview().request_navigation("https://elsewhere.example/page.html");
  shell.host.run_until_idle();
  auto refused = shell.invoke("plugin:event|listen", kListenClose);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->body, R"("Command plugin:event|listen not allowed by ACL")");
}

TEST(DocumentLifecycle, ACrashedPageIsReloadedUntilItKeepsFailing) {
  ShellHarness shell;
  ::testing::internal::CaptureStderr();
  shell.webview().crash();
  shell.webview().crash();
  EXPECT_EQ(shell.webview().reloads(), 2);
  shell.webview().crash();  // the third time in a short while: left as it is
  EXPECT_EQ(shell.webview().reloads(), 2);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("the web process crashed"), std::string::npos) << err;
  EXPECT_NE(err.find("not reloaded again"), std::string::npos) << err;
  // The window can still be closed.
  shell.window().user_close();
  shell.host.run_until_idle();
  EXPECT_TRUE(shell.host.exit_requested());
}

// A call with a wrong key is never answered, however often it comes: the
// page cannot tell it from a lost call. The log says so without ever naming
// the key, in a few lines however many calls come.
TEST(DocumentLifecycle, WrongKeyCallsGetNoReplyAndALimitedNumberOfLines) {
  ShellHarness shell;
  auto answers = std::make_shared<std::atomic<int>>(0);
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 100; ++i) {
    HttpRequest request = shell.ipc_request("plugin:app|version", "{}");
    request.headers.set("Kavra-Invoke-Key", "wrong-key-wrong-key!");
    shell.webview().send_scheme_request("ipc", std::move(request),
                                        [answers](HttpResponse) { ++*answers; });
  }
  // The same call with the right key, sent after them: once its answer is in
  // and every worker is idle, any answer to the others would have come.
  auto sentinel = shell.invoke("plugin:app|version");
  shell.app->pool().wait_idle();
  shell.host.run_until_idle();
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(sentinel);
  EXPECT_EQ(*sentinel->headers.find("Kavra-Response"), "ok");
  EXPECT_EQ(answers->load(), 0);
  EXPECT_NE(err.find("wrong invoke key"), std::string::npos) << err;
  EXPECT_EQ(err.find(shell.key()), std::string::npos) << err;
  std::size_t lines = 0;
  for (char c : err) lines += c == '\n';
  EXPECT_EQ(lines, 5u) << err;  // three lines, then at 10 and at 100
  EXPECT_NE(err.find("discarded 100 calls"), std::string::npos) << err;
}

TEST(DocumentLifecycle, TooLargeBodiesAreRefusedWith413) {
  ShellHarness shell;
  HttpRequest request = shell.ipc_request("plugin:app|version", "");
  request.headers.set("Content-Type", "application/octet-stream");
  request.body.assign(kMaxRequestBody + 1, '\0');
  auto response = shell.send("ipc", std::move(request));
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 413);
  EXPECT_EQ(response->body, kBodyTooLargeText);
}

}  // namespace
}  // namespace quenora::app
