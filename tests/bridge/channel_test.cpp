/*
 * Tests how values sent from native code reach a page's callback over a channel, and how bodies
 * too large for a script are parked until the page asks for them. A send either evaluates a script
 * holding the value, or parks the body in a DataQueue and evaluates a script that fetches it by
 * id. The fetch comes back through the ipc scheme and the router to the ChannelGroup, which takes
 * the body out of the same queue. The later tests exercise the queue alone, then the decoding of
 * the reference strings with which pages name a channel in command arguments.
 */
#include "bridge/channel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bridge/command_args.hpp"
#include "bridge/fake_webviews.hpp"
#include "bridge/ipc_scheme.hpp"
#include "json_text_literal.hpp"
#include "page_script_text.hpp"

namespace quenora::bridge {
using quenora::testing::jt;
namespace {

using testing::FakeGate;
using testing::FakeWebViews;

constexpr char kChannelKey[] = "0123456789abcdefghij";
const shell::WebViewRef kChannelWebView{"main", 1};
const shell::WebViewRef kOther{"other", 2};

using quenora::testing::channel_fetch_script;

// A JSON object text of exactly `size` bytes.
std::string json_of_size(std::size_t size) {
  // The fixed text around the value takes 8 bytes, 6 before and 2 after, so `size` must be at
  // least 8: a smaller one would wrap the unsigned subtraction.
  return "{\"k\":\"" + std::string(size - 8, 'v') + "\"}";
}

// The channels a test makes and the registered group share one `queue`, so a body parked by a send
// can be collected by `fetch`, and `queue.parked` shows what is still waiting.
class ChannelTest : public ::testing::Test {
 protected:
  ChannelTest() {
    webviews.add(kChannelWebView);
    webviews.add(kOther, "other");
    router.register_group(std::make_unique<ChannelGroup>(CommandRuntime{}, queue));
  }

  Channel argument(const shell::WebViewRef& webview = kChannelWebView) {
    // The 7 is the callback id; the expected scripts repeat it as `runCallback(7, ...)`.
    return Channel::argument(7, webview, webviews, queue);
  }

  // Fetches data `id` as `webview`'s page would, through the ipc scheme.
  HttpResponse fetch(std::string id, const shell::WebViewRef& webview = kChannelWebView) {
    HttpRequest request;
    request.method = "POST";
    // The command is percent-encoded in the path: %3A is the colon after `plugin` and %7C the bar
    // before `fetch`.
    request.url = "ipc://localhost/plugin%3A__KAVRA_CHANNEL__%7Cfetch";
    request.headers = {{"Content-Type", "application/json"},
                       {"Kavra-Invoke-Key", kChannelKey},
                       {"Origin", "http://localhost"},
                       {"Kavra-Callback", "1"},
                       {"Kavra-Error", "2"},
                       {"Kavra-Channel-Id", std::move(id)}};
    request.body = "null";
    std::vector<HttpResponse> replies;
    // Each call here is made afresh: the same ids are used again
    // (routing runs a call at most once per document and callback id).
    router.webview_closed(webview);
    scheme.handle(webview, std::move(request),
                  [&](HttpResponse response) { replies.push_back(std::move(response)); });
    // The reply must have arrived by the time `handle` returns, since `replies` is a local
    // captured by reference. This is an EXPECT because ASSERT cannot be used in a function that
    // returns a value; the next line therefore guards against an empty list.
    EXPECT_EQ(replies.size(), 1u);
    return replies.empty() ? HttpResponse{} : replies[0];
  }

  // Members are built in this order, so the gate must stay ahead of the router, and the router and
  // web views ahead of the scheme that takes them.
  FakeWebViews webviews;
  FakeGate gate;
  Router router{kChannelKey, gate};
  // Ids in order, so that a test can name them.
  DataQueue queue{[next = 0u]() mutable { return next++; }};
  IpcScheme scheme{router, webviews};
};

TEST_F(ChannelTest, JsonBelow8192BytesIsEvaluatedAndFromThereOnParked) {
  const std::string small = json_of_size(8191);
  const std::string large = json_of_size(8192);
  {
    // The inner scope destroys the only copy of the channel, which is what produces the end script
    // with index 2. The parked message uses up index 1 just as an evaluated one would.
    Channel channel = argument();
    channel.send_json_text(jt(small));
    channel.send_json_text(jt(large));
  }
  const std::vector<std::string> expected = {
      "window.__KAVRA_INTERNALS__.runCallback(7, { message: " + small + ", index: 0 })",
      channel_fetch_script(0, 7, "{ message: response, index: 1 }"),
      "window.__KAVRA_INTERNALS__.runCallback(7, { end: true, index: 2 })",
  };
  EXPECT_EQ(webviews.scripts(), expected);

  HttpResponse fetched = fetch("0");
  EXPECT_EQ(fetched.status, 200);
  EXPECT_EQ(*fetched.headers.find("Content-Type"), "application/json");
  EXPECT_EQ(*fetched.headers.find("Kavra-Response"), "ok");
  EXPECT_EQ(fetched.body, large);
  // A fetch removes the body from the queue, so nothing stays parked after it.
  EXPECT_EQ(queue.parked("main"), 0u);
}

TEST_F(ChannelTest, RawBelow1024BytesIsEvaluatedAsAnArrayBufferAndFromThereOnParked) {
  const std::string small(1023, '\xff');
  const std::string large(1024, '\x01');
  Channel channel = argument();
  // The length 4 is given explicitly because the first byte is zero and would otherwise end the
  // literal. With the 1019 bytes left of `small` the message is 1023 bytes, one below the limit.
  channel.send_raw(std::string("\x00\x7f\x80\xff", 4) + small.substr(4));
  channel.send_raw(large);

  // Bytes are written as unsigned numbers, so 0x80 becomes 128 and not -128. The loop adds the
  // other 1019 values.
  std::string numbers = "[0,127,128,255";
  for (int i = 4; i < 1023; ++i) numbers += ",255";
  numbers += "]";
  const auto scripts = webviews.scripts();
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[0], "window.__KAVRA_INTERNALS__.runCallback(7, { message: new Uint8Array(" +
                            numbers + ").buffer, index: 0 })");
  EXPECT_EQ(scripts[1], channel_fetch_script(0, 7, "{ message: response, index: 1 }"));

  // A leading plus sign is accepted in the id header, so this names the body parked under 0.
  HttpResponse fetched = fetch("+0");
  EXPECT_EQ(*fetched.headers.find("Content-Type"), "application/octet-stream");
  EXPECT_EQ(fetched.body, large);
}

TEST_F(ChannelTest, ResponseChannelCarriesTheBareValueAndNoEndMarker) {
  const std::string large = json_of_size(9000);
  {
    // A response channel passes each value to the callback without the message and index wrapper.
    // The same size limits apply: the 9000-byte JSON and the 5000 raw bytes are parked as 0 and 1.
    // Four scripts in all, after the scope has closed, show that no end marker was sent.
    Channel channel = Channel::response(3, kChannelWebView, webviews, queue);
    channel.send_json_text(jt(R"({"a":1})"));
    channel.send_raw("hi");
    channel.send_json_text(jt(large));
    channel.send_raw(std::string(5000, 'r'));
  }
  const std::vector<std::string> expected = {
      R"(window.__KAVRA_INTERNALS__.runCallback(3, {"a":1}))",
      "window.__KAVRA_INTERNALS__.runCallback(3, new Uint8Array([104,105]).buffer)",
      channel_fetch_script(0, 3),
      channel_fetch_script(1, 3),
  };
  EXPECT_EQ(webviews.scripts(), expected);
  EXPECT_EQ(fetch("0").body, large);
  EXPECT_EQ(fetch("1").body, std::string(5000, 'r'));
}

TEST_F(ChannelTest, MessagesAreIndexedInSendOrderAndTheEndFollowsTheLastCopy) {
  // Held in an optional so that the first copy can be destroyed midway through the test.
  std::optional<Channel> original = argument();
  Channel copy = *original;
  original->send_json(Json(1));
  copy.send_json(Json("two"));
  original.reset();  // a copy still holds the channel: no end yet
  copy.send_json(Json::array({3}));
  // The count is shared by the copies: one send came from `original` and two from `copy`.
  EXPECT_EQ(copy.sent(), 3u);
  { Channel last = std::move(copy); }
  const std::vector<std::string> expected = {
      "window.__KAVRA_INTERNALS__.runCallback(7, { message: 1, index: 0 })",
      "window.__KAVRA_INTERNALS__.runCallback(7, { message: \"two\", index: 1 })",
      "window.__KAVRA_INTERNALS__.runCallback(7, { message: [3], index: 2 })",
      "window.__KAVRA_INTERNALS__.runCallback(7, { end: true, index: 3 })",
  };
  EXPECT_EQ(webviews.scripts(), expected);
}

TEST_F(ChannelTest, ConcurrentSendsGetDistinctIndices) {
  constexpr int kThreads = 4;
  constexpr int kEach = 100;
  {
    Channel channel = argument();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // Each thread captures its own copy of the channel. Those copies are gone once the threads
      // are joined, so the end is sent when the outer `channel` leaves the scope, after every
      // message.
      threads.emplace_back([channel] {
        for (int i = 0; i < kEach; ++i) channel.send_json(Json(i));
      });
    }
    for (auto& thread : threads) thread.join();
  }
  std::set<int> indices;
  const std::regex index_of(R"(index: (\d+) \}\)$)");
  const auto scripts = webviews.scripts();
  ASSERT_EQ(scripts.size(), std::size_t{kThreads * kEach + 1});
  // Stops before the last script, the end marker, whose index would match the pattern too. The
  // indices go into a set because the test does not require the scripts to arrive in index order.
  for (std::size_t i = 0; i + 1 < scripts.size(); ++i) {
    std::smatch match;
    ASSERT_TRUE(std::regex_search(scripts[i], match, index_of)) << scripts[i];
    indices.insert(std::stoi(match[1]));
  }
  EXPECT_EQ(indices.size(), std::size_t{kThreads * kEach});
  // 400 distinct indices with 399 as the largest can only be 0 to 399, with no gap or repeat.
  EXPECT_EQ(*indices.rbegin(), kThreads * kEach - 1);
  EXPECT_EQ(scripts.back(), "window.__KAVRA_INTERNALS__.runCallback(7, { end: true, index: 400 })");
}

TEST_F(ChannelTest, FetchingTheSameDataTwiceFindsNothingTheSecondTime) {
  argument().send_json_text(jt(json_of_size(10000)));
  EXPECT_EQ(fetch("0").body, json_of_size(10000));
  HttpResponse again = fetch("0");
  EXPECT_EQ(again.status, 200);
  // A failed command still answers with status 200; the `Kavra-Response` header tells success from
  // failure, and the body is the message as a JSON string.
  EXPECT_EQ(*again.headers.find("Kavra-Response"), "error");
  EXPECT_EQ(again.body, R"("data not found")");
}

TEST_F(ChannelTest, FetchNeedsAValidChannelIdHeader) {
  // 4294967296 is one more than a 32-bit unsigned id can hold, and "1 " fails for its trailing
  // space. A malformed id gets the same message as an absent one.
  for (std::string id : {"", "x", "-1", "1.0", "4294967296", "1 ", "\xc3\xa9"}) {
    HttpResponse reply = fetch(id);
    EXPECT_EQ(reply.body, R"("missing channel id header")") << "'" << id << "'";
  }
  // Absent altogether, through the router directly.
  std::vector<InvokeResult> results;
  router.route(
      InvokeRequest{
          std::string(kFetchCommand), 1, 2, "http://localhost/", Json(nullptr), {}, kChannelKey},
      kChannelWebView, [&](InvokeResult result) { results.push_back(std::move(result)); });
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].body, R"("missing channel id header")");
}

TEST_F(ChannelTest, DataIdsArePerWebViewAndNotSharedBetweenThem) {
  // The sizes differ by one byte so that a body handed to the wrong web view would show up in the
  // comparison.
  const std::string a0 = json_of_size(9000), b0 = json_of_size(9001), a1 = json_of_size(9002);
  argument(kChannelWebView).send_json_text(jt(a0));
  argument(kOther).send_json_text(jt(b0));
  argument(kChannelWebView).send_json_text(jt(a1));
  EXPECT_EQ(queue.parked("main"), 2u);
  EXPECT_EQ(queue.parked("other"), 1u);

  // Ids are drawn from one source (in order here): 0 and 2 are main's, 1 other's.
  EXPECT_EQ(fetch("2", kOther).body, R"("data not found")");  // main's id
  EXPECT_EQ(fetch("1", kOther).body, b0);
  // Main still gets this body after the other web view asked for the same id: a refused fetch does
  // not consume it. Bodies can also be collected in a different order from the one they were
  // parked in.
  EXPECT_EQ(fetch("2", kChannelWebView).body, a1);
  EXPECT_EQ(fetch("0", kChannelWebView).body, a0);
}

TEST_F(ChannelTest, ParkedDataIsGoneWhenItsWebViewCloses) {
  ChannelGroup closer(CommandRuntime{}, queue);
  argument().send_json_text(jt(json_of_size(9000)));
  ASSERT_EQ(queue.parked("main"), 1u);

  webviews.remove(kChannelWebView);
  closer.webview_closed(kChannelWebView);
  EXPECT_EQ(queue.parked("main"), 0u);

  // A new web view under the same label starts over and finds nothing.
  const shell::WebViewRef reopened{"main", 3};
  webviews.add(reopened);
  EXPECT_EQ(fetch("0", reopened).body, R"("data not found")");
}

TEST_F(ChannelTest, NothingIsParkedForAWebViewThatIsGone) {
  Channel channel = argument();
  webviews.remove(kChannelWebView);
  // Both bodies are over their limits, so they would be parked if the web view were still open.
  channel.send_json_text(jt(json_of_size(9000)));
  channel.send_raw(std::string(2000, 'x'));
  EXPECT_EQ(queue.parked("main"), 0u);
  EXPECT_TRUE(webviews.scripts().empty());

  // A web view replaced under the same label is not the channel's web view.
  webviews.add(shell::WebViewRef{"main", 9});
  // The label matches but the number, 9 instead of 1, does not. Going by label alone would park
  // this body for a page that never had the channel.
  channel.send_json_text(jt(json_of_size(9000)));
  EXPECT_EQ(queue.parked("main"), 0u);
}

TEST(DataQueue, BodiesBelongToTheDocumentThatParkedThem) {
  DataQueue queue{[next = 0u]() mutable { return next++; }};
  const shell::WebViewRef first{"a", 1, 10};
  // Differs from `first` only in the last number, the document.
  const shell::WebViewRef next_document{"a", 1, 11};
  const shell::WebViewRef other{"b", 2, 12};
  EXPECT_EQ(queue.park(first, jt("1")), 0u);
  EXPECT_EQ(queue.park(first, jt("2")), 1u);
  EXPECT_EQ(queue.park(other, RawBytes{"4"}), 2u);
  // Another document of the same web view, or another web view, finds nothing.
  EXPECT_FALSE(queue.take(next_document, 0));
  EXPECT_FALSE(queue.take(other, 1));
  ASSERT_TRUE(queue.take(first, 0));
  EXPECT_FALSE(queue.take(first, 0));
  // Dropping goes by label and removes what was not yet taken, here the body with id 1, while the
  // one parked for "b" stays.
  queue.drop("a");
  EXPECT_EQ(queue.parked("a"), 0u);
  EXPECT_EQ(queue.parked("b"), 1u);
}

TEST(DataQueue, IdsAreDrawnAtRandomAndNeverTwiceForOneWebView) {
  // A source that repeats itself: the queue draws again until the id is free.
  std::vector<std::uint32_t> draws = {7, 7, 7, 9, 4000000000u};
  DataQueue queue{[draws, i = std::size_t{0}]() mutable { return draws[i++ % draws.size()]; }};
  const shell::WebViewRef main{"main", 1, 1};
  // The first park draws 7. The second draws 7 twice more, finds it in use and settles on 9; the
  // third gets 4000000000, which fits only an unsigned 32-bit id.
  EXPECT_EQ(queue.park(main, jt("1")), 7u);
  EXPECT_EQ(queue.park(main, jt("2")), 9u);
  EXPECT_EQ(queue.park(main, jt("3")), 4000000000u);

  // The system's source: ids do not count up from 0.
  DataQueue system;
  std::set<std::uint32_t> ids;
  for (int i = 0; i < 64; ++i) ids.insert(system.park(main, jt("0")));
  EXPECT_EQ(ids.size(), 64u);
  // 64 distinct ids have 63 as their largest only if they are exactly 0 to 63, which is what a
  // counter would give.
  EXPECT_NE(*ids.rbegin(), 63u);
}

TEST(ChannelReference, AcceptsPrefixAndDecimalU32Only) {
  const std::string format = "`, expected a string in the `__CHANNEL__:ID` format";
  struct Case {
    Json value;
    // Empty when the value must be refused.
    std::optional<std::uint32_t> id;
    std::string shown;  // how a refused value appears in the message
  };
  const std::vector<Case> cases = {
      {"__CHANNEL__:7", 7, ""},
      {"__CHANNEL__:+7", 7, ""},
      {"__CHANNEL__:4294967295", 4294967295u, ""},
      {"__CHANNEL__:x", {}, "__CHANNEL__:x"},
      {"__CHANNEL__:", {}, "__CHANNEL__:"},
      {"7", {}, "7"},
      {"__CHANNEL__:7 ", {}, "__CHANNEL__:7 "},
      {"__CHANNEL__:-7", {}, "__CHANNEL__:-7"},
      {"__CHANNEL__:4294967296", {}, "__CHANNEL__:4294967296"},
      {"__channel__:7", {}, "__channel__:7"},
      {7, {}, "7"},
      {Json::object({{"id", 7}}), {}, R"({"id":7})"},
  };
  for (const auto& c : cases) {
    auto decoded = json_decode::decode<ChannelRef>(c.value);
    if (c.id) {
      ASSERT_TRUE(decoded) << c.value;
      EXPECT_EQ(decoded->id, *c.id);
    } else {
      ASSERT_FALSE(decoded) << c.value;
      // `format` begins with the backtick that closes the quoted value. A refused string is shown
      // without its quotes and other values as JSON text, so the string "7" and the number 7 read
      // alike.
      EXPECT_EQ(decoded.error(), "invalid channel value `" + c.shown + format);
    }
  }
}

TEST(ChannelReference, IsACommandArgumentType) {
  InvokeBody body = Json::parse(R"({"onEvent":"__CHANNEL__:x","handler":"__CHANNEL__:+12"})");
  // The malformed `onEvent` in the same body does no harm here, as only the arguments asked for
  // are decoded. An absent optional argument comes back empty instead of failing the call.
  auto good =
      decode_args("listen", body, Required<ChannelRef>{"handler"}, Optional<ChannelRef>{"missing"});
  ASSERT_TRUE(good) << good.error();
  EXPECT_EQ(std::get<0>(*good), ChannelRef{12});
  EXPECT_FALSE(std::get<1>(*good));

  auto bad = decode_args("listen", body, Required<ChannelRef>{"onEvent"});
  ASSERT_FALSE(bad);
  // The decoder's own message is kept, prefixed with the argument and command names.
  EXPECT_EQ(bad.error(),
            "invalid args `onEvent` for command `listen`: invalid channel value `__CHANNEL__:x`, "
            "expected a string in the `__CHANNEL__:ID` format");
}

}  // namespace
}  // namespace quenora::bridge
