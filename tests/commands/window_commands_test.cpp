/*
 * Runs the window commands end to end on a headless host and checks both sides: the JSON text a
 * page would get back, and the state the host window ends up in. Calls go out as the main web
 * view, so a command without a label acts on the main window. Most cases set something, read the
 * answer, then look at the window, and steps within a test build on the state left by earlier
 * ones. Creating and closing windows also needs the host loop to run before the result can be
 * seen.
 */
#include "commands/window_commands.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell_harness.hpp"
#include "commands/image_commands.hpp"
#include "group_call.hpp"
#include "shell/shell.hpp"

namespace quenora::commands {
namespace {

using bridge::InvokeResult;
using host::WindowFlag;
using host::headless::HeadlessWindow;

// The whole shell on the headless host; the group is called directly, as
// routing hands it a call the access check has admitted, from the main web
// view's page.
class WindowCommandsTest : public ::testing::Test {
 protected:
  WindowCommandsTest() {
    // Calls run on the test thread, which is the headless loop's main thread.
    harness.host.run_until_idle();
  }

  shell::WebViewRef main_ref() {
    for (const auto& ref : shell().webviews())
      if (ref.label == "main") return ref;
    return {};
  }

  InvokeResult call(const std::string& command, Json body = Json::object()) {
    auto result = testing::call_group(group, main_ref(), command, std::move(body));
    EXPECT_TRUE(result.handled) << command;
    EXPECT_TRUE(result.result.has_value()) << command;
    return result.result.value_or(InvokeResult{});
  }
  // The answer's JSON text, or the error text in quotes after "error: ".
  std::string answer(const std::string& command, Json body = Json::object()) {
    auto result = call(command, std::move(body));
    return (result.kind == InvokeResult::Kind::Error ? "error: " : "") + result.body;
  }

  shell::Shell& shell() { return harness.app->shell(); }
  HeadlessWindow& window(const std::string& label = "main") { return harness.window(label); }

  testing::ShellHarness harness;
  // The group works on the harness's own shell and resources, so harness has to be built before
  // it.
  WindowCommands group{bridge::CommandRuntime{nullptr, &harness.app->shell()}, harness.app->shell(),
                       harness.app->resources()};
};

TEST_F(WindowCommandsTest, QueriesAnswerWhatTheWindowReports) {
  window().user_move({40, 50});
  struct Case {
    const char* command;
    std::string expected;
  };
  // Answers are compared as exact text, so the form of a number counts too: a scale of 1 is
  // written 1.0, while pixel counts have no decimal point.
  const std::vector<Case> cases{
      {"scale_factor", "1.0"},
      {"inner_size", R"({"width":1280,"height":800})"},
      {"outer_position", R"({"x":40,"y":50})"},
      {"title", R"("Quenora")"},
      {"theme", R"("light")"},
      {"is_maximized", "false"},
      {"is_resizable", "true"},
      {"is_visible", "true"},
      {"is_enabled", "true"},
      {"is_always_on_top", "false"},
      {"get_all_windows", R"(["main"])"},
  };
  for (const auto& c : cases) EXPECT_EQ(answer(c.command), c.expected) << c.command;
  // The outer frame holds the client area.
  auto outer = Json::parse(call("outer_size").body);
  EXPECT_GE(outer["width"].get<int>(), 1280);
  EXPECT_GE(outer["height"].get<int>(), 800);
}

TEST_F(WindowCommandsTest, TargetIsTheCallersWindowOrTheNamedOne) {
  // An empty label counts as no label and means the caller's own window; taken as a name it would
  // end in "window not found".
  EXPECT_EQ(answer("is_maximized", {{"label", ""}}), "false");
  EXPECT_EQ(answer("is_maximized", {{"label", "nowhere"}}), R"(error: "window not found")");
  // An unknown window fails before the command's own argument is looked at.
  EXPECT_EQ(answer("set_title", {{"label", "nowhere"}}), R"(error: "window not found")");
}

TEST_F(WindowCommandsTest, FlagSettersChangeTheWindowAndReadBack) {
  struct Case {
    const char* setter;
    const char* query;  // empty: no query of its own
    WindowFlag flag;
  };
  const std::vector<Case> cases{
      {"set_resizable", "is_resizable", WindowFlag::Resizable},
      {"set_maximizable", "is_maximizable", WindowFlag::Maximizable},
      {"set_minimizable", "is_minimizable", WindowFlag::Minimizable},
      {"set_closable", "is_closable", WindowFlag::Closable},
      {"set_decorations", "is_decorated", WindowFlag::Decorated},
      {"set_always_on_top", "is_always_on_top", WindowFlag::AlwaysOnTop},
      {"set_enabled", "is_enabled", WindowFlag::Enabled},
      {"set_fullscreen", "is_fullscreen", WindowFlag::Fullscreen},
      {"set_skip_taskbar", "", WindowFlag::SkipTaskbar},
      {"set_content_protected", "", WindowFlag::ContentProtected},
      {"set_cursor_grab", "", WindowFlag::CursorGrab},
      {"set_cursor_visible", "", WindowFlag::CursorVisible},
      {"set_ignore_cursor_events", "", WindowFlag::IgnoreCursorEvents},
      {"set_focusable", "", WindowFlag::Focusable},
  };
  // True comes first so that the second pass has a real change to make for each flag, whatever
  // value it started with. The false pass also leaves the window disabled partway through, and the
  // later setters must still work on it.
  for (bool value : {true, false}) {
    for (const auto& c : cases) {
      EXPECT_EQ(answer(c.setter, {{"value", value}}), "null") << c.setter;
      // Read from the host window itself, so a query that only echoed the last setter could not
      // hide a setter that never arrived.
      EXPECT_EQ(window().flag(c.flag), value) << c.setter;
      // An empty string starts with the terminating zero, which skips the query for flags that
      // have none.
      if (*c.query) {
        EXPECT_EQ(answer(c.query), value ? "true" : "false") << c.query;
      }
    }
  }
  EXPECT_EQ(
      answer("set_resizable", {{"value", "yes"}}),
      R"(error: "invalid args `value` for command `set_resizable`: invalid type: string \"yes\", expected a boolean")");
}

TEST_F(WindowCommandsTest, UnsupportedFlagsReadBackAsLastSet) {
  // With the host marked as lacking the flag, the setter still answers null, and the query gives
  // back the value asked for.
  window().mark_unsupported(WindowFlag::AlwaysOnTop);
  EXPECT_EQ(answer("set_always_on_top", {{"value", true}}), "null");
  EXPECT_EQ(answer("is_always_on_top"), "true");
}

TEST_F(WindowCommandsTest, MaximizeToggles) {
  EXPECT_EQ(answer("toggle_maximize"), "null");
  EXPECT_EQ(answer("is_maximized"), "true");
  EXPECT_EQ(answer("toggle_maximize"), "null");
  EXPECT_EQ(answer("is_maximized"), "false");

  // The title bar's toggle: only a resizable window, and it grows only when
  // it may be maximized.
  EXPECT_EQ(answer("internal_toggle_maximize"), "null");
  EXPECT_TRUE(window().flag(WindowFlag::Maximized));
  EXPECT_EQ(answer("internal_toggle_maximize"), "null");
  EXPECT_FALSE(window().flag(WindowFlag::Maximized));
  // The window is at normal size here, so the toggle would have to grow it. That is refused
  // without an error: the answer is null and the window stays as it was.
  answer("set_maximizable", {{"value", false}});
  EXPECT_EQ(answer("internal_toggle_maximize"), "null");
  EXPECT_FALSE(window().flag(WindowFlag::Maximized));
  // Maximizing is allowed again first, so that only the missing resizable flag can account for the
  // refusal below.
  answer("set_maximizable", {{"value", true}});
  answer("set_resizable", {{"value", false}});
  EXPECT_EQ(answer("internal_toggle_maximize"), "null");
  EXPECT_FALSE(window().flag(WindowFlag::Maximized));
}

TEST_F(WindowCommandsTest, GeometryInLogicalPixelsFollowsTheScaleFactor) {
  window().change_scale(1.5);
  // At scale 1.5 that minimum is 540 x 840 physical pixels, more than the 450 height asked for
  // next. It has to go first, or the 400 x 300 logical size could not come out as 600 x 450.
  ASSERT_EQ(answer("set_min_size", {{"value", nullptr}}), "null");  // the record's 360 x 560
  EXPECT_EQ(answer("set_size", {{"value", {{"Logical", {{"width", 400}, {"height", 300}}}}}}),
            "null");
  EXPECT_EQ(answer("inner_size"), R"({"width":600,"height":450})");
  EXPECT_EQ(answer("set_position", {{"value", {{"Physical", {{"x", -5}, {"y", 7}}}}}}), "null");
  EXPECT_EQ(answer("outer_position"), R"({"x":-5,"y":7})");

  // Limits per side; the size keeps within them.
  EXPECT_EQ(
      answer("set_size_constraints",
             {{"value", {{"minWidth", {{"Physical", 700}}}, {"maxHeight", {{"Logical", 200}}}}}}),
      "null");
  // A side that is not given becomes the loosest value, 0 for a minimum and UINT32_MAX for a
  // maximum. The logical 200 is 300 at scale 1.5.
  EXPECT_EQ(window().min_inner_size(), (host::PhysicalSize{700, 0}));
  EXPECT_EQ(window().max_inner_size(), (host::PhysicalSize{UINT32_MAX, 300}));
  // The earlier 600 x 450 is pulled inside the new limits at once: width up to 700, height down to
  // 300.
  EXPECT_EQ(answer("inner_size"), R"({"width":700,"height":300})");
  // Removing the minimum leaves the maximum in force.
  EXPECT_EQ(answer("set_min_size", {{"value", nullptr}}), "null");
  EXPECT_FALSE(window().min_inner_size());
  EXPECT_EQ(window().max_inner_size(), (host::PhysicalSize{UINT32_MAX, 300}));
  EXPECT_EQ(
      answer("set_size", {{"value", {{"Inches", {1, 2}}}}}),
      R"(error: "invalid args `value` for command `set_size`: unknown variant `Inches`, expected `Physical` or `Logical`")");
}

TEST_F(WindowCommandsTest, SizePairsChangeTwoLimitsAndKeepTheOthers) {
  using host::PhysicalSize;
  // The main window's record gives a minimum of 360 x 560 logical pixels,
  // which holds at whatever scale the window is.
  window().change_scale(2);
  EXPECT_EQ(window().min_inner_size(), (PhysicalSize{720, 1120}));
  // Only the maximum changes, to 2000 x 1600 at scale 2; the minimum stays at 360 x 560 doubled,
  // which is 720 x 1120.
  answer("set_max_size", {{"value", {{"Logical", {{"width", 1000}, {"height", 800}}}}}});
  EXPECT_EQ(window().min_inner_size(), (PhysicalSize{720, 1120}));
  EXPECT_EQ(window().max_inner_size(), (PhysicalSize{2000, 1600}));

  answer("set_min_size", {{"value", {{"Physical", {{"width", 300}, {"height", 301}}}}}});
  EXPECT_EQ(window().min_inner_size(), (PhysicalSize{300, 301}));
  EXPECT_EQ(window().max_inner_size(), (PhysicalSize{2000, 1600}));
  // Null removes the whole pair, so the window reports no maximum at all instead of a very large
  // one.
  answer("set_max_size", {{"value", nullptr}});
  EXPECT_EQ(window().min_inner_size(), (PhysicalSize{300, 301}));
  EXPECT_FALSE(window().max_inner_size());

  // The four at once replace them all; a negative one is zero.
  answer("set_size_constraints", {{"value", {{"maxWidth", {{"Physical", -5}}}}}});
  // Only maxWidth was given: the earlier 300 x 301 minimum is gone, -5 has become 0, and the open
  // height is UINT32_MAX.
  EXPECT_FALSE(window().min_inner_size());
  EXPECT_EQ(window().max_inner_size(), (PhysicalSize{0, UINT32_MAX}));
  // The window's limits follow it to another scale.
  window().change_scale(1);
  answer("set_min_size", {{"value", {{"Logical", {{"width", 10}, {"height", 20}}}}}});
  EXPECT_EQ(window().min_inner_size(), (PhysicalSize{10, 20}));
  // The command is not sent again, yet 10 x 20 becomes 15 x 30. A logical limit therefore has to
  // be kept in logical pixels and converted at each scale change, not once when it is set.
  window().change_scale(1.5);
  EXPECT_EQ(window().min_inner_size(), (PhysicalSize{15, 30}));
}

TEST_F(WindowCommandsTest, AppearanceControlsReachTheWindow) {
  EXPECT_EQ(answer("set_title", {{"value", "Other"}}), "null");
  EXPECT_EQ(answer("title"), R"("Other")");
  EXPECT_EQ(answer("set_theme", {{"value", "DARK"}}), "null");
  EXPECT_EQ(answer("theme"), R"("dark")");
  EXPECT_EQ(answer("set_theme", {{"value", nullptr}}), "null");
  EXPECT_TRUE(shell().webviews().size() == 1);

  EXPECT_EQ(answer("set_cursor_icon", {{"value", "NotAllowed"}}), "null");
  EXPECT_EQ(window().cursor_icon(), host::CursorIcon::not_allowed);
  // The hyphenated spelling is not a known name here. It is no error either: the cursor goes back
  // to the default icon, replacing the one just set.
  EXPECT_EQ(answer("set_cursor_icon", {{"value", "not-allowed"}}), "null");
  EXPECT_EQ(window().cursor_icon(), host::CursorIcon::default_icon);

  EXPECT_EQ(answer("set_background_color", {{"value", "#abc"}}), "null");
  // Each short digit is doubled and an opaque alpha is added, so #abc gives aa, bb, cc, ff. Four
  // digits, as below, are refused.
  EXPECT_EQ(window().background_color(), 0xaabbccffu);
  EXPECT_EQ(
      answer("set_background_color", {{"value", "#ffff"}}),
      R"(error: "invalid args `value` for command `set_background_color`: Invalid hex color length, must be either 3, 6 or 8, for example: #fff, #ffffff, or #ffffffff")");

  EXPECT_EQ(answer("set_progress_bar", {{"value", {{"status", "paused"}, {"progress", 250}}}}),
            "null");
  // A progress of 250 is capped at 100.
  EXPECT_EQ(window().progress(), (host::ProgressBar{host::ProgressStatus::paused, 100}));
  EXPECT_EQ(answer("set_progress_bar", {{"value", Json::object()}}), "null");
  // An empty object names neither field, so both keep their last values instead of being reset.
  EXPECT_EQ(window().progress(), (host::ProgressBar{host::ProgressStatus::paused, 100}));

  EXPECT_EQ(answer("request_user_attention", {{"value", {{"type", "Critical"}}}}), "null");
  EXPECT_EQ(window().attention(), host::UserAttention::critical);
  EXPECT_EQ(answer("request_user_attention", {{"value", nullptr}}), "null");
  EXPECT_EQ(window().attention(), std::nullopt);

  EXPECT_EQ(answer("start_resize_dragging", {{"value", "NorthEast"}}), "null");
  EXPECT_EQ(window().resize_drags(),
            std::vector<host::ResizeDirection>{host::ResizeDirection::north_east});

  // Requests only some platforms show: the page gets null, the host the value.
  EXPECT_EQ(answer("set_badge_count", {{"value", 3}}), "null");
  EXPECT_EQ(window().badge_count(), 3);
  EXPECT_EQ(answer("set_badge_count", {{"value", nullptr}}), "null");
  EXPECT_EQ(window().badge_count(), std::nullopt);
  EXPECT_EQ(answer("set_title_bar_style", {{"value", "overlay"}}), "null");
  EXPECT_EQ(window().title_bar_style(), host::TitleBarStyle::overlay);
  EXPECT_EQ(answer("set_visible_on_all_workspaces", {{"value", true}}), "null");
}

TEST_F(WindowCommandsTest, EffectsReachTheHostAsThePageListsThem) {
  // Which of them a platform draws is the host's business.
  EXPECT_EQ(answer("set_effects", {{"value",
                                    {{"effects", {"sidebar", "acrylic", "mica"}},
                                     {"state", "inactive"},
                                     {"radius", 4},
                                     {"color", "#102030"}}}}),
            "null");
  ASSERT_TRUE(window().effects());
  // The effects keep the order in which the page listed them, and #102030 gains an opaque alpha to
  // become 0x102030ff.
  EXPECT_EQ(*window().effects(),
            (host::WindowEffects{{host::Effect::sidebar, host::Effect::acrylic, host::Effect::mica},
                                 host::EffectState::inactive,
                                 4.0,
                                 0x102030ffu,
                                 false}));
  EXPECT_EQ(answer("set_effects", {{"value", nullptr}}), "null");
  EXPECT_EQ(window().effects(), std::nullopt);
}

TEST_F(WindowCommandsTest, IconsAreCheckedBeforeTheyReachTheWindow) {
  // Two by two pixels at four bytes each make the 16 bytes a valid icon needs.
  const Json good = {{"rgba", std::vector<int>(2 * 2 * 4, 200)}, {"width", 2}, {"height", 2}};
  EXPECT_EQ(answer("set_icon", {{"value", good}}), "null");
  ASSERT_TRUE(window().icon());
  EXPECT_EQ(window().icon()->width, 2u);

  // Five bytes cannot fill 2 x 2 pixels, which need 16, so this icon must be refused before it
  // replaces the one already set.
  const Json short_pixels = {{"rgba", std::vector<int>(5, 1)}, {"width", 2}, {"height", 2}};
  auto refused = answer("set_icon", {{"value", short_pixels}});
  // rfind from position 0 gives 0 only when the text starts with this prefix; the detail after it
  // is left open.
  EXPECT_EQ(refused.rfind("error: \"runtime error: invalid icon: ", 0), 0u) << refused;
  EXPECT_EQ(window().icon()->width, 2u);  // unchanged

  EXPECT_EQ(answer("set_overlay_icon", {{"value", good}}), "null");
  EXPECT_TRUE(window().overlay_icon());
  auto bad_overlay = answer("set_overlay_icon", {{"value", short_pixels}});
  EXPECT_EQ(bad_overlay.rfind("error: \"runtime error: invalid icon: ", 0), 0u) << bad_overlay;
  EXPECT_EQ(answer("set_overlay_icon", {{"value", nullptr}}), "null");
  EXPECT_FALSE(window().overlay_icon());
  // A plain number is taken as a resource id instead of pixel data, so an unknown one fails with
  // the resource table's own message.
  EXPECT_EQ(answer("set_icon", {{"value", 12345}}),
            R"(error: "The resource id 12345 is invalid.")");
}

TEST_F(WindowCommandsTest, MonitorsAndTheCursor) {
  host::Monitor left;
  left.name = "Left";
  left.size = {1920, 1080};
  left.work_area_size = {1920, 1040};
  // The copy takes over both sizes, so only name, position and scale need changing. Right starts
  // at x 1920, which is the width of Left.
  host::Monitor right = left;
  right.name = "Right";
  right.position = {1920, 0};
  right.work_area_position = {1920, 0};
  right.scale_factor = 2;
  harness.host.set_monitors({left, right});
  harness.host.set_cursor(host::CursorPosition{10.5, 20});

  // x 2000 lies beyond Left's 1920 pixels and so falls on Right. Sizes and positions are reported
  // unscaled although the factor is 2.
  EXPECT_EQ(answer("monitor_from_point", {{"x", 2000}, {"y", 5}}),
            R"({"name":"Right","size":{"width":1920,"height":1080},"position":{"x":1920,"y":0},)"
            R"("workArea":{"position":{"x":1920,"y":0},"size":{"width":1920,"height":1040}},)"
            R"("scaleFactor":2.0})");
  // A point outside both monitors gives null, not an error.
  EXPECT_EQ(answer("monitor_from_point", {{"x", -1}, {"y", 5}}), "null");
  EXPECT_EQ(Json::parse(call("available_monitors").body).size(), 2u);
  EXPECT_EQ(Json::parse(call("primary_monitor").body)["name"], "Left");
  EXPECT_EQ(answer("cursor_position"), R"({"x":10.5,"y":20.0})");

  EXPECT_EQ(answer("set_fullscreen_on_monitor", {{"value", {2500.4, 10}}}), "null");
  // The point only picks the monitor: x 2500.4 lies on Right, so the host is given that monitor's
  // origin and not the point.
  EXPECT_EQ(window().fullscreen_monitor(), (host::PhysicalPosition{1920, 0}));
  EXPECT_TRUE(window().flag(WindowFlag::Fullscreen));
  // Index 1 is right after the opening brace, so the name must be the first key; null or an error
  // text would fail as well.
  EXPECT_EQ(answer("current_monitor").find(R"("name":"Right")"), 1u);

  harness.host.set_cursor(std::nullopt);
  EXPECT_EQ(answer("cursor_position"), R"(error: "runtime error: failed to get cursor position")");
}

TEST_F(WindowCommandsTest, CreatedWindowsFollowTheLabelRules) {
  EXPECT_EQ(answer("create", {{"options", {{"label", "second"}}}}), "null");
  ASSERT_NE(harness.host.window("second"), nullptr);
  EXPECT_EQ(harness.host.window("second")->title(), "Kavra App");
  ASSERT_NE(harness.host.window("second")->webview(), nullptr);

  struct Case {
    Json options;
    const char* error;
  };
  // Options without a label fall back to "main", which is why the empty object clashes with the
  // first window. Leaving out options altogether, as further down, is an argument error instead.
  const std::vector<Case> cases{
      {{{"label", "second"}}, R"(error: "a window with label `second` already exists")"},
      {{{"label", "no spaces"}},
       R"(error: "runtime error: Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.")"},
      {Json::object(), R"(error: "a window with label `main` already exists")"},
  };
  for (const auto& c : cases) EXPECT_EQ(answer("create", {{"options", c.options}}), c.error);
  EXPECT_EQ(
      answer("create"),
      R"(error: "invalid args `options` for command `create`: command create missing required key options")");
  // The refused creations must leave no trace, so only the two real windows are listed.
  auto labels = Json::parse(call("get_all_windows").body);
  EXPECT_EQ(labels, Json({"main", "second"}));
}

TEST_F(WindowCommandsTest, ClosingOneWindowLeavesTheOthersAndTheLastEndsTheProgram) {
  ASSERT_EQ(answer("create", {{"options", {{"label", "second"}, {"title", "Two"}}}}), "null");
  ASSERT_EQ(answer("create", {{"options", {{"label", "third"}}}}), "null");

  // close goes through the close request, destroy does not; neither ends the
  // program while another window is open.
  EXPECT_EQ(answer("close", {{"label", "second"}}), "null");
  // The null answer does not mean the window is gone yet; the loop has to run before the host is
  // asked for it.
  harness.host.run_until_idle();
  EXPECT_EQ(harness.host.window("second"), nullptr);
  EXPECT_EQ(answer("destroy", {{"label", "third"}}), "null");
  harness.host.run_until_idle();
  EXPECT_EQ(harness.host.window("third"), nullptr);
  EXPECT_FALSE(harness.host.exit_requested());
  EXPECT_EQ(answer("get_all_windows"), R"(["main"])");

  EXPECT_EQ(answer("close"), "null");
  // Waits for the exit request itself, which the last window's close must bring about; without one
  // this step could not finish as intended.
  harness.host.run_until([&] { return harness.host.exit_requested(); });
  EXPECT_EQ(harness.host.exit_code(), 0);
}

TEST_F(WindowCommandsTest, ACloseRequestTheirPageListensForHoldsTheWindowButDestroyDoesNot) {
  ASSERT_EQ(answer("create", {{"options", {{"label", "second"}}}}), "null");
  // Listening goes through harness.invoke and not through the group, since it is an event command
  // and not a window one. It has to succeed first, or the close below would meet no listener and
  // the window would simply go.
  auto listened = harness.invoke(
      "plugin:event|listen",
      R"({"event":"kavra://close-requested","target":{"kind":"Window","label":"second"},"handler":7})");
  ASSERT_TRUE(listened);
  ASSERT_EQ(*listened->headers.find("Kavra-Response"), "ok") << listened->body;

  // The answer is null even though the window will be held: it reports that the close was
  // requested, not that it happened.
  EXPECT_EQ(answer("close", {{"label", "second"}}), "null");
  harness.host.run_until_idle();
  ASSERT_NE(harness.host.window("second"), nullptr);  // held open by the listener

  EXPECT_EQ(answer("destroy", {{"label", "second"}}), "null");
  harness.host.run_until_idle();
  EXPECT_EQ(harness.host.window("second"), nullptr);
}

TEST_F(WindowCommandsTest, EveryPageGetsTheDragRegionScript) {
  // Counts matches instead of stopping at the first, because the script must be there exactly
  // once; a second copy would fail the test just as a missing one does.
  int found = 0;
  for (const auto& script : harness.webview().options().init_scripts)
    if (script.find("data-kavra-drag-region") != std::string::npos) ++found;
  EXPECT_EQ(found, 1);
}

}  // namespace
}  // namespace quenora::commands
