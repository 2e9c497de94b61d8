#include "bridge/message_transport.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bridge/fake_webviews.hpp"
#include "bridge/ipc_scheme.hpp"
#include "json_text_literal.hpp"
#include "page_script_text.hpp"

namespace quenora::bridge {
using quenora::testing::jt;
namespace {

using testing::FakeGate;
using testing::FakeWebViews;
using testing::FunctionGroup;

// The router is built with this key, and both the posted messages and the fetch request carry it.
// A message with another key reaches no command.
constexpr char kChannelKey[] = "0123456789abcdefghij";
constexpr char kDocument[] = "http://localhost:1420/index.html";
const shell::WebViewRef kMainView{"main", 1};

// A JSON object text of exactly `size` bytes.
std::string object_of_size(std::size_t size, char fill = 'v') {
  // The fixed text around the filler is six characters before it and two after, hence the 8: a
  // size of 5000 gives 4992 fill characters. The size must be at least 8, because the unsigned
  // subtraction would wrap below that. The filler must also need no JSON escaping, or the result
  // is no longer valid JSON.
  return "{\"k\":\"" + std::string(size - 8, fill) + "\"}";
}

using quenora::testing::channel_fetch_script;
using quenora::testing::run_callback_script;

// Builds the object form of a message. Callback 1 and error 2 are fixed, so an expected script
// shows by its number whether a command succeeded. Without options the member is left out
// altogether, which is different from sending null.
std::string message(std::string_view cmd, const Json& payload,
                    std::optional<Json> options = std::nullopt) {
  Json m = {{"cmd", std::string(cmd)},
            {"callback", 1},
            {"error", 2},
            {"payload", payload},
            {"__KAVRA_INVOKE_KEY__", kChannelKey}};
  if (options) m["options"] = *options;
  return m.dump();
}

class MessageTransportTest : public ::testing::Test {
 protected:
  MessageTransportTest() {
    webviews.add(kMainView);
    auto group = std::make_unique<FunctionGroup>("test");
    // The lambda reads next_result when the command runs, so a test sets it before posting. The
    // hold command answers nothing and keeps its resolver, which lets a test reply later.
    group->on("reply", [this](Invoke& invoke) { invoke.resolver.respond(next_result); })
        .on("hold", [this](Invoke& invoke) { held = invoke.resolver; });
    // The raw pointer is taken before ownership moves into the router. Moving the unique_ptr
    // leaves the group at the same address, so the pointer stays valid while the router keeps the
    // group.
    commands = group.get();
    router.register_group(std::move(group));
    router.register_group(std::make_unique<ChannelGroup>(CommandRuntime{}, queue));
  }

  void post(const std::string& text, const shell::WebViewRef& webview = kMainView) {
    // Each call here is made afresh: the same ids are used again
    // (routing runs a call at most once per document and callback id).
    router.webview_closed(webview);
    channel.handle(webview, kDocument, text);
  }

  // What the page's fetch script would get back over the ipc scheme.
  std::string fetch(std::uint32_t id) {
    HttpRequest request;
    request.method = "POST";
    request.url = "ipc://localhost/plugin%3A__KAVRA_CHANNEL__%7Cfetch";
    request.headers = {{"Content-Type", "application/json"},
                       {"Kavra-Invoke-Key", kChannelKey},
                       {"Origin", "http://localhost:1420"},
                       {"Kavra-Callback", "1"},
                       {"Kavra-Error", "2"},
                       {"Kavra-Channel-Id", std::to_string(id)}};
    std::string body;
    router.webview_closed(kMainView);  // as in post()
    scheme.handle(kMainView, std::move(request),
                  [&](HttpResponse response) { body = response.body; });
    return body;
  }

  FakeWebViews webviews;
  FakeGate gate;
  Router router{kChannelKey, gate};
  // Ids in order, so that a test can name them.
  DataQueue queue{[next = 0u]() mutable { return next++; }};
  MessageTransport channel{router, webviews, queue};
  IpcScheme scheme{router, webviews};
  FunctionGroup* commands = nullptr;
  InvokeResult next_result = InvokeResult::json_text(JsonText());
  Resolver held;
};

// The array form is positional: command, callback, error, payload, options, key. A null in the
// options place gives a call without headers. Unknown members are tolerated, even when repeated as
// with "extra", and so is an unknown option.
TEST_F(MessageTransportTest, ObjectAndArrayFormsReachTheCommand) {
  post(message("plugin:test|reply", Json{{"a", 1}},
               Json{{"headers", {{"X-One", "1"}}}, {"ignored", true}}));
  post(
      Json::array({"plugin:test|reply", 1, 2, Json::array({1, "x"}), nullptr, kChannelKey}).dump());
  post(R"({"cmd":"plugin:test|reply","callback":1,"error":2,"payload":null,"extra":[1],)"
       R"("extra":2,"__KAVRA_INVOKE_KEY__":")" +
       std::string(kChannelKey) + R"("})");

  auto calls = commands->calls();
  // Stops the test here on a wrong count, since the indexing below would otherwise run past the
  // end.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(std::get<Json>(calls[0].body), Json({{"a", 1}}));
  EXPECT_EQ(calls[0].url, kDocument);
  ASSERT_EQ(calls[0].headers.size(), 1u);
  // The header was sent as X-One and is looked up as x-one, so the lookup has to ignore case.
  EXPECT_EQ(*calls[0].headers.find("x-one"), "1");
  EXPECT_EQ(std::get<Json>(calls[1].body), Json::array({1, "x"}));
  EXPECT_TRUE(calls[1].headers.empty());
  EXPECT_EQ(std::get<Json>(calls[2].body), Json(nullptr));
  EXPECT_EQ(webviews.scripts().size(), 3u);  // each answered
}

// Duplicates are rejected for the message's own fields but accepted inside the payload and the
// headers map, where a:1 followed by a:2 reads as 2.
TEST_F(MessageTransportTest, RepeatedMembersInsideThePayloadKeepTheLastValue) {
  post(R"({"cmd":"plugin:test|reply","callback":1,"error":2,"payload":{"a":1,"a":2},)"
       R"("options":{"headers":{"h":"1","h":"2"}},"__KAVRA_INVOKE_KEY__":")" +
       std::string(kChannelKey) + R"("})");
  auto calls = commands->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(std::get<Json>(calls[0].body), Json({{"a", 2}}));
  EXPECT_EQ(*calls[0].headers.find("h"), "2");
}

TEST_F(MessageTransportTest, UnreadableMessagesOnlyWriteAConsoleError) {
  const std::string key = std::string("\"") + kChannelKey + "\"";
  const std::string tail = R"(,"__KAVRA_INVOKE_KEY__":)" + key + "}";
  // The head is left open so that a case can append members before the tail adds the key and the
  // closing brace. Closing it with a bare brace gives the message that lacks the key.
  const std::string head = R"({"cmd":"plugin:test|reply","callback":1,"error":2,"payload":{})";
  struct Case {
    std::string text, error;
  };
  // The numeric cases sit at the edges of u32: -1 lies below the range and 4294967296 is one past
  // its maximum. The array cases have one element too few and one too many for the six expected.
  const std::vector<Case> cases = {
      {"not json",
       "parse error at line 1, column 2: syntax error while parsing value - invalid literal; "
       "last read: 'no'"},
      {"",
       "parse error at line 1, column 1: syntax error while parsing value - unexpected end "
       "of input; expected '[', '{', or a literal"},
      {head + R"(,"cmd":"plugin:test|reply")" + tail, "duplicate field `cmd`"},
      {head + R"(,"payload":1)" + tail, "duplicate field `payload`"},
      {head + R"(,"options":{"customProtocolIpcBlocked":true,"customProtocolIpcBlocked":false})" +
           tail,
       "duplicate field `customProtocolIpcBlocked`"},
      {head + R"(,"options":{"headers":{},"headers":{}})" + tail, "duplicate field `headers`"},
      {R"({"callback":1,"error":2,"payload":{})" + tail, "missing field `cmd`"},
      {R"({"cmd":"c","error":2,"payload":{})" + tail, "missing field `callback`"},
      {R"({"cmd":"c","callback":1,"payload":{})" + tail, "missing field `error`"},
      {R"({"cmd":"c","callback":1,"error":2)" + tail, "missing field `payload`"},
      {head + "}", "missing field `__KAVRA_INVOKE_KEY__`"},
      {R"({"cmd":5,"callback":1,"error":2,"payload":{})" + tail,
       "invalid type: integer `5`, expected a string"},
      {R"({"cmd":"c","callback":-1,"error":2,"payload":{})" + tail,
       "invalid value: integer `-1`, expected u32"},
      {R"({"cmd":"c","callback":1,"error":4294967296,"payload":{})" + tail,
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"cmd":"c","callback":"1","error":2,"payload":{})" + tail,
       "invalid type: string \"1\", expected u32"},
      {R"({"cmd":"c","callback":1.5,"error":2,"payload":{})" + tail,
       "invalid type: floating point `1.5`, expected u32"},
      {head + R"(,"__KAVRA_INVOKE_KEY__":7})", "invalid type: integer `7`, expected a string"},
      {head + R"(,"options":"x")" + tail, "invalid type: string \"x\", expected struct Options"},
      {head + R"(,"options":{"headers":[]})" + tail, "invalid type: sequence, expected a map"},
      {head + R"(,"options":{"headers":{"h":1}})" + tail,
       "invalid type: integer `1`, expected a string"},
      {head + R"(,"options":{"customProtocolIpcBlocked":"yes"})" + tail,
       "invalid type: string \"yes\", expected a boolean"},
      {"5", "invalid type: integer `5`, expected struct Message"},
      {R"(["c",1,2,{},null])", "invalid length 5, expected struct Message with 6 elements"},
      {R"(["c",1,2,{},null,"k",7])", "invalid length 7, expected fewer elements in array"},
      {std::string(300, '[') + std::string(300, ']'), "recursion limit exceeded"},
      {"[\"\xff\"]",
       "parse error at line 1, column 3: syntax error while parsing value - invalid "
       "string: ill-formed UTF-8 byte; last read: '\"\xff'"},
  };
  for (const auto& c : cases) {
    // The trace is cut to 120 characters because the nesting case alone is 600 long.
    SCOPED_TRACE(c.text.substr(0, 120));
    webviews.clear_scripts();
    post(c.text);
    // The last case's error text contains the raw byte 0xff. A strict dump would throw on it, so
    // the replace handler puts U+FFFD in its place.
    const std::string expected =
        "console.error(" + Json(c.error).dump(-1, ' ', false, Json::error_handler_t::replace) + ")";
    EXPECT_EQ(webviews.scripts(), std::vector<std::string>{expected});
  }
  EXPECT_TRUE(commands->calls().empty());
}

// The second post would normally produce a console error. With the webview removed, even that is
// not evaluated.
TEST_F(MessageTransportTest, MessagesOfAWebViewThatIsGoneAreDropped) {
  webviews.remove(kMainView);
  post(message("plugin:test|reply", {}));
  post("not json");
  EXPECT_TRUE(commands->calls().empty());
  EXPECT_TRUE(webviews.evaluated().empty());
}

// The message is well formed apart from its key value, so it gives no console error, and the error
// callback is not run either.
TEST_F(MessageTransportTest, WrongKeyIsNeverAnswered) {
  Json m = Json::parse(message("plugin:test|reply", {}));
  m["__KAVRA_INVOKE_KEY__"] = "wrong";
  post(m.dump());
  EXPECT_TRUE(commands->calls().empty());
  EXPECT_TRUE(webviews.scripts().empty());
}

TEST_F(MessageTransportTest, RepliesFollowTheReplyRule) {
  const std::string small = object_of_size(5000);
  // As JSON text this holds an apostrophe and two backslashes. Inside the single-quoted JSON.parse
  // argument the apostrophe gains a backslash and the two backslashes become four, as the next
  // string spells out.
  const std::string quoted = "{\"k\":\"it's a \\\\ path" + std::string(20000, 'q') + "\"}";
  const std::string quoted_escaped =
      "{\"k\":\"it\\'s a \\\\\\\\ path" + std::string(20000, 'q') + "\"}";
  const std::string long_string = "\"" + std::string(20000, 's') + "\"";
  std::string bytes_20000(20000, '\x07');
  // The loop starts at 1 because the first 7 is already written, giving 20000 numbers to match the
  // 20000 bytes.
  std::string numbers_20000 = "[7";
  for (int i = 1; i < 20000; ++i) numbers_20000 += ",7";
  numbers_20000 += "]";

  struct Row {
    std::string name;
    InvokeResult result;
    bool blocked;
    std::string script;
  };
  // The blocked flag changes both routing and form. The same three bytes become an ArrayBuffer
  // expression when it is false and a plain number array when it is true, and large objects or
  // byte lists are then wrapped in JSON.parse instead of being parked. A long string stays a
  // direct literal.
  const std::vector<Row> rows = {
      {"small object through the response channel", InvokeResult::json_text(jt(small)), false,
       run_callback_script(1, small)},
      {"small array through the response channel", InvokeResult::json_text(jt("[1,2]")), false,
       run_callback_script(1, "[1,2]")},
      {"blocked: large object as JSON.parse", InvokeResult::json_text(jt(quoted)), true,
       run_callback_script(1, "JSON.parse('" + quoted_escaped + "')")},
      {"blocked: small object directly", InvokeResult::json_text(jt(small)), true,
       run_callback_script(1, small)},
      {"string", InvokeResult::json_text(jt("\"s\"")), false, run_callback_script(1, "\"s\"")},
      {"long string never wrapped", InvokeResult::json_text(jt(long_string)), false,
       run_callback_script(1, long_string)},
      {"number", InvokeResult::json_text(jt("5")), false, run_callback_script(1, "5")},
      {"boolean", InvokeResult::json_text(jt("true")), false, run_callback_script(1, "true")},
      {"null", InvokeResult::json_text(JsonText()), false, run_callback_script(1, "null")},
      {"small bytes through the response channel", InvokeResult::raw("\x01\x02\xff"), false,
       run_callback_script(1, "new Uint8Array([1,2,255]).buffer")},
      {"blocked: bytes as numbers", InvokeResult::raw("\x01\x02\xff"), true,
       run_callback_script(1, "[1,2,255]")},
      {"blocked: many bytes as JSON.parse", InvokeResult::raw(bytes_20000), true,
       run_callback_script(1, "JSON.parse('" + numbers_20000 + "')")},
      {"error", InvokeResult::error("boom"), false, run_callback_script(2, "\"boom\"")},
      {"blocked: error", InvokeResult::error("boom"), true, run_callback_script(2, "\"boom\"")},
      {"error value", InvokeResult::error_value(Json{{"code", 4}}), false,
       run_callback_script(2, R"({"code":4})")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    webviews.clear_scripts();
    next_result = row.result;
    post(message("plugin:test|reply", {}, Json{{"customProtocolIpcBlocked", row.blocked}}));
    EXPECT_EQ(webviews.scripts(), std::vector<std::string>{row.script});
    // None of these rows may leave data behind, including the large blocked ones and the long
    // string.
    EXPECT_EQ(queue.parked("main"), 0u);
  }
}

// The queue numbers from 0, so the script must name id 0 together with callback 1. Fetching
// returns the exact text and removes the entry, which the count falling from 1 to 0 shows.
TEST_F(MessageTransportTest, LargeObjectIsParkedAndFetchedThroughTheFetchCommand) {
  const std::string large = object_of_size(20000);
  next_result = InvokeResult::json_text(jt(large));
  post(message("plugin:test|reply", {}));
  EXPECT_EQ(webviews.scripts(), std::vector<std::string>{channel_fetch_script(0, 1)});
  EXPECT_EQ(queue.parked("main"), 1u);

  EXPECT_EQ(fetch(0), large);
  EXPECT_EQ(queue.parked("main"), 0u);
}

// The size at which a result is parked depends on its kind: 2000 raw bytes are parked here, while
// a 5000 byte object is still sent directly.
TEST_F(MessageTransportTest, LargeBytesAreParkedAndFetchedAsBytes) {
  const std::string bytes(2000, '\xab');
  next_result = InvokeResult::raw(bytes);
  post(message("plugin:test|reply", {}));
  EXPECT_EQ(webviews.scripts(), std::vector<std::string>{channel_fetch_script(0, 1)});
  EXPECT_EQ(fetch(0), bytes);
}

// A fetch answered over the message channel is delivered in the script itself, even when large,
// and is not parked again. The 9000 byte object goes in directly, the 20000 byte one through
// JSON.parse, and bytes become a number array although the blocked option is not set.
TEST_F(MessageTransportTest, FetchOverTheMessageChannelAnswersWithACallbackScript) {
  const std::string medium = object_of_size(9000);
  const std::string large = object_of_size(20000);
  queue.park(kMainView, jt(medium));
  queue.park(kMainView, jt(large));
  queue.park(kMainView, RawBytes{"\x05\x06"});
  auto fetch_message = [&](int id) {
    return message(kFetchCommand, nullptr,
                   Json{{"headers", {{"Kavra-Channel-Id", std::to_string(id)}}}});
  };
  // Parking order gives the entries ids 0, 1 and 2. The final 0 asks again for an entry the first
  // fetch consumed, so it runs error callback 2.
  for (int id : {0, 1, 2, 0}) post(fetch_message(id));
  const std::vector<std::string> expected = {
      run_callback_script(1, medium),
      run_callback_script(1, "JSON.parse('" + large + "')"),
      run_callback_script(1, "[5,6]"),
      run_callback_script(2, "\"data not found\""),
  };
  EXPECT_EQ(webviews.scripts(), expected);
}

TEST_F(MessageTransportTest, LateLargeReplyForAClosedWebViewIsNeitherParkedNorEvaluated) {
  post(message("plugin:test|hold", {}));
  webviews.remove(kMainView);
  // The size matters: with the webview still present an object this large would be parked, and
  // nothing would be left to collect it once the webview is gone.
  held.resolve_json_text(jt(object_of_size(20000)));
  EXPECT_EQ(queue.parked("main"), 0u);
  EXPECT_TRUE(webviews.evaluated().empty());
}
}  // namespace
}  // namespace quenora::bridge
