/*
 * Runs the web view commands against a whole shell on the headless host, calling the group
 * directly as the main web view. Each answer is flattened to one string, with errors marked by a
 * prefix, and compared with exact JSON text. Where an effect matters beyond the answer, the test
 * reads it from the headless web view or window.
 */
#include "commands/webview_commands.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell_harness.hpp"
#include "group_call.hpp"
#include "shell/shell.hpp"

namespace quenora::commands {
namespace {

using bridge::InvokeResult;

class WebViewCommandsTest : public ::testing::Test {
 protected:
  WebViewCommandsTest() { harness.host.run_until_idle(); }

  shell::WebViewRef main_ref() {
    for (const auto& ref : harness.app->shell().webviews())
      if (ref.label == "main") return ref;
    return {};
  }
  std::string answer(const std::string& command, Json body = Json::object()) {
    auto result = testing::call_group(group, main_ref(), command, std::move(body));
    EXPECT_TRUE(result.handled) << command;
    // A call left unanswered gives plain text that matches no JSON answer, so the comparison fails
    // instead of reading an empty optional.
    if (!result.result) return "no answer";
    return (result.result->kind == InvokeResult::Kind::Error ? "error: " : "") +
           result.result->body;
  }
  host::headless::HeadlessWebView& webview(const std::string& label = "main") {
    return harness.webview(label);
  }

  testing::ShellHarness harness;
  // Built from harness.app, so harness must stay declared before it.
  WebViewCommands group{bridge::CommandRuntime{nullptr, &harness.app->shell()},
                        harness.app->shell()};
};

TEST_F(WebViewCommandsTest, TheWebViewFillsItsWindow) {
  EXPECT_EQ(answer("get_all_webviews"), R"([{"window_label":"main","label":"main"}])");
  EXPECT_EQ(answer("webview_size"), R"({"width":1280,"height":800})");
  EXPECT_EQ(answer("webview_position"), R"({"x":0,"y":0})");
  EXPECT_EQ(answer("webview_size", {{"label", "nowhere"}}), R"(error: "webview not found")");
}

TEST_F(WebViewCommandsTest, BoundsFocusZoomAndBackgroundReachTheWebView) {
  harness.window().change_scale(2);
  // At scale 2 the logical 100 x 50 becomes 200 x 100 physical pixels, while the physical position
  // 3, 4 is kept as it is.
  EXPECT_EQ(answer("set_webview_size", {{"value", {{"Logical", {100, 50}}}}}), "null");
  EXPECT_EQ(answer("set_webview_position", {{"value", {{"Physical", {{"x", 3}, {"y", 4}}}}}}),
            "null");
  EXPECT_EQ(webview().bounds(), (host::WebViewBounds{{3, 4}, {200, 100}}));
  EXPECT_EQ(answer("webview_size"), R"({"width":200,"height":100})");

  struct Case {
    const char* command;
    Json value;
  };
  const std::vector<Case> cases{
      {"set_webview_zoom", 1.5},
      {"set_webview_auto_resize", false},
      {"set_webview_background_color", {1, 2, 3}},
      {"set_webview_background_color", nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(answer(c.command, {{"value", c.value}}), "null") << c.command;
  }
  EXPECT_EQ(answer("set_webview_focus"), "null");
  EXPECT_EQ(answer("webview_hide"), "null");
  EXPECT_EQ(answer("webview_show"), "null");
  EXPECT_EQ(answer("clear_all_browsing_data"), "null");
  EXPECT_EQ(
      answer("set_webview_zoom", {{"value", "big"}}),
      R"(error: "invalid args `value` for command `set_webview_zoom`: invalid type: string \"big\", expected f64")");

  // Discards the scripts evaluated so far, so that the list below holds only the one print adds.
  webview().take_evaluated();
  EXPECT_EQ(answer("print"), "null");
  EXPECT_EQ(webview().take_evaluated(), std::vector<std::string>{"window.print()"});
}

TEST_F(WebViewCommandsTest, ReparentAndCreateWebViewAreRefused) {
  // The window name is checked before the general refusal, so an unknown one gets its own error.
  EXPECT_EQ(answer("reparent", {{"window", "nowhere"}}), R"(error: "window not found")");
  EXPECT_EQ(answer("reparent", {{"window", "main"}}),
            R"(error: "cannot reparent when using a WebviewWindow")");
  // An argument the command has no use for changes nothing: the answer is still the refusal, to
  // which dump() adds the quotes an error body carries.
  EXPECT_EQ(answer("create_webview", {{"anything", 1}}),
            "error: " + Json(std::string(kMultiWebViewDisabled)).dump());
}

TEST_F(WebViewCommandsTest, CreatesWindowsWithTheirWebViewAndClosesAWebViewAlone) {
  EXPECT_EQ(answer("create_webview_window", {{"options", {{"label", "docs"}}}}), "null");
  ASSERT_NE(harness.host.window("docs"), nullptr);
  EXPECT_EQ(harness.host.window("docs")->title(), "Kavra App");
  EXPECT_EQ(answer("create_webview_window", {{"options", {{"label", "docs"}}}}),
            R"(error: "a window with label `docs` already exists")");
  auto all = Json::parse(answer("get_all_webviews"));
  EXPECT_EQ(all.size(), 2u);

  EXPECT_EQ(answer("webview_close", {{"label", "docs"}}), "null");
  // Lets the close finish before the checks. The window itself stays open with no web view in it,
  // and get_all_webviews stops listing the label.
  harness.host.run_until_idle();
  EXPECT_TRUE(harness.host.window("docs")->webviews().empty());
  EXPECT_EQ(answer("webview_size", {{"label", "docs"}}), R"(error: "webview not found")");
  EXPECT_EQ(answer("get_all_webviews"), R"([{"window_label":"main","label":"main"}])");
}

}  // namespace
}  // namespace quenora::commands
