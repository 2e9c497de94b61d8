// One call, end to end, on the headless host: a request built as the page's
// script builds it goes into the main web view's "ipc" scheme (or its message
// channel) and the reply comes back through the whole shell.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "json_text_literal.hpp"
#include "shell_harness.hpp"

namespace quenora::testing {
using quenora::testing::jt;
namespace {

struct Case {
  const char* cmd;
  const char* body;
  const char* response;  // Kavra-Response
  const char* reply;     // body
};

// The Windows program is built with the NSIS installer's marker; any other
// build that was never packaged has no bundle type.
#if defined(_WIN32)
constexpr const char* kBundleType = R"("nsis")";
#else
constexpr const char* kBundleType = "null";
#endif

TEST(BridgeEndToEnd, CustomProtocolRepliesThroughTheWholeShell) {
  ShellHarness shell;
  const Case cases[] = {
      {"plugin:app|version", "{}", "ok", R"("1.0.0")"},
      {"plugin:app|name", "{}", "ok", R"("Quenora")"},
      {"plugin:app|identifier", "", "ok", R"("py.brevalon.escritorio")"},
      {"plugin:app|kavra_version", "{}", "ok", R"("2.12.1")"},
      {"plugin:app|bundle_type", "{}", "ok", kBundleType},
      {"plugin:app|supports_multiple_windows", "{}", "ok", "true"},
      {"plugin:path|join", R"({"paths":["a","b"]})", "ok", R"("a\\b")"},
      {"plugin:path|basename", R"({"path":"C:\\a\\b.txt","ext":".txt"})", "ok", R"("b")"},
      {"plugin:window|title", "{}", "ok", R"("Quenora")"},
      {"plugin:window|inner_size", "{}", "ok", R"({"width":1280,"height":800})"},
      {"plugin:window|is_maximized", R"({"label":"nowhere"})", "error", R"("window not found")"},
      {"plugin:webview|get_all_webviews", "{}", "ok",
       R"([{"window_label":"main","label":"main"}])"},
      {"plugin:webview|webview_size", "{}", "ok", R"({"width":1280,"height":800})"},
      // Refused by access control, exact texts.
      {"plugin:app|exit", R"({"code":3})", "error",
       R"("Command plugin:app|exit not allowed by ACL")"},
      {"plugin:window|set_title", "{}", "error",
       R"("Command plugin:window|set_title not allowed by ACL")"},
      {"plugin:window|set_badge_label", "{}", "error",
       R"("Command plugin:window|set_badge_label not allowed by ACL")"},
      {"plugin:webview|create_webview_window", "{}", "error",
       R"("Command plugin:webview|create_webview_window not allowed by ACL")"},
      {"plugin:nosuchgroup|x", "{}", "error",
       R"("Command plugin:nosuchgroup|x not allowed by ACL")"},
      {"plugin:", "{}", "error", R"("Command plugin: not allowed by ACL")"},
      {"plugin:Window|title", "{}", "error", R"("Command plugin:Window|title not allowed by ACL")"},
      // Admitted, then answered by routing.
      {"plugin:tray|new", "{}", "error", R"("plugin tray not found")"},
      {"plugin:app|register_listener", "{}", "error", R"("Command register_listener not found")"},
      {"plugin:window|activity_name", "{}", "error", R"("Command activity_name not found")"},
      {"plugin:window|scene_identifier", "{}", "error", R"("Command scene_identifier not found")"},
      {"plugin:webview|internal_toggle_devtools", "{}", "error",
       R"("Command internal_toggle_devtools not found")"},
      {"hello", "{}", "error", R"("Command hello not found")"},
      {"plugin:__KAVRA_CHANNEL__|fetch", "{}", "error", R"("missing channel id header")"},
      // Argument decoding.
      {"plugin:path|join", R"({"paths":5})", "error",
       R"("invalid args `paths` for command `join`: invalid type: integer `5`, expected a sequence")"},
      {"plugin:path|join", "{}", "error",
       R"("invalid args `paths` for command `join`: command join missing required key paths")"},
      {"plugin:path|resolve_directory", R"({"directory":24})", "error",
       R"("invalid args `directory` for command `resolve_directory`: invalid value: 24, expected one of: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23")"},
      {"plugin:event|listen", "{}", "error",
       R"("invalid args `event` for command `listen`: command listen missing required key event")"},
      {"plugin:event|listen", R"({"event":"a b","target":{"kind":"Any"},"handler":1})", "error",
       R"("invalid args `event` for command `listen`: Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.")"},
      {"plugin:image|size", R"({"rid":"x"})", "error",
       R"("invalid args `rid` for command `size`: invalid type: string \"x\", expected u32")"},
  };
  for (const auto& c : cases) {
    auto response = shell.invoke(c.cmd, c.body);
    ASSERT_TRUE(response) << c.cmd;
    EXPECT_EQ(response->status, 200) << c.cmd;
    ASSERT_NE(response->headers.find("Kavra-Response"), nullptr) << c.cmd;
    EXPECT_EQ(*response->headers.find("Kavra-Response"), c.response) << c.cmd;
    EXPECT_EQ(response->body, c.reply) << c.cmd;
    EXPECT_EQ(*response->headers.find("Access-Control-Allow-Origin"), "*");
  }
}

TEST(BridgeEndToEnd, PageOfAnotherOriginIsRefusedEveryGroupCommand) {
  ShellHarness shell;
  // The first test gets "ok" for plugin:app|version, so the changed origin alone accounts for the
  // refusal here.
  shell.page_origin = "https://elsewhere.example";
  auto refused = shell.invoke("plugin:app|version");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->body, R"("Command plugin:app|version not allowed by ACL")");
  // The channel fetch is not held back by the origin: its answer is the complaint about the
  // missing header, the same as for the shell's own page, and not the access control text.
  auto fetch = shell.invoke("plugin:__KAVRA_CHANNEL__|fetch");
  ASSERT_TRUE(fetch);
  EXPECT_EQ(fetch->body, R"("missing channel id header")");
}

TEST(BridgeEndToEnd, RawBytesReplyAndImageRoundTrip) {
  ShellHarness shell;
  auto created = shell.invoke("plugin:image|new", R"({"rgba":[255,0,0,255],"width":1,"height":1})");
  ASSERT_TRUE(created);
  ASSERT_EQ(*created->headers.find("Kavra-Response"), "ok");
  // The body is the bare resource id as JSON text, so it can be spliced into the next request
  // bodies without parsing.
  std::string rid = created->body;
  auto size = shell.invoke("plugin:image|size", R"({"rid":)" + rid + "}");
  EXPECT_EQ(size->body, R"({"width":1,"height":1})");
  auto rgba = shell.invoke("plugin:image|rgba", R"({"rid":)" + rid + "}");
  EXPECT_EQ(*rgba->headers.find("Content-Type"), "application/octet-stream");
  // The length 4 is needed because the pixel contains zero bytes; built from the literal alone,
  // the string would end after the first byte.
  EXPECT_EQ(rgba->body, std::string("\xff\x00\x00\xff", 4));
  EXPECT_EQ(shell.invoke("plugin:resources|close", R"({"rid":)" + rid + "}")->body, "null");
  // The first close answers null and removes the id, so the same request now fails with an error
  // that quotes it.
  EXPECT_EQ(shell.invoke("plugin:resources|close", R"({"rid":)" + rid + "}")->body,
            "\"The resource id " + rid + " is invalid.\"");
}

// A large image: its pixels travel the fast path straight into bytes; one
// value out of range makes the same error as ever.
TEST(BridgeEndToEnd, LargeImageBodiesComeThroughByteForByte) {
  ShellHarness shell;
  constexpr int kSide = 64;
  std::string pixels;
  // The array and the object are left open so that the same text can be finished in two ways: with
  // "]}" for the valid image and with ",256]}" for the refused one.
  std::string text = R"({"width":64,"height":64,"rgba":[)";
  for (int i = 0; i < kSide * kSide * 4; ++i) {
    // As 37 is odd, any 256 successive values of i give every byte value once, zeros and bytes
    // above 127 included. For i = 7 the product 259 wraps to 3. A lost or shifted byte therefore
    // shows up in the comparison.
    const int value = (i * 37) & 0xff;
    pixels.push_back(static_cast<char>(value));
    text += (i ? ", " : "") + std::to_string(value);
  }
  auto created = shell.invoke("plugin:image|new", text + "]}");
  ASSERT_TRUE(created);
  ASSERT_EQ(*created->headers.find("Kavra-Response"), "ok") << created->body;
  auto rgba = shell.invoke("plugin:image|rgba", R"({"rid":)" + created->body + "}");
  EXPECT_EQ(rgba->body, pixels);

  // This array has 16385 numbers, one more than 64 * 64 * 4, yet the error is about the value 256,
  // which does not fit a byte, and not about the length.
  auto refused = shell.invoke("plugin:image|new", text + ",256]}");
  ASSERT_TRUE(refused);
  EXPECT_EQ(*refused->headers.find("Kavra-Response"), "error");
  EXPECT_EQ(
      refused->body,
      R"("invalid args `rgba` for command `new`: invalid value: integer `256`, expected u8")");
}

TEST(BridgeEndToEnd, MessageChannelRepliesByScript) {
  ShellHarness shell;
  // Each call with ids of its own: 7 and 8, then 9 and 10.
  std::uint32_t next_id = 7;
  auto post = [&](const std::string& cmd, const std::string& payload) {
    const std::uint32_t callback = next_id++;
    const std::uint32_t error = next_id++;
    Json message = {{"cmd", cmd},         {"callback", callback},
                    {"error", error},     {"payload", Json::parse(payload)},
                    {"options", nullptr}, {"__KAVRA_INVOKE_KEY__", shell.key()}};
    shell.webview().post_message_from(shell.page_origin + "/", message.dump());
    return shell.wait_for_scripts();
  };
  auto version = post("plugin:app|version", "{}");
  ASSERT_EQ(version.size(), 1u);
  EXPECT_EQ(version[0], R"(window.__KAVRA_INTERNALS__.runCallback(7, "1.0.0"))");
  auto refused = post("plugin:app|exit", R"({"code":1})");
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(
      refused[0],
      R"(window.__KAVRA_INTERNALS__.runCallback(10, "Command plugin:app|exit not allowed by ACL"))");

  shell.webview().post_message("{not json");
  auto bad = shell.wait_for_scripts();
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_TRUE(bad[0].starts_with("console.error(\"")) << bad[0];
}

TEST(BridgeEndToEnd, EventsReachListenersOfTheMainWebView) {
  ShellHarness shell;
  auto listened = shell.invoke(
      "plugin:event|listen",
      R"({"event":"my-event/1:x_y","target":{"kind":"Window","label":"main"},"handler":42})");
  ASSERT_TRUE(listened);
  ASSERT_EQ(*listened->headers.find("Kavra-Response"), "ok");
  std::string id = listened->body;
  // Takes the script that listening itself causes out of the way; otherwise the wait after emit_to
  // would return it along with the event or in its place.
  shell.wait_for_scripts();  // the listen script
  auto emitted = shell.invoke(
      "plugin:event|emit_to",
      R"({"target":{"kind":"Window","label":"main"},"event":"my-event/1:x_y","payload":{"b":1,"a":2}})");
  ASSERT_EQ(emitted->body, "null");
  auto delivered = shell.wait_for_scripts();
  ASSERT_EQ(delivered.size(), 1u);
  // The payload was sent as {"b":1,"a":2} but arrives with its keys sorted, so a page must not
  // rely on key order. The list after it holds the ids of the listeners to call, here just the one
  // returned above.
  EXPECT_NE(
      delivered[0].find(R"({event: 'my-event/1:x_y', payload: {"a":2,"b":1}}, [)" + id + "])"),
      std::string::npos)
      << delivered[0];
}

TEST(BridgeEndToEnd, WindowEventsAndTheCloseHandshake) {
  ShellHarness shell;
  shell.invoke(
      "plugin:event|listen",
      R"({"event":"kavra://resize","target":{"kind":"Window","label":"main"},"handler":1})");
  // Clears the listen script so that the next wait yields the resize event alone.
  shell.wait_for_scripts();
  shell.window().user_resize({1000, 700});
  auto resize = shell.wait_for_scripts();
  ASSERT_EQ(resize.size(), 1u);
  EXPECT_NE(resize[0].find(R"(payload: {"width":1000,"height":700})"), std::string::npos);

  // Resizing below the minimum stops at the minimum.
  shell.window().user_resize({10, 10});
  auto minimum = shell.wait_for_scripts();
  ASSERT_EQ(minimum.size(), 1u);
  // Both sides are raised separately, 10 to 360 and 10 to 560, and the page is told the size the
  // window really got, not the one asked for.
  EXPECT_NE(minimum[0].find(R"({"width":360,"height":560})"), std::string::npos);

  // A page listening for close requests on its own window holds it open.
  shell.invoke(
      "plugin:event|listen",
      R"({"event":"kavra://close-requested","target":{"kind":"Window","label":"main"},"handler":2})");
  shell.wait_for_scripts();
  shell.window().user_close();
  auto close = shell.wait_for_scripts();
  ASSERT_EQ(close.size(), 1u);
  EXPECT_NE(close[0].find("'kavra://close-requested', payload: null"), std::string::npos);
  // The user's close has turned into an event for the page: the window lives on, and with it the
  // program, until something else closes it. Without such a listener the window goes at once, as
  // the next test shows.
  EXPECT_FALSE(shell.window().destroyed());
  EXPECT_FALSE(shell.host.exit_requested());
}

TEST(BridgeEndToEnd, ClosingTheLastWindowRequestsExitZero) {
  ShellHarness shell;
  shell.window().user_close();
  // The close is carried out by work queued on the host, so the loop has to drain before the
  // results are read.
  shell.host.run_until_idle();
  EXPECT_EQ(shell.host.exit_code(), 0);
  EXPECT_TRUE(shell.app->shell().window_labels().empty());
}

TEST(BridgeEndToEnd, ClosedWebViewLosesItsParkedDataAndListeners) {
  ShellHarness shell;
  auto listened =
      shell.invoke("plugin:event|listen", R"({"event":"x","target":{"kind":"Any"},"handler":1})");
  ASSERT_TRUE(listened);
  ASSERT_EQ(*listened->headers.find("Kavra-Response"), "ok") << listened->body;
  shell::WebViewRef ref = shell.app->shell().webviews().at(0);
  ASSERT_EQ(shell.app->events().page_listener_ids(ref.label, "x").size(), 1u);
  shell.app->data_queue().park(ref, testing::jt("{}"));
  ASSERT_EQ(shell.app->data_queue().parked(ref.label), 1u);
  shell.webview().close_by_script();
  shell.host.run_until_idle();
  EXPECT_EQ(shell.app->data_queue().parked(ref.label), 0u);
  EXPECT_TRUE(shell.app->events().page_listener_ids(ref.label, "x").empty());
  EXPECT_FALSE(shell.app->shell().is_current(ref));
  // The window itself stays open.
  EXPECT_EQ(shell.app->shell().window_labels(), std::vector<std::string>{"main"});
}

// The page package's test double refuses calls with the shell's own texts:
// its tests hold it to packages/quenora-api/test/refusals.json, and this
// test holds the whole shell to the same table. Read from the source folder,
// which the Windows test programs under Wine need not see; what the table
// checks is the portable core's, the same there.
#if !defined(_WIN32)
TEST(BridgeEndToEnd, TheShellRefusesThePagePackagesTableWithItsTexts) {
  const std::string path = std::string(QUENORA_PAGE_PACKAGE_DIR) + "/test/refusals.json";
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file) << path;
  std::stringstream text;
  text << file.rdbuf();
  const Json table = Json::parse(text.str());
  ASSERT_FALSE(table.at("cases").empty());
  ShellHarness shell;
  for (const auto& c : table.at("cases")) {
    const std::string cmd = c.at("cmd").get<std::string>();
    auto response = shell.invoke(cmd, c.at("payload").dump());
    ASSERT_TRUE(response) << cmd;
    ASSERT_NE(response->headers.find("Kavra-Response"), nullptr) << cmd;
    EXPECT_EQ(*response->headers.find("Kavra-Response"), "error") << cmd;
    EXPECT_EQ(response->body, Json(c.at("error").get<std::string>()).dump())
        << cmd << " " << c.at("payload").dump();
  }
}
#endif

}  // namespace
}  // namespace quenora::testing
