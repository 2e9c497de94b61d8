// A call runs at most once per document and success callback id, whichever
// transport brings it: the whole shell on the headless host, with a call sent
// as the page script sends it and sent again as the script resends it after
// its POST failed on the page's side (a reload rejecting pending fetches, a
// reply that does not parse).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/shell_harness.hpp"

namespace quenora::app {
namespace {

using testing::ShellHarness;

enum class Via { Ipc, Message };

const char* name(Via via) { return via == Via::Ipc ? "ipc" : "message"; }

class CallOnce : public ::testing::Test {
 protected:
  // Every run of an emit of `kEvent` evaluates one delivery script in the
  // page: counting them counts the runs.
  static constexpr const char* kEvent = "counted";

  void listen() {
    auto listened = shell.invoke("plugin:event|listen",
                                 R"({"event":"counted","target":{"kind":"Any"},"handler":3})");
    ASSERT_TRUE(listened);
    ASSERT_EQ(*listened->headers.find("Kavra-Response"), "ok") << listened->body;
    shell.wait_for_scripts();  // the listen script
  }

  // The call with these ids over one transport, without waiting for it. An
  // answer over the ipc scheme lands in `answers`.
  void send(Via via, const std::string& cmd, const std::string& payload, std::uint32_t callback,
            std::uint32_t error, const std::string& key = {}) {
    if (via == Via::Ipc) {
      HttpRequest request = shell.ipc_request(cmd, payload);
      request.headers.set("Kavra-Callback", std::to_string(callback));
      request.headers.set("Kavra-Error", std::to_string(error));
      if (!key.empty()) request.headers.set("Kavra-Invoke-Key", key);
      shell.webview().send_scheme_request("ipc", std::move(request),
                                          [answers = answers](HttpResponse response) {
                                            std::lock_guard lock(answers->mutex);
                                            answers->bodies.push_back(response.body);
                                          });
      return;
    }
    // As the page script posts a call once its POSTs have failed.
    Json message = {{"cmd", cmd},
                    {"callback", callback},
                    {"error", error},
                    {"payload", Json::parse(payload)},
                    {"options", {{"customProtocolIpcBlocked", true}}},
                    {"__KAVRA_INVOKE_KEY__", key.empty() ? shell.key() : key}};
    shell.webview().post_message_from(shell.page_origin + "/", message.dump());
  }

  void settle() {
    shell.app->pool().wait_idle();
    shell.host.run_until_idle();
    shell.app->pool().wait_idle();
    shell.host.run_until_idle();
  }

  std::vector<std::string> ipc_answers() {
    std::lock_guard lock(answers->mutex);
    return answers->bodies;
  }

  // Of the scripts evaluated since the last look: deliveries of kEvent, and
  // replies evaluated for `callback`.
  struct Seen {
    std::size_t deliveries = 0;
    std::vector<std::string> replies;
  };
  Seen seen(std::uint32_t callback) {
    Seen out;
    const std::string reply = "window.__KAVRA_INTERNALS__.runCallback(" + std::to_string(callback);
    for (const auto& script : shell.webview().take_evaluated()) {
      if (script.find("event: 'counted'") != std::string::npos) ++out.deliveries;
      if (script.starts_with(reply + ",")) out.replies.push_back(script);
    }
    return out;
  }

  struct Answers {
    std::mutex mutex;
    std::vector<std::string> bodies;
  };
  std::shared_ptr<Answers> answers = std::make_shared<Answers>();
  ShellHarness shell;
};

constexpr const char* kEmit = R"({"event":"counted","payload":1})";

TEST_F(CallOnce, TheSameCallbackIdOnEitherTransportRunsOnceAndTheSecondGetsTheFirstsAnswer) {
  listen();
  struct Case {
    Via first, second;
    bool answered_before_second;  // or sent while the first still runs
  };
  std::uint32_t ids = 1000;
  for (const Case& c : {Case{Via::Ipc, Via::Message, false}, Case{Via::Ipc, Via::Message, true},
                        Case{Via::Message, Via::Ipc, false}, Case{Via::Message, Via::Ipc, true},
                        Case{Via::Ipc, Via::Ipc, true}, Case{Via::Message, Via::Message, true}}) {
    SCOPED_TRACE(std::string(name(c.first)) + " then " + name(c.second) +
                 (c.answered_before_second ? ", after the answer" : ", at once"));
    const std::uint32_t callback = ids++, error = ids++;
    answers->bodies.clear();
    send(c.first, "plugin:event|emit", kEmit, callback, error);
    if (c.answered_before_second) settle();
    send(c.second, "plugin:event|emit", kEmit, callback, error);
    settle();

    const Seen got = seen(callback);
    EXPECT_EQ(got.deliveries, 1u) << "runs of the call";
    const std::size_t over_ipc = (c.first == Via::Ipc) + (c.second == Via::Ipc);
    EXPECT_EQ(ipc_answers(), std::vector<std::string>(over_ipc, "null"));
    const std::size_t over_messages = 2 - over_ipc;
    std::string reply = "window.__KAVRA_INTERNALS__.runCallback(";
    reply += std::to_string(callback);
    reply += ", null)";
    EXPECT_EQ(got.replies, std::vector<std::string>(over_messages, reply));
  }
}

TEST_F(CallOnce, AResentCallGetsTheAnswerOfItsFirstRunNotAFreshOne) {
  // A new menu answers with a new resource id each time it runs.
  const std::string menu = R"({"kind":"Menu","handler":"__CHANNEL__:5","options":{"id":"m"}})";
  send(Via::Ipc, "plugin:menu|new", menu, 77, 78);
  settle();
  const auto first = ipc_answers();
  ASSERT_EQ(first.size(), 1u);
  ASSERT_TRUE(first[0].starts_with("[")) << first[0];
  send(Via::Message, "plugin:menu|new", menu, 77, 78);
  settle();
  EXPECT_EQ(seen(77).replies, std::vector<std::string>{
                                  "window.__KAVRA_INTERNALS__.runCallback(77, " + first[0] + ")"});
  // Another callback id is another call.
  send(Via::Ipc, "plugin:menu|new", menu, 79, 80);
  settle();
  const auto both = ipc_answers();
  ASSERT_EQ(both.size(), 2u);
  EXPECT_NE(both[1], first[0]);
}

TEST_F(CallOnce, ANewDocumentMayUseTheSameIdsAgain) {
  listen();
  send(Via::Ipc, "plugin:event|emit", kEmit, 500, 501);
  settle();
  EXPECT_EQ(seen(500).deliveries, 1u);

  shell.webview().reload();
  shell.host.run_until_idle();
  shell.webview().take_evaluated();
  listen();  // listeners go with their document
  send(Via::Ipc, "plugin:event|emit", kEmit, 500, 501);
  settle();
  EXPECT_EQ(seen(500).deliveries, 1u) << "the new document's call did not run";
  EXPECT_EQ(ipc_answers(), (std::vector<std::string>{"null", "null"}));
}

TEST_F(CallOnce, AResendThatArrivesAfterItsDocumentHasEndedRunsNowhere) {
  const auto before = shell.app->shell().webviews().at(0);
  send(Via::Ipc, "plugin:event|emit", kEmit, 600, 601);
  settle();
  EXPECT_EQ(shell.app->router().taken_calls().kept(before), 1u);
  shell.webview().reload();
  shell.host.run_until_idle();
  EXPECT_EQ(shell.app->router().taken_calls().kept(before), 0u) << "kept past its document";
  shell.webview().take_evaluated();
  listen();
  // The ended document's resend, reported after the engine has reported the
  // new document (WebKitGTK does this while a page unloads).
  send(Via::Message, "plugin:event|emit", kEmit, 600, 601);
  settle();
  const Seen got = seen(600);
  EXPECT_EQ(got.deliveries, 0u) << "the resend ran";
  EXPECT_TRUE(got.replies.empty());
  // The new document's own first send of the same ids is its own call.
  send(Via::Ipc, "plugin:event|emit", kEmit, 600, 601);
  settle();
  EXPECT_EQ(seen(600).deliveries, 1u);
}

TEST_F(CallOnce, ACallWithAWrongKeyTakesNoIds) {
  listen();
  send(Via::Message, "plugin:event|emit", kEmit, 700, 701, "AAAAAAAAAAAAAAAAAAAA");
  send(Via::Ipc, "plugin:event|emit", kEmit, 700, 701, "AAAAAAAAAAAAAAAAAAAA");
  settle();
  EXPECT_EQ(seen(700).deliveries, 0u);
  send(Via::Message, "plugin:event|emit", kEmit, 700, 701);
  settle();
  EXPECT_EQ(seen(700).deliveries, 1u) << "the call with the right key did not run";
  EXPECT_TRUE(ipc_answers().empty());
}

}  // namespace
}  // namespace quenora::app
