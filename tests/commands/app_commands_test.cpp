/*
 * Checks the application-level commands a page can call: a test sends a command name and a JSON
 * payload through an AppCommands group and compares the reply body as JSON text. The fixture
 * builds the group on an environment whose callbacks record into the fixture's own members, so a
 * test sees both the answer and the side effect. Refused arguments still count as handled and come
 * back as an error string. The marker test stands apart and needs no group.
 */
#include "commands/app_commands.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "group_call.hpp"

namespace quenora::commands {
namespace {

#if defined(_WIN32)
// Marker and bundle type form a pair per platform and must change together. The type is the
// reply's JSON text, hence the quotes inside "nsis" and the bare null for a code with no package
// format.
constexpr const char* kBuiltMarker = "__KAVRA_BUNDLE_TYPE_VAR_NSS";
constexpr const char* kBuiltBundleType = R"("nsis")";
#else
constexpr const char* kBuiltMarker = "__KAVRA_BUNDLE_TYPE_VAR____";
constexpr const char* kBuiltBundleType = "null";
#endif

// Each refused row breaks one part of the match: an unknown code, lower case, a code one character
// short, one too long, another prefix, and no text.
TEST(BundleType, MarkerCodesMapToTheirPackageFormats) {
  struct Case {
    const char* marker;
    std::optional<std::string> type;
  } cases[] = {
      {"__KAVRA_BUNDLE_TYPE_VAR_DEB", "deb"},
      {"__KAVRA_BUNDLE_TYPE_VAR_RPM", "rpm"},
      {"__KAVRA_BUNDLE_TYPE_VAR_APP", "appimage"},
      {"__KAVRA_BUNDLE_TYPE_VAR_MSI", "msi"},
      {"__KAVRA_BUNDLE_TYPE_VAR_NSS", "nsis"},
      {"__KAVRA_BUNDLE_TYPE_VAR_DMG", std::nullopt},
      {"__KAVRA_BUNDLE_TYPE_VAR_nss", std::nullopt},
      {"__KAVRA_BUNDLE_TYPE_VAR_NS", std::nullopt},
      {"__KAVRA_BUNDLE_TYPE_VAR_NSSS", std::nullopt},
      {"__OTHER_BUNDLE_TYPE_VAR___NSS", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(bundle_type_from_marker(c.marker), c.type) << c.marker;
  // Read from the program's data: the Windows program is built with the NSIS
  // marker, any other build with a code no package has until one is packaged.
  EXPECT_EQ(bundle_type_marker(), kBuiltMarker);
}

struct Outcome {
  bool handled = false;
  std::optional<bridge::InvokeResult> result;
};

class AppCommandsTest : public ::testing::Test {
 protected:
  AppCommandsTest() {
    AppEnvironment env;
    env.name = "Quenora";
    env.version = "1.0.0";
    env.identifier = "py.brevalon.escritorio";
    env.add_default_icon = [this](const shell::WebViewRef&) -> std::optional<std::uint32_t> {
      if (!has_icon) return std::nullopt;
      return next_id++;
    };
    env.request_exit = [this](int code) {
      exit_code = code;
      return true;
    };
    env.set_app_theme = [this](std::optional<host::Theme> theme) {
      theme_set = true;
      theme_ = theme;
    };
    group_ = std::make_unique<AppCommands>(bridge::CommandRuntime{}, std::move(env));
  }

  Outcome call(const std::string& command, const std::string& payload = "{}") {
    auto call =
        testing::call_group(*group_, shell::WebViewRef{"main", 1}, command, Json::parse(payload),
                            "https://escritorio.brevalon.py/", std::chrono::milliseconds(200));
    return Outcome{call.handled, call.result};
  }

  // An unanswered command gives "<no answer>", which is not JSON, so it can't equal an expected
  // body by chance.
  std::string reply(const std::string& command, const std::string& payload = "{}") {
    Outcome outcome = call(command, payload);
    EXPECT_TRUE(outcome.handled) << command;
    return outcome.result ? outcome.result->body : "<no answer>";
  }

  bool has_icon = true;
  std::uint32_t next_id = 100;
  std::optional<int> exit_code;
  // A null theme stores nullopt, which is also the starting value of theme_, so this flag is the
  // only proof that the callback ran.
  bool theme_set = false;
  std::optional<host::Theme> theme_;
  // Stays last: the callbacks capture the fixture, and members are destroyed in reverse order, so
  // the group goes before the fields they write to.
  std::unique_ptr<AppCommands> group_;
};

TEST_F(AppCommandsTest, FixedAnswers) {
  EXPECT_EQ(reply("version"), R"("1.0.0")");
  EXPECT_EQ(reply("name"), R"("Quenora")");
  EXPECT_EQ(reply("identifier"), R"("py.brevalon.escritorio")");
  EXPECT_EQ(reply("kavra_version"), R"("2.12.1")");
  EXPECT_EQ(reply("bundle_type"), kBuiltBundleType);
  EXPECT_EQ(reply("supports_multiple_windows"), "true");
  EXPECT_EQ(reply("app_show"), "null");
  EXPECT_EQ(reply("fetch_data_store_identifiers"), "[]");
  // Granted elsewhere but not handled here: routing answers them.
  EXPECT_FALSE(call("register_listener").handled);
  // Command names are matched with their case.
  EXPECT_FALSE(call("Version").handled);
}

TEST_F(AppCommandsTest, SetAppThemeDecodesTheThemeText) {
  // Case is ignored, an unknown word such as "blue" falls to Light, and null and a missing key
  // both give nullopt. Only a value of the wrong JSON type is refused.
  struct Case {
    const char* payload;
    std::optional<host::Theme> theme;
  } cases[] = {
      {R"({"theme":"DARK"})", host::Theme::Dark},  {R"({"theme":"Dark"})", host::Theme::Dark},
      {R"({"theme":"blue"})", host::Theme::Light}, {R"({"theme":"light"})", host::Theme::Light},
      {R"({"theme":null})", std::nullopt},         {"{}", std::nullopt},
  };
  for (const auto& c : cases) {
    // Reset for each row, or the first row's call would satisfy the check for the rest.
    theme_set = false;
    EXPECT_EQ(reply("set_app_theme", c.payload), "null") << c.payload;
    EXPECT_TRUE(theme_set);
    EXPECT_EQ(theme_, c.theme) << c.payload;
  }
  theme_set = false;
  EXPECT_EQ(
      reply("set_app_theme", R"({"theme":5})"),
      R"("invalid args `theme` for command `set_app_theme`: invalid type: integer `5`, expected a string")");
  EXPECT_FALSE(theme_set);
}

TEST_F(AppCommandsTest, ExitNeedsItsCode) {
  EXPECT_EQ(reply("exit"),
            R"("invalid args `code` for command `exit`: command exit missing required key code")");
  EXPECT_FALSE(exit_code);
  // One more than the largest signed 32-bit value: it must be refused, not wrapped to a negative
  // code.
  EXPECT_EQ(
      reply("exit", R"({"code":2147483648})"),
      R"("invalid args `code` for command `exit`: invalid value: integer `2147483648`, expected i32")");
  EXPECT_FALSE(exit_code);
  EXPECT_EQ(reply("exit", R"({"code":-3})"), "null");
  EXPECT_EQ(exit_code, -3);
}

TEST_F(AppCommandsTest, DefaultWindowIconAddsANewResourceEveryCall) {
  EXPECT_EQ(reply("default_window_icon"), "100");
  EXPECT_EQ(reply("default_window_icon"), "101");
  // Without an icon the answer is null and no id is used up.
  has_icon = false;
  EXPECT_EQ(reply("default_window_icon"), "null");
}

TEST_F(AppCommandsTest, DataStoreAndDockArgumentsAreStillDecoded) {
  // The list must hold exactly 16 numbers from 0 to 255; the refused rows have 2 numbers, then a
  // last one of 256.
  EXPECT_EQ(reply("remove_data_store", R"({"uuid":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]})"),
            "null");
  EXPECT_EQ(
      reply("remove_data_store", R"({"uuid":[1,2]})"),
      R"("invalid args `uuid` for command `remove_data_store`: invalid length 2, expected an array of length 16")");
  EXPECT_EQ(
      reply("remove_data_store", R"({"uuid":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,256]})"),
      R"("invalid args `uuid` for command `remove_data_store`: invalid value: integer `256`, expected u8")");
  EXPECT_EQ(reply("set_dock_visibility", R"({"visible":true})"), "null");
  EXPECT_EQ(
      reply("set_dock_visibility", "{}"),
      R"("invalid args `visible` for command `set_dock_visibility`: command set_dock_visibility missing required key visible")");
}

}  // namespace
}  // namespace quenora::commands
