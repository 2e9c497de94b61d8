#include "bridge/ipc_scheme.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "bridge/channel.hpp"
#include "bridge/fake_webviews.hpp"

namespace quenora::bridge {
namespace {

using testing::FakeGate;
using testing::FakeWebViews;
using testing::FunctionGroup;

// The wrong keys in the table below have the same 20 characters in length, so they are told apart
// by content and not by size.
constexpr char kKey[] = "0123456789abcdefghij";
const shell::WebViewRef kMain{"main", 1};

// Wraps each entry in a one-element Headers so that names are compared by the same rule as find().
// Other entries keep their order, and repeated matching headers are all left out.
Headers without(const Headers& headers, std::string_view name) {
  Headers out;
  for (const auto& [key, value] : headers) {
    if (!Headers{{key, value}}.find(name)) out.add(key, value);
  }
  return out;
}

// The baseline that the tests alter. The path decodes to `plugin:test|echo`, and the callback and
// error ids differ so that mixing them up can be noticed.
HttpRequest valid_post() {
  HttpRequest request;
  request.method = "POST";
  request.url = "ipc://localhost/plugin%3Atest%7Cecho";
  request.headers = {{"Content-Type", "application/json"},
                     {"Kavra-Invoke-Key", kKey},
                     {"Origin", "http://localhost:1420"},
                     {"Kavra-Callback", "1"},
                     {"Kavra-Error", "2"}};
  request.body = R"({"a":1})";
  return request;
}

std::string header(const HttpResponse& response, std::string_view name) {
  const std::string* value = response.headers.find(name);
  // The marker has to equal kAbsent, which lets a table row expect a missing header with an
  // ordinary string comparison.
  return value ? *value : "<absent>";
}

// Echoes the payload back: JSON as JSON, bytes as bytes.
void echo(Invoke& invoke) {
  if (const auto* raw = std::get_if<RawBytes>(&invoke.body)) {
    invoke.resolver.resolve_raw(raw->bytes);
  } else {
    invoke.resolver.resolve(std::get<Json>(invoke.body));
  }
}

class IpcSchemeTest : public ::testing::Test {
 protected:
  IpcSchemeTest() {
    webviews.add(kMain);
    auto group = std::make_unique<FunctionGroup>("test");
    group->on("echo", echo).on("fail", [](Invoke& invoke) { invoke.resolver.reject("boom"); });
    // The raw pointer is taken before ownership moves to the router. It stays usable while the
    // router holds the group, and lets tests add commands or read calls later.
    commands = group.get();
    router.register_group(std::move(group));
    router.register_group(std::make_unique<ChannelGroup>(CommandRuntime{}, queue));
  }

  std::vector<HttpResponse> send(HttpRequest request, const shell::WebViewRef& webview = kMain) {
    std::vector<HttpResponse> replies;
    // Each call here is made afresh: the same ids are used again
    // (routing runs a call at most once per document and callback id).
    router.webview_closed(webview);
    scheme.handle(webview, std::move(request),
                  [&](HttpResponse response) { replies.push_back(std::move(response)); });
    return replies;
  }

  FakeWebViews webviews;
  FakeGate gate;
  Router router{kKey, gate};
  DataQueue queue;
  IpcScheme scheme{router, webviews};
  FunctionGroup* commands = nullptr;
};

using Change = std::function<void(HttpRequest&)>;

Change set(std::string name, std::string value) {
  // Captures by value, because the returned function is used after the parameters of set() are
  // gone. The other factories do the same.
  return [=](HttpRequest& r) { r.headers.set(name, value); };
}
Change drop(std::string name) {
  return [=](HttpRequest& r) { r.headers = without(r.headers, name); };
}
Change body(std::string bytes) {
  return [=](HttpRequest& r) { r.body = bytes; };
}
Change method(std::string name) {
  return [=](HttpRequest& r) { r.method = name; };
}
// The text is appended as it stands, so the caller must percent-encode it.
Change path(std::string p) {
  return [=](HttpRequest& r) { r.url = "ipc://localhost/" + p; };
}
// Runs `a` before `b`, so if both touch the same part of the request the second one wins.
Change both(Change a, Change b) {
  return [=](HttpRequest& r) {
    a(r);
    b(r);
  };
}

constexpr int kNoReply = -1;
constexpr char kText[] = "text/plain";
constexpr char kJson[] = "application/json";
constexpr char kBytes[] = "application/octet-stream";
constexpr char kAbsent[] = "<absent>";

// A depth of 2 gives `[[]]`. The table uses 128, the deepest nesting accepted, and 129, the first
// one refused.
std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Rows with two faults show which check comes first: Content-Type, then key, Origin, callback id,
// error id and finally the body. A malformed request gets status 500 with plain text, whereas a
// command that fails gets status 200 with a JSON body and `Kavra-Response: error`. A missing key
// is reported, but a wrong key gets no reply at all.
TEST_F(IpcSchemeTest, AnswersEveryKindOfRequestExactlyAsSpecified) {
  struct Row {
    std::string name;
    Change change;
    int status;
    std::string content_type;
    std::string body;
    std::string kavra_response = kAbsent;
  };
  // The explicit length of 11 is needed because the data begins with a zero byte, at which the
  // usual constructor would stop. The bytes are neither valid UTF-8 nor JSON, so they come back
  // unchanged only if nothing tries to parse them.
  const std::string bytes("\x00\xff{not json", 11);
  const std::vector<Row> rows = {
      {"valid JSON call", [](HttpRequest&) {}, 200, kJson, R"({"a":1})", "ok"},
      {"empty JSON body is {}", body(""), 200, kJson, "{}", "ok"},
      {"JSON with parameters", set("Content-Type", "Application/JSON; charset=utf-8"), 200, kJson,
       R"({"a":1})", "ok"},
      {"no Content-Type: raw bytes", both(drop("Content-Type"), body(bytes)), 200, kBytes, bytes,
       "ok"},
      {"Content-Type not visible ASCII: raw bytes",
       both(set("Content-Type", "application/json\x80"), body(bytes)), 200, kBytes, bytes, "ok"},
      {"octet-stream", both(set("Content-Type", "application/octet-stream"), body(bytes)), 200,
       kBytes, bytes, "ok"},
      {"unparsable Content-Type", set("Content-Type", "json"), 500, kText, "unknown content type"},
      {"Content-Type is checked before the key",
       both(set("Content-Type", "json"), drop("Kavra-Invoke-Key")), 500, kText,
       "unknown content type"},
      {"text/plain", set("Content-Type", "text/plain"), 500, kText,
       "content type text/plain is not implemented"},
      {"the media type is named by its essence", set("Content-Type", "Text/Plain; charset=UTF-8"),
       500, kText, "content type text/plain is not implemented"},
      {"missing key", drop("Kavra-Invoke-Key"), 500, kText, "missing Kavra-Invoke-Key header"},
      {"missing key and Origin reports the key", both(drop("Kavra-Invoke-Key"), drop("Origin")),
       500, kText, "missing Kavra-Invoke-Key header"},
      {"key not visible ASCII", set("Kavra-Invoke-Key", "abc\x01"), 500, kText,
       "Kavra invoke key header value must be a string"},
      {"key with a tab is read, and being wrong is never answered",
       set("Kavra-Invoke-Key", "0123456789\tabcdefghi"), kNoReply, "", ""},
      {"wrong key is never answered", set("Kavra-Invoke-Key", "00000000000000000000"), kNoReply, "",
       ""},
      {"missing Origin", drop("Origin"), 500, kText, "missing Origin header"},
      {"Origin not visible ASCII", set("Origin", "http://h\xc3\xa9.test"), 500, kText,
       "Origin header value must be a string"},
      {"Origin not a URL", set("Origin", "localhost"), 500, kText,
       "Origin header is not a valid URL"},
      {"Origin relative", set("Origin", "/index.html"), 500, kText,
       "Origin header is not a valid URL"},
      {"Origin is checked before the callback", both(set("Origin", "x"), drop("Kavra-Callback")),
       500, kText, "Origin header is not a valid URL"},
      {"missing callback", drop("Kavra-Callback"), 500, kText, "missing Kavra-Callback header"},
      {"callback not visible ASCII", set("Kavra-Callback", "\x7f"), 500, kText,
       "Kavra callback header value must be a string"},
      {"callback +5 accepted", set("Kavra-Callback", "+5"), 200, kJson, R"({"a":1})", "ok"},
      {"callback is checked before the error id",
       both(set("Kavra-Callback", "x"), drop("Kavra-Error")), 500, kText,
       "Kavra callback header value must be a numeric string"},
      {"missing error id", drop("Kavra-Error"), 500, kText, "missing Kavra-Error header"},
      {"error id not visible ASCII", set("Kavra-Error", "\n"), 500, kText,
       "Kavra error header value must be a string"},
      {"error id -5", set("Kavra-Error", "-5"), 500, kText,
       "Kavra error header value must be a numeric string"},
      {"headers are checked before the body", both(body("{"), drop("Kavra-Error")), 500, kText,
       "missing Kavra-Error header"},
      {"body that is not JSON", body(R"({"a":)"), 500, kText,
       "parse error at line 1, column 6: syntax error while parsing value - unexpected end of "
       "input; expected '[', '{', or a literal"},
      {"JSON nested 128 deep", body(nested_arrays(128)), 200, kJson, nested_arrays(128), "ok"},
      {"JSON nested 129 deep", body(nested_arrays(129)), 500, kText, "recursion limit exceeded"},
      {"command error", path("plugin%3Atest%7Cfail"), 200, kJson, R"("boom")", "error"},
      {"unknown command", path("plugin%3Atest%7Cnope"), 200, kJson, R"("Command nope not found")",
       "error"},
      {"GET", method("GET"), 405, kText, "only POST and OPTIONS are allowed"},
      {"PUT", method("PUT"), 405, kText, "only POST and OPTIONS are allowed"},
      {"OPTIONS", method("OPTIONS"), 200, kAbsent, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from a fresh valid request, so changes do not carry over from one row to the
    // next.
    HttpRequest request = valid_post();
    row.change(request);
    auto replies = send(std::move(request));
    if (row.status == kNoReply) {
      EXPECT_TRUE(replies.empty());
      continue;
    }
    ASSERT_EQ(replies.size(), 1u);
    const HttpResponse& reply = replies[0];
    EXPECT_EQ(reply.status, row.status);
    EXPECT_EQ(header(reply, "Content-Type"), row.content_type);
    EXPECT_EQ(reply.body, row.body);
    EXPECT_EQ(header(reply, "Kavra-Response"), row.kavra_response);
    // These two are expected on errors and preflights too. Without the first a page from another
    // origin could not read the reply, and without the second its script could not see
    // `Kavra-Response`.
    EXPECT_EQ(header(reply, "Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(header(reply, "Access-Control-Expose-Headers"), "Kavra-Response");
  }
}

TEST_F(IpcSchemeTest, OptionsAllowsEveryHeaderAndIsCachedForTwoHours) {
  HttpRequest request = valid_post();
  request.method = "OPTIONS";
  auto replies = send(std::move(request));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].status, 200);
  EXPECT_EQ(header(replies[0], "Access-Control-Allow-Headers"), "*");
  // Chromium's (and so WebView2's) upper bound for a cached preflight.
  EXPECT_EQ(header(replies[0], "Access-Control-Max-Age"), "7200");
}

// The empty headers alone would give the missing-key message, so the text expected here proves
// that the web view is looked up before the request is parsed.
TEST_F(IpcSchemeTest, PostFromAWebViewThatIsGoneIsRefusedBeforeParsing) {
  webviews.remove(kMain);
  HttpRequest request = valid_post();
  request.headers = {};  // would fail parsing otherwise
  auto replies = send(std::move(request));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].status, 500);
  EXPECT_EQ(replies[0].body, "failed to acquire webview reference");
  EXPECT_TRUE(commands->calls().empty());
}

TEST_F(IpcSchemeTest, RefusalOfTheAccessGateIsACommandError) {
  gate.refuse = true;
  auto replies = send(valid_post());
  ASSERT_EQ(replies.size(), 1u);
  // A refusal counts as an outcome of the command, so the status stays 200 and the reason arrives
  // as a JSON string, quotes included.
  EXPECT_EQ(replies[0].status, 200);
  EXPECT_EQ(header(replies[0], "Kavra-Response"), "error");
  EXPECT_EQ(replies[0].body, R"("Command plugin:test|echo not allowed by ACL")");
}

TEST_F(IpcSchemeTest, CommandSeesPayloadUrlAndAllHeaders) {
  HttpRequest request = valid_post();
  request.headers.add("X-Extra", "yes");
  request.body = R"({"b":[1,2],"a":"x"})";
  ASSERT_EQ(send(std::move(request)).size(), 1u);
  auto calls = commands->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(std::get<Json>(calls[0].body), Json::parse(R"({"a":"x","b":[1,2]})"));
  // The command gets the Origin in serialized form, with a trailing slash, not the address of the
  // request itself.
  EXPECT_EQ(calls[0].url, "http://localhost:1420/");
  // The header was added as `X-Extra`, so finding it in lower case shows that names are matched
  // without regard to case.
  ASSERT_NE(calls[0].headers.find("x-extra"), nullptr);
  EXPECT_EQ(*calls[0].headers.find("x-extra"), "yes");
  EXPECT_EQ(*calls[0].headers.find("Kavra-Callback"), "1");
}

TEST_F(IpcSchemeTest, ReplyFromAnotherThreadAfterHandleReturnedIsTheOnlyReply) {
  std::thread worker;
  commands->on("later", [&](Invoke& invoke) {
    // Copies the resolver instead of referring to `invoke`, since handle() may return before the
    // thread uses it. The first answer is delivered and the second is dropped.
    worker = std::thread([resolver = invoke.resolver] {
      resolver.resolve(Json("late"));
      resolver.reject("second answer");
    });
  });
  std::mutex mutex;
  std::vector<HttpResponse> replies;
  HttpRequest request = valid_post();
  request.url = "ipc://localhost/plugin%3Atest%7Clater";
  // The callback runs on the worker thread, so it locks a mutex around the vector that the test
  // thread owns.
  scheme.handle(kMain, std::move(request), [&](HttpResponse response) {
    std::lock_guard lock(mutex);
    replies.push_back(std::move(response));
  });
  // Joining first makes sure that both answers have been attempted, and lets the test read the
  // replies without the lock. A thread still joinable at the end of the test would terminate the
  // program.
  worker.join();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].body, R"("late")");
  EXPECT_EQ(header(replies[0], "Kavra-Response"), "ok");
  EXPECT_EQ(header(replies[0], "Access-Control-Allow-Origin"), "*");
}

// The exception's text becomes the error value, just as if the command had called reject() with
// it.
TEST_F(IpcSchemeTest, ACommandThatThrowsIsAnsweredOnce) {
  commands->on("throws", [](Invoke&) -> void { throw std::runtime_error("kaput"); });
  HttpRequest request = valid_post();
  request.url = "ipc://localhost/plugin%3Atest%7Cthrows";
  auto replies = send(std::move(request));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].body, R"("kaput")");
  EXPECT_EQ(header(replies[0], "Kavra-Response"), "error");
}

// ---------------------------------------------------------------------------
// parse_ipc_request
// ---------------------------------------------------------------------------

TEST(IpcRequestParsing, CommandNameComesFromThePercentDecodedPath) {
  struct Case {
    std::string url, cmd;
  };
  const std::vector<Case> cases = {
      {"ipc://localhost/plugin%3Awindow%7Ctitle", "plugin:window|title"},
      {"ipc://localhost/plugin:window|title", "plugin:window|title"},
      {"ipc://localhost/", ""},
      {"ipc://localhost", ""},
      {"ipc://localhost/%2Fslash", "/slash"},  // only the path's own "/" is removed
      {"ipc://localhost/a%FFb",
       "a\xEF\xBF\xBD"
       "b"},
      {"ipc://localhost/a%20b?query=1#frag", "a b"},
      {"ipc://localhost?x=/y", ""},
  };
  for (const auto& c : cases) {
    HttpRequest request = valid_post();
    request.url = c.url;
    auto parsed = parse_ipc_request(std::move(request));
    ASSERT_TRUE(parsed) << c.url << ": " << parsed.error();
    EXPECT_EQ(parsed->cmd, c.cmd) << c.url;
  }
}

// 4294967295 is the largest value that fits and 4294967296 is one too many, so it is refused
// rather than wrapped to 0. An empty expected id marks text that must be refused, including a
// leading space and a doubled plus sign.
TEST(IpcRequestParsing, IdsAreDecimalU32WithOptionalPlus) {
  struct Case {
    std::string text;
    std::optional<std::uint32_t> id;
  };
  const std::vector<Case> cases = {
      {"5", 5},    {"+5", 5},   {"0", 0},           {"4294967295", 4294967295u}, {"-5", {}},
      {"5.0", {}}, {"", {}},    {"4294967296", {}}, {"99999999999", {}},         {" 5", {}},
      {"0x5", {}}, {"++5", {}},
  };
  for (const auto& c : cases) {
    // Only one of the two headers is changed at a time while the other keeps its valid id, so the
    // field compared below must come from the header under test.
    for (const char* name : {"Kavra-Callback", "Kavra-Error"}) {
      HttpRequest request = valid_post();
      request.headers.set(name, c.text);
      auto parsed = parse_ipc_request(std::move(request));
      SCOPED_TRACE(std::string(name) + ": '" + c.text + "'");
      if (!c.id) {
        ASSERT_FALSE(parsed);
        EXPECT_TRUE(parsed.error().ends_with("header value must be a numeric string"));
        continue;
      }
      ASSERT_TRUE(parsed);
      EXPECT_EQ(std::string(name) == "Kavra-Callback" ? parsed->callback : parsed->error, *c.id);
    }
  }
}

TEST(IpcRequestParsing, RawBodyIsMovedIntoTheCallNotCopied) {
  HttpRequest request = valid_post();
  request.headers.set("Content-Type", "application/octet-stream");
  // One mebibyte is far beyond what a string stores inside itself, so moving it hands over the
  // heap buffer and keeps its address. A copy anywhere on the way would give a different address.
  std::string big(1 << 20, 'x');
  const char* bytes = big.data();
  request.body = std::move(big);
  auto parsed = parse_ipc_request(std::move(request));
  ASSERT_TRUE(parsed);
  const auto& raw = std::get<RawBytes>(parsed->body);
  EXPECT_EQ(raw.bytes.size(), 1u << 20);
  EXPECT_EQ(raw.bytes.data(), bytes);
}

TEST(IpcRequestParsing, KeepsKeyAndSerializedOrigin) {
  HttpRequest request = valid_post();
  // Scheme and host are lowercased, port 443 is dropped as the default for https, and an empty
  // path becomes `/`.
  request.headers.set("Origin", "HTTPS://Example.COM:443");
  auto parsed = parse_ipc_request(std::move(request));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->invoke_key, kKey);
  EXPECT_EQ(parsed->url, "https://example.com/");
}

// From 16384 bytes up, the parser asks the callback which members of the command are byte arrays
// and stores those as binary instead of as a list of numbers. At 16383 bytes the callback is not
// used and `rgba` stays an ordinary array.
TEST(IpcRequestParsing, LargeBodiesAskForTheCommandsByteArraysOnce) {
  // {"rgba":[7,7,...],"pad":"..."} of exactly `size` bytes.
  auto body_of_size = [](std::size_t size) {
    std::string text = R"({"rgba":[7,7,7,7],"pad":")";
    // The text so far is 25 characters and the closing quote and brace add 2, so a size of 16383
    // needs 16356 padding characters. Sizes under 27 would make the unsigned subtraction wrap.
    text.append(size - text.size() - 2, 'p');
    return text + "\"}";
  };
  struct Case {
    std::size_t size;
    bool asked;
  };
  const std::vector<Case> cases = {{16 * 1024 - 1, false}, {16 * 1024, true}, {64 * 1024, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    HttpRequest request = valid_post();
    request.url = "ipc://localhost/plugin%3Aimage%7Cnew";
    request.body = body_of_size(c.size);
    ASSERT_EQ(request.body.size(), c.size);
    std::vector<std::string> asked;
    // Static storage keeps the array alive for the span that the callback returns, and lets the
    // lambda use it without capturing it.
    static constexpr std::string_view kMembers[] = {"rgba"};
    auto parsed = parse_ipc_request(std::move(request), [&](std::string_view cmd) {
      asked.emplace_back(cmd);
      return std::span<const std::string_view>(kMembers);
    });
    ASSERT_TRUE(parsed) << parsed.error();
    const Json& rgba = std::get<Json>(parsed->body)["rgba"];
    if (c.asked) {
      // Comparing the whole list checks both that the callback ran exactly once and that it
      // received the decoded command name.
      EXPECT_EQ(asked, std::vector<std::string>{"plugin:image|new"});
      ASSERT_TRUE(rgba.is_binary());
      const auto& bytes = rgba.get_binary();
      EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                (std::vector<std::uint8_t>{7, 7, 7, 7}));
    } else {
      EXPECT_TRUE(asked.empty());
      EXPECT_EQ(rgba, Json::parse("[7,7,7,7]"));
    }
  }
}

}  // namespace
}  // namespace quenora::bridge
