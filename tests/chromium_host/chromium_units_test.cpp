#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/platform/chromium/base64.hpp"
#include "host/platform/chromium/chromium_process.hpp"
#include "host/platform/chromium/devtools_pipe.hpp"

namespace quenora::host::chromium {
namespace {

// ---------------------------------------------------------------- base64

TEST(ChromiumBase64, RfcVectorsBothWays) {
  // RFC 4648, section 10.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(base64_encode(plain), encoded) << plain;
    std::string decoded;
    EXPECT_TRUE(base64_decode_append(encoded, decoded)) << encoded;
    EXPECT_EQ(decoded, plain) << encoded;
  }
}

TEST(ChromiumBase64, EveryByteValueSurvives) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  std::string decoded = "kept:";
  ASSERT_TRUE(base64_decode_append(base64_encode(bytes), decoded));
  EXPECT_EQ(decoded, "kept:" + bytes);
}

TEST(ChromiumBase64, MalformedTextIsRefused) {
  for (const char* text : {"Zg=", "Z===", "Zm9v!A==", "Zg==Zg==", "=Zg="}) {
    std::string out;
    EXPECT_FALSE(base64_decode_append(text, out)) << text;
  }
}

// ---------------------------------------------------------------- switches

bool has(const std::vector<std::string>& args, const std::string& arg) {
  return std::find(args.begin(), args.end(), arg) != args.end();
}

TEST(ChromiumSwitches, SandboxIsOffOnlyForRootAndHeadlessOnlyWithoutDisplay) {
  auto user = ChromiumProcess::arguments("/tmp/p", false, false, "about:blank");
  EXPECT_FALSE(has(user, "--no-sandbox"));
  EXPECT_FALSE(has(user, "--headless"));
  EXPECT_TRUE(has(user, "--app=about:blank"));
  auto root = ChromiumProcess::arguments("/tmp/p", true, true, "about:blank");
  EXPECT_TRUE(has(root, "--no-sandbox"));
  EXPECT_TRUE(has(root, "--headless"));
  EXPECT_FALSE(has(root, "--app=about:blank"));
  for (const auto& args : {user, root}) {
    EXPECT_TRUE(has(args, "--remote-debugging-pipe"));
    EXPECT_TRUE(has(args, "--user-data-dir=/tmp/p"));
    EXPECT_TRUE(has(args, "--disable-background-networking"));
    EXPECT_TRUE(has(args, "--disable-component-update"));
    EXPECT_TRUE(has(args, "--disable-sync"));
    // No switch opens a debugging port.
    for (const auto& arg : args) EXPECT_EQ(arg.find("--remote-debugging-port"), std::string::npos);
  }
}

// ---------------------------------------------------------------- pipe

// The browser's side of a DevTools pipe, scripted by the test.
class FakeBrowser {
 public:
  FakeBrowser() {
    int commands[2], answers[2];
    EXPECT_EQ(pipe2(commands, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(answers, O_CLOEXEC), 0);
    commands_in_ = commands[0];
    host_commands_ = commands[1];
    host_answers_ = answers[0];
    answers_out_ = answers[1];
  }
  ~FakeBrowser() {
    if (commands_in_ >= 0) close(commands_in_);
    if (answers_out_ >= 0) close(answers_out_);
  }
  // The descriptors the host side takes over.
  int host_commands() const { return host_commands_; }
  int host_answers() const { return host_answers_; }

  // The next command the host wrote.
  Json next_command() {
    std::string text;
    char c;
    while (read(commands_in_, &c, 1) == 1 && c != '\0') text.push_back(c);
    return Json::parse(text);
  }
  void write_raw(const std::string& bytes) {
    ASSERT_EQ(write(answers_out_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void say(const Json& message) { write_raw(message.dump() + std::string(1, '\0')); }
  void hang_up() { close(std::exchange(answers_out_, -1)); }

 private:
  int commands_in_ = -1, host_commands_ = -1, host_answers_ = -1, answers_out_ = -1;
};

TEST(ChromiumDevToolsPipe, RepliesAndEventsReachTheirOwnersInOrder) {
  MainLoop loop;
  FakeBrowser browser;
  DevToolsPipe pipe(loop, browser.host_commands(), browser.host_answers());
  std::vector<std::string> seen;
  pipe.listen("S1", [&](const std::string& method, const Json& params) {
    seen.push_back("S1 " + method + " " + params.value("n", std::string()));
  });
  pipe.listen({},
              [&](const std::string& method, const Json&) { seen.push_back("browser " + method); });
  pipe.send("Page.enable", Json::object(), "S1", [&](Expected<Json, std::string> result) {
    seen.push_back(result ? "reply " + result->value("v", std::string())
                          : "error " + result.error());
  });
  pipe.send("Bad.method", Json::object(), {}, [&](Expected<Json, std::string> result) {
    seen.push_back(result ? std::string("reply") : "error " + result.error());
    loop.quit(0);
  });
  Json first = browser.next_command();
  Json second = browser.next_command();
  EXPECT_EQ(first["method"], "Page.enable");
  EXPECT_EQ(first["sessionId"], "S1");
  EXPECT_FALSE(second.contains("sessionId"));
  EXPECT_NE(first["id"], second["id"]);
  // Two messages in one write, then one split across writes; an event of a
  // session nobody listens to is dropped.
  browser.write_raw(
      Json{{"method", "E.one"}, {"params", {{"n", "1"}}}, {"sessionId", "S1"}}.dump() +
      std::string(1, '\0') + Json{{"method", "T.x"}, {"params", Json::object()}}.dump() +
      std::string(1, '\0'));
  browser.say({{"method", "E.other"}, {"params", Json::object()}, {"sessionId", "S9"}});
  std::string reply =
      Json{{"id", first["id"]}, {"result", {{"v", "ok"}}}, {"sessionId", "S1"}}.dump();
  browser.write_raw(reply.substr(0, 5));
  browser.write_raw(reply.substr(5) + std::string(1, '\0'));
  browser.say({{"id", second["id"]}, {"error", {{"code", -32601}, {"message", "not found"}}}});
  EXPECT_EQ(loop.run(), 0);
  EXPECT_EQ(seen,
            (std::vector<std::string>{"S1 E.one 1", "browser T.x", "reply ok", "error not found"}));
}

TEST(ChromiumDevToolsPipe, AWaitedCallLeavesEarlierMessagesForTheLoop) {
  MainLoop loop;
  FakeBrowser browser;
  DevToolsPipe pipe(loop, browser.host_commands(), browser.host_answers());
  std::vector<std::string> seen;
  pipe.listen({}, [&](const std::string& method, const Json&) {
    seen.push_back(method);
    if (method == "T.last") loop.quit(0);
  });
  // The peer answers the awaited command after an event; the event is
  // dispatched by the loop afterwards, not inside the call.
  browser.say({{"method", "T.before"}, {"params", Json::object()}});
  std::thread peer([&] {
    Json command = browser.next_command();
    browser.say({{"method", "T.during"}, {"params", Json::object()}});
    browser.say({{"id", command["id"]}, {"result", {{"answer", 42}}}});
    browser.say({{"method", "T.last"}, {"params", Json::object()}});
  });
  auto result = pipe.call("Browser.getVersion");
  peer.join();
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->value("answer", 0), 42);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(loop.run(), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"T.before", "T.during", "T.last"}));
}

TEST(ChromiumDevToolsPipe, ABrowserThatHangsUpFailsWhatWaitsAndSaysSo) {
  MainLoop loop;
  FakeBrowser browser;
  DevToolsPipe pipe(loop, browser.host_commands(), browser.host_answers());
  std::vector<std::string> seen;
  pipe.on_closed([&] {
    seen.push_back("closed");
    loop.quit(0);
  });
  pipe.send("Page.reload", Json::object(), {}, [&](Expected<Json, std::string> result) {
    seen.push_back(result ? std::string("reply") : "error " + result.error());
  });
  browser.next_command();
  browser.hang_up();
  EXPECT_EQ(loop.run(), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"error the browser has gone", "closed"}));
  EXPECT_FALSE(pipe.is_open());
  auto late = pipe.call("Browser.getVersion");
  EXPECT_FALSE(late);
}

}  // namespace
}  // namespace quenora::host::chromium
