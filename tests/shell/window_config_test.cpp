/*
 * Checks how a JSON record becomes a `WindowConfig`: the defaults, the accepted spellings of each
 * key, the nested forms and the exact error texts. Most tests pass JSON text through `decode_text`
 * and look at either the record or the error. The table from `field_cases` is shared: one test
 * decodes each row, another builds from the same rows the key list that an unknown key must
 * report, so both the content and the order of the rows matter. The last tests feed reproducible
 * random values to the accepted keys and pin the name of each window effect.
 */
#include "shell/window_config.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace quenora::shell {
namespace {

using json_decode::decode;

// Parsing and decoding are separate steps: the error text in the result comes from the decoder, so
// the samples have to be well-formed JSON even where their content is wrong.
Expected<WindowConfig, std::string> decode_text(const std::string& json) {
  return decode<WindowConfig>(Json::parse(json));
}

TEST(WindowConfig, EmptyRecordGivesTheDefaultWindow) {
  auto r = decode_text("{}");
  ASSERT_TRUE(r) << r.error();
  const WindowConfig& c = *r;
  // Comparing with a default-built record covers each field that takes part in the comparison, but
  // would follow a changed default without notice. The checks below therefore spell the values
  // out.
  EXPECT_EQ(c, WindowConfig{});
  EXPECT_EQ(c.label, "main");
  EXPECT_EQ(c.title, "Kavra App");
  EXPECT_EQ(c.width, 800);
  EXPECT_EQ(c.height, 600);
  EXPECT_TRUE(c.create && c.visible && c.focus && c.focusable && c.resizable && c.decorations &&
              c.shadow && c.drag_drop_enabled && c.maximizable && c.minimizable && c.closable &&
              c.allow_link_preview && c.general_autofill_enabled);
  EXPECT_FALSE(c.center || c.fullscreen || c.transparent || c.maximized || c.always_on_top ||
               c.incognito || c.use_https_scheme || c.javascript_disabled);
  EXPECT_EQ(c.url.kind, WebviewUrl::Kind::app);
  EXPECT_EQ(c.url.path, "index.html");
  // Unset, not zero: these fields are optional, and a position or limit of 0 would be a value of
  // its own.
  EXPECT_FALSE(c.x || c.y || c.min_width || c.min_height || c.max_width || c.max_height);
  EXPECT_EQ(c.theme, std::nullopt);
  EXPECT_EQ(c.title_bar_style, TitleBarStyle::visible);
  EXPECT_EQ(c.scroll_bar_style, ScrollBarStyle::standard);
}

TEST(WindowConfig, MainWindowDiffersOnlyInTitleSizeAndCentring) {
  // Starts from the defaults and changes six fields; as the whole records are compared, any other
  // difference in the main window fails too.
  WindowConfig expected;
  expected.title = "Quenora";
  expected.width = 1280;
  expected.height = 800;
  expected.min_width = 360;
  expected.min_height = 560;
  expected.center = true;
  EXPECT_EQ(main_window_config(), expected);
  EXPECT_EQ(main_window_config().label, "main");
  // No fixed position may be set beside `center`.
  EXPECT_FALSE(main_window_config().x || main_window_config().y);
}

// One row per field: its key, its alternative forms, a non-default value and
// how that value must land in the record.
struct FieldCase {
  // The main spelling, which is also the one that error messages use.
  std::string key;
  // Other accepted spellings, in the order in which the unknown-key message lists them after the
  // main one.
  std::vector<std::string> aliases;
  // JSON text put into the record as it stands, so a string brings its own quotes.
  std::string value;
  // Must be false for a default record, or a key that is silently ignored would pass.
  std::function<bool(const WindowConfig&)> landed;
};

// Rows stand in the order of the fields in the error message for unknown keys; a new field needs
// its row at the matching place and new totals in the tests below. Keys of one word have no other
// spelling, and neither has `windowClassname`. `disableInputAccessoryView` is the one row with
// two, as it also takes the form with underscores.
std::vector<FieldCase> field_cases() {
  using C = const WindowConfig&;
  return {
      {"label", {}, R"("other")", [](C c) { return c.label == "other"; }},
      {"create", {}, "false", [](C c) { return !c.create; }},
      {"url",
       {},
       R"("page/two.html")",
       [](C c) { return c.url.kind == WebviewUrl::Kind::app && c.url.path == "page/two.html"; }},
      {"userAgent", {"user-agent"}, R"("UA")", [](C c) { return c.user_agent == "UA"; }},
      {"dragDropEnabled", {"drag-drop-enabled"}, "false", [](C c) { return !c.drag_drop_enabled; }},
      {"center", {}, "true", [](C c) { return c.center; }},
      {"x", {}, "10.5", [](C c) { return c.x == 10.5; }},
      {"y", {}, "-20", [](C c) { return c.y == -20.0; }},
      {"width", {}, "1024", [](C c) { return c.width == 1024; }},
      {"height", {}, "768.5", [](C c) { return c.height == 768.5; }},
      {"minWidth", {"min-width"}, "11", [](C c) { return c.min_width == 11.0; }},
      {"minHeight", {"min-height"}, "12", [](C c) { return c.min_height == 12.0; }},
      {"maxWidth", {"max-width"}, "13", [](C c) { return c.max_width == 13.0; }},
      {"maxHeight", {"max-height"}, "14", [](C c) { return c.max_height == 14.0; }},
      {"preventOverflow",
       {"prevent-overflow"},
       "true",
       [](C c) { return c.prevent_overflow == PreventOverflow(true); }},
      {"resizable", {}, "false", [](C c) { return !c.resizable; }},
      {"maximizable", {}, "false", [](C c) { return !c.maximizable; }},
      {"minimizable", {}, "false", [](C c) { return !c.minimizable; }},
      {"closable", {}, "false", [](C c) { return !c.closable; }},
      {"title", {}, R"("T")", [](C c) { return c.title == "T"; }},
      {"fullscreen", {}, "true", [](C c) { return c.fullscreen; }},
      {"focus", {}, "false", [](C c) { return !c.focus; }},
      {"focusable", {}, "false", [](C c) { return !c.focusable; }},
      {"transparent", {}, "true", [](C c) { return c.transparent; }},
      {"maximized", {}, "true", [](C c) { return c.maximized; }},
      {"visible", {}, "false", [](C c) { return !c.visible; }},
      {"decorations", {}, "false", [](C c) { return !c.decorations; }},
      {"alwaysOnBottom", {"always-on-bottom"}, "true", [](C c) { return c.always_on_bottom; }},
      {"alwaysOnTop", {"always-on-top"}, "true", [](C c) { return c.always_on_top; }},
      {"visibleOnAllWorkspaces",
       {"visible-on-all-workspaces"},
       "true",
       [](C c) { return c.visible_on_all_workspaces; }},
      {"contentProtected", {"content-protected"}, "true", [](C c) { return c.content_protected; }},
      {"skipTaskbar", {"skip-taskbar"}, "true", [](C c) { return c.skip_taskbar; }},
      {"windowClassname", {}, R"("Cls")", [](C c) { return c.window_classname == "Cls"; }},
      {"noRedirectionBitmap",
       {"no-redirection-bitmap"},
       "true",
       [](C c) { return c.no_redirection_bitmap; }},
      {"theme", {}, R"("dark")", [](C c) { return c.theme == Theme::Dark; }},
      {"titleBarStyle",
       {"title-bar-style"},
       R"("overlay")",
       [](C c) { return c.title_bar_style == TitleBarStyle::overlay; }},
      {"trafficLightPosition",
       {"traffic-light-position"},
       R"({"x": 1, "y": 2})",
       [](C c) {
         // Both coordinates differ, so swapped fields would be noticed.
         return c.traffic_light_position == LogicalPosition{1, 2};
       }},
      {"hiddenTitle", {"hidden-title"}, "true", [](C c) { return c.hidden_title; }},
      {"acceptFirstMouse",
       {"accept-first-mouse"},
       "true",
       [](C c) { return c.accept_first_mouse; }},
      {"tabbingIdentifier",
       {"tabbing-identifier"},
       R"("tab")",
       [](C c) { return c.tabbing_identifier == "tab"; }},
      {"additionalBrowserArgs",
       {"additional-browser-args"},
       R"("--a")",
       [](C c) { return c.additional_browser_args == "--a"; }},
      {"shadow", {}, "false", [](C c) { return !c.shadow; }},
      {"windowEffects",
       {"window-effects"},
       R"({"effects": ["mica"]})",
       [](C c) {
         // The record is optional, so its presence is tested before it is read; a missing one
         // makes the check fail instead of reading an empty optional.
         return c.window_effects && c.window_effects->effects == std::vector<Effect>{Effect::mica};
       }},
      {"incognito", {}, "true", [](C c) { return c.incognito; }},
      {"parent", {}, R"("main")", [](C c) { return c.parent == "main"; }},
      {"proxyUrl",
       {"proxy-url"},
       R"("socks5://127.0.0.1:1080")",
       [](C c) {
         // The URL must arrive parsed, not as text: the scheme and the port are asked for
         // separately.
         return c.proxy_url && c.proxy_url->scheme() == "socks5" &&
                c.proxy_url->port() == std::optional<std::uint16_t>(1080);
       }},
      {"zoomHotkeysEnabled",
       {"zoom-hotkeys-enabled"},
       "true",
       [](C c) { return c.zoom_hotkeys_enabled; }},
      {"browserExtensionsEnabled",
       {"browser-extensions-enabled"},
       "true",
       [](C c) { return c.browser_extensions_enabled; }},
      {"useHttpsScheme", {"use-https-scheme"}, "true", [](C c) { return c.use_https_scheme; }},
      {"devtools", {}, "false", [](C c) { return c.devtools == false; }},
      {"backgroundColor",
       {"background-color"},
       R"("#102030")",
       [](C c) {
         // Six hex digits carry no alpha, which then becomes 255, fully opaque: "#102030" gives
         // 0x10, 0x20, 0x30 and 255.
         return c.background_color == Color{0x10, 0x20, 0x30, 255};
       }},
      {"backgroundThrottling",
       {"background-throttling"},
       R"("suspend")",
       [](C c) { return c.background_throttling == BackgroundThrottling::suspend; }},
      {"javascriptDisabled",
       {"javascript-disabled"},
       "true",
       [](C c) { return c.javascript_disabled; }},
      {"allowLinkPreview",
       {"allow-link-preview"},
       "false",
       [](C c) { return !c.allow_link_preview; }},
      {"disableInputAccessoryView",
       {"disable-input-accessory-view", "disable_input_accessory_view"},
       "true",
       [](C c) { return c.disable_input_accessory_view; }},
      {"dataDirectory",
       {"data-directory"},
       R"("profile")",
       [](C c) { return c.data_directory == "profile"; }},
      {"dataStoreIdentifier",
       {"data-store-identifier"},
       "[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,255]",
       [](C c) {
         // Sixteen different numbers show that the order is kept, and the last one, 255, is the
         // largest a byte can hold.
         return c.data_store_identifier ==
                DataStoreIdentifier{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 255};
       }},
      {"scrollBarStyle",
       {"scroll-bar-style"},
       R"("fluentOverlay")",
       [](C c) { return c.scroll_bar_style == ScrollBarStyle::fluent_overlay; }},
      {"limitNavigationsToAppBoundDomains",
       {"limit-navigations-to-app-bound-domains"},
       "true",
       [](C c) { return c.limit_navigations_to_app_bound_domains; }},
      {"activityName", {"activity-name"}, R"("a")", [](C c) { return c.activity_name == "a"; }},
      {"createdByActivityName",
       {"created-by-activity-name"},
       R"("b")",
       [](C c) { return c.created_by_activity_name == "b"; }},
      {"requestedBySceneIdentifier",
       {"requested-by-scene-identifier"},
       R"("s")",
       [](C c) { return c.requested_by_scene_identifier == "s"; }},
      {"generalAutofillEnabled",
       {"general-autofill-enabled"},
       "false",
       [](C c) { return !c.general_autofill_enabled; }},
  };
}

TEST(WindowConfig, EveryKeyAndAlternativeFormLandsInItsField) {
  const auto cases = field_cases();
  // Pins the size of the table, so that a row lost by accident does not quietly shrink what is
  // tested.
  ASSERT_EQ(cases.size(), 63u);
  for (const auto& row : cases) {
    // Tests the row itself first: if its value were the default, the checks below would prove
    // nothing.
    EXPECT_FALSE(row.landed(WindowConfig{})) << row.key << ": the sample must not be the default";
    std::vector<std::string> forms = {row.key};
    forms.insert(forms.end(), row.aliases.begin(), row.aliases.end());
    for (const auto& key : forms) {
      // For `minWidth` this decodes {"minWidth": 11} and then {"min-width": 11}, each as the only
      // key of the record.
      auto r = decode_text("{\"" + key + "\": " + row.value + "}");
      ASSERT_TRUE(r) << key << ": " << r.error();
      EXPECT_TRUE(row.landed(*r)) << key;
    }
    for (const auto& alias : row.aliases) {
      // Two spellings of one field in the same record are refused even though their values agree.
      // The message gives the main key and not the spelling used second: {"minWidth": 11,
      // "min-width": 11} reports `minWidth`.
      auto r = decode_text("{\"" + row.key + "\": " + row.value + ", \"" + alias +
                           "\": " + row.value + "}");
      ASSERT_FALSE(r) << alias;
      EXPECT_EQ(r.error(), "duplicate field `" + row.key + "`");
    }
  }
}

TEST(WindowConfig, UnknownKeyListsEveryAcceptedKeyInFieldOrder) {
  std::string expected_list;
  std::size_t count = 0;
  for (const auto& row : field_cases()) {
    // `count` is still 0 for the first key alone, which therefore gets no comma before it. It goes
    // on to count each spelling, not each row.
    expected_list += (count++ ? ", `" : "`") + row.key + "`";
    for (const auto& alias : row.aliases) {
      expected_list += ", `" + alias + "`";
      ++count;
    }
  }
  // 63 main keys and 38 other spellings.
  EXPECT_EQ(count, 101u);
  EXPECT_EQ(window_config_keys().size(), 101u);
  // Near misses: another spelling of a word, a capital, underscores, and a missing capital or
  // hyphen. Keys match exactly, and the form with underscores is not accepted in general.
  for (const char* key : {"colour", "Title", "min_width", "minwidth", "user_agent"}) {
    // The value 1 has the wrong type for some of the fields these keys resemble; the message must
    // still be about the key.
    auto r = decode_text(std::string("{\"") + key + "\": 1}");
    ASSERT_FALSE(r) << key;
    EXPECT_EQ(r.error(),
              std::string("unknown field `") + key + "`, expected one of " + expected_list);
  }
}

TEST(WindowConfig, RefusesBadValuesWithThePageMessages) {
  // Texts are compared in full, as they are what the page gets to see. An error inside a nested
  // record does not say where it lies: {"windowEffects": {}} reports only the missing `effects`.
  // Null is refused for fields that are not optional, such as `label` and `titleBarStyle`. Values
  // with several possible forms, such as `url` and `preventOverflow`, report that no form matched
  // rather than what was wrong with one of them.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[]", "invalid type: sequence, expected struct WindowConfig"},
      {"null", "invalid type: null, expected struct WindowConfig"},
      {R"("main")", R"(invalid type: string "main", expected struct WindowConfig)"},
      {R"({"label": null})", "invalid type: null, expected a string"},
      {R"({"create": 1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"width": "800"})", R"(invalid type: string "800", expected f64)"},
      {R"({"x": true})", "invalid type: boolean `true`, expected f64"},
      {R"({"url": 5})", "data did not match any variant of untagged enum WebviewUrl"},
      {R"({"theme": 1})", "invalid type: integer `1`, expected a string"},
      {R"({"titleBarStyle": null})", "invalid type: null, expected a string"},
      {R"({"backgroundColor": "#ffff"})",
       "Invalid hex color length, must be either 3, 6 or 8, for example: #fff, #ffffff, or "
       "#ffffffff"},
      {R"({"backgroundColor": [1, 2]})",
       "data did not match any variant of untagged enum InnerColor"},
      {R"({"backgroundThrottling": "Suspend"})",
       "unknown variant `Suspend`, expected one of `disabled`, `suspend`, `throttle`"},
      {R"({"scrollBarStyle": "fluent"})",
       "unknown variant `fluent`, expected `default` or `fluentOverlay`"},
      {R"({"preventOverflow": "yes"})",
       "data did not match any variant of untagged enum PreventOverflow"},
      {R"({"preventOverflow": {"width": 1}})",
       "data did not match any variant of untagged enum PreventOverflow"},
      {R"({"preventOverflow": {"width": 1, "height": 2, "depth": 3}})",
       "data did not match any variant of untagged enum PreventOverflow"},
      {R"({"trafficLightPosition": [1]})",
       "invalid length 1, expected struct LogicalPosition with 2 elements"},
      {R"({"trafficLightPosition": {"x": 1}})", "missing field `y`"},
      {R"({"dataStoreIdentifier": [1, 2]})", "invalid length 2, expected an array of length 16"},
      {R"({"dataStoreIdentifier": "0123456789abcdef"})",
       R"(invalid type: string "0123456789abcdef", expected an array of length 16)"},
      {R"({"windowEffects": {}})", "missing field `effects`"},
      {R"({"windowEffects": {"effects": [], "blur": true}})",
       "unknown field `blur`, expected one of `effects`, `state`, `radius`, `color`, "
       "`interactive`"},
      {R"({"windowEffects": {"effects": ["mica"], "state": "on"}})",
       "unknown variant `on`, expected one of `followsWindowActiveState`, `active`, `inactive`"},
      {R"({"windowEffects": {"effects": [1]}})", "invalid type: integer `1`, expected enum Effect"},
      {R"({"windowEffects": {"effects": "mica"}})",
       R"(invalid type: string "mica", expected a sequence)"},
      {R"({"windowEffects": {"effects": [], "color": "#12"}})",
       "Invalid hex color length, must be either 3, 6 or 8, for example: #fff, #ffffff, or "
       "#ffffffff"},
      {R"({"windowEffects": [["mica"]]})",
       "invalid type: sequence, expected struct WindowEffectsConfig"},
      {R"({"proxyUrl": 1})", "invalid type: integer `1`, expected a string representing an URL"},
  };
  for (const auto& [json, error] : cases) {
    auto r = decode_text(json);
    ASSERT_FALSE(r) << json;
    EXPECT_EQ(r.error(), error) << json;
  }

  // Effect names are case-sensitive, unlike the theme and the title bar style. The message lists
  // the names in their fixed order.
  auto effect = decode_text(R"({"windowEffects": {"effects": ["Mica"]}})");
  ASSERT_FALSE(effect);
  EXPECT_EQ(effect.error(),
            "unknown variant `Mica`, expected one of `appearanceBased`, `light`, `dark`, "
            "`mediumLight`, `ultraDark`, `titlebar`, `selection`, `menu`, `popover`, `sidebar`, "
            "`headerView`, `sheet`, `windowBackground`, `hudWindow`, `fullScreenUI`, `tooltip`, "
            "`contentBackground`, `underWindowBackground`, `underPageBackground`, "
            "`liquidGlassRegular`, `liquidGlassClear`, `mica`, `micaDark`, `micaLight`, `tabbed`, "
            "`tabbedDark`, `tabbedLight`, `blur`, `acrylic`");

  auto proxy = decode_text(R"({"proxyUrl": "not a url"})");
  ASSERT_FALSE(proxy);
  // Searching backwards from position 0 can match only at the very start, so this compares the
  // beginning alone. What follows "expected" is left open.
  EXPECT_EQ(proxy.error().rfind(R"(invalid value: string "not a url", expected )", 0), 0u)
      << proxy.error();
}

TEST(WindowConfig, NestedOptionForms) {
  struct Case {
    // The record to decode; each of these must be accepted.
    std::string json;
    std::function<bool(const WindowConfig&)> check;
  };
  using C = const WindowConfig&;
  // Some fields are lenient. A theme is dark if it says so in any case, and other text gives
  // light, even "sepia"; an unknown title bar style falls back to visible. Null leaves an optional
  // field unset, which is not the same as `false` for `preventOverflow`. Nested records can also
  // be written as arrays, with their values in field order.
  const std::vector<Case> cases = {
      {R"({"theme": "DARK"})", [](C c) { return c.theme == Theme::Dark; }},
      {R"({"theme": "Light"})", [](C c) { return c.theme == Theme::Light; }},
      {R"({"theme": "sepia"})", [](C c) { return c.theme == Theme::Light; }},
      {R"({"theme": null})", [](C c) { return c.theme == std::nullopt; }},
      {R"({"titleBarStyle": "Transparent"})",
       [](C c) { return c.title_bar_style == TitleBarStyle::transparent; }},
      {R"({"titleBarStyle": "hidden"})",
       [](C c) { return c.title_bar_style == TitleBarStyle::visible; }},
      {R"({"preventOverflow": false})",
       [](C c) { return c.prevent_overflow == PreventOverflow(false); }},
      {R"({"preventOverflow": {"width": 10, "height": 20}})",
       [](C c) {
         // The object and the array below it must give the same margin: [10, 20] is width 10,
         // height 20.
         return c.prevent_overflow == PreventOverflow(PreventOverflowMargin{10, 20});
       }},
      {R"({"preventOverflow": [10, 20]})",
       [](C c) {
         return c.prevent_overflow == PreventOverflow(PreventOverflowMargin{10, 20});
       }},
      {R"({"preventOverflow": null})", [](C c) { return !c.prevent_overflow; }},
      {R"({"trafficLightPosition": [1.5, -2]})",
       [](C c) {
         // Whole and fractional numbers may be mixed, and negative ones are allowed.
         return c.traffic_light_position == LogicalPosition{1.5, -2};
       }},
      {R"({"url": "https://example.com/app?q=1"})",
       [](C c) {
         // Text that is a full URL becomes an external address. The two rows after it have no
         // scheme and stay paths inside the app, with a leading slash kept as written.
         return c.url.kind == WebviewUrl::Kind::external &&
                c.url.url.serialize() == "https://example.com/app?q=1";
       }},
      {R"({"url": "index.html"})", [](C c) { return c.url == WebviewUrl::app_path("index.html"); }},
      {R"({"url": "/settings"})", [](C c) { return c.url == WebviewUrl::app_path("/settings"); }},
      {R"({"windowEffects": {"effects": ["sidebar", "acrylic"], "state": "active",
           "radius": 4, "color": [1, 2, 3, 4], "interactive": true}})",
       [](C c) {
         // Sets each of the five fields to something other than nothing, so that a dropped one
         // shows in the comparison. The colour is given as four numbers: red, green, blue, alpha.
         WindowEffectsConfig e;
         e.effects = {Effect::sidebar, Effect::acrylic};
         e.state = EffectState::active;
         e.radius = 4;
         e.color = Color{1, 2, 3, 4};
         e.interactive = true;
         return c.window_effects == e;
       }},
      {R"({"windowEffects": {"effects": []}})",
       [](C c) { return c.window_effects == WindowEffectsConfig{}; }},
      {R"({"windowEffects": null, "devtools": null, "backgroundColor": null})",
       [](C c) { return c == WindowConfig{}; }},
  };
  for (const auto& [json, check] : cases) {
    auto r = decode_text(json);
    // Stops the test at the first refused record, since `check` needs a decoded one.
    ASSERT_TRUE(r) << json << ": " << r.error();
    EXPECT_TRUE(check(*r)) << json;
  }
}

// Random JSON at every key and nested position: decoding answers with a value
// or an error text, never an exception.
Json random_json(std::mt19937& rng, int depth) {
  // Values at the edges where conversions go wrong: 255 and 256 around the limit of a byte, 2^32,
  // the smallest signed and the largest unsigned 64-bit number, and negative zero. The smallest
  // one is written as a subtraction because its digits without the sign do not fit a `long long`.
  // The strings mix valid names with an empty one and one that needs escaping.
  static const Json scalars[] = {nullptr,
                                 true,
                                 false,
                                 0,
                                 -1,
                                 255,
                                 256,
                                 4294967296ull,
                                 -9223372036854775807ll - 1,
                                 18446744073709551615ull,
                                 1.5,
                                 -0.0,
                                 "",
                                 "#fff",
                                 "dark",
                                 "mica",
                                 "https://a.example/",
                                 "\x01\""};
  // At depth 0 only 0 and 1 can come up, both scalars, and this ends the recursion. Above that,
  // half of the values are scalars, a quarter arrays and a quarter objects.
  std::uniform_int_distribution<int> kind(0, depth > 0 ? 3 : 1);
  switch (kind(rng)) {
    case 0:
    case 1:
      return scalars[std::uniform_int_distribution<std::size_t>(0, std::size(scalars) - 1)(rng)];
    case 2: {
      Json array = Json::array();
      // Up to 17 elements, one more than the 16 of a data store identifier, so that arrays that
      // are too short, exact and too long can all occur.
      for (int n = std::uniform_int_distribution<int>(0, 17)(rng); n > 0; --n) {
        array.push_back(random_json(rng, depth - 1));
      }
      return array;
    }
    default: {
      // Field names of nested records, so that some objects get past the key check, and "z" as one
      // to be refused.
      static const char* keys[] = {"effects", "state", "radius", "color", "interactive",
                                   "red",     "green", "blue",   "alpha", "width",
                                   "height",  "x",     "y",      "z"};
      Json object = Json::object();
      for (int n = std::uniform_int_distribution<int>(0, 5)(rng); n > 0; --n) {
        // A name drawn twice overwrites its first value, so the object may end up with fewer
        // members than draws. The value is drawn before the key, as the right side of an
        // assignment is evaluated first; this keeps the sequence of random numbers well defined.
        object[keys[std::uniform_int_distribution<std::size_t>(0, std::size(keys) - 1)(rng)]] =
            random_json(rng, depth - 1);
      }
      return object;
    }
  }
}

TEST(WindowConfig, ArbitraryValuesNeverThrow) {
  // The fixed seed repeats the same records on each run with the same standard library, so a
  // failure can be reproduced.
  std::mt19937 rng(7);
  const auto keys = window_config_keys();
  for (int round = 0; round < 3000; ++round) {
    Json record = Json::object();
    // Walks through the keys in turn: 3000 rounds over 101 spellings give each one 29 or 30
    // values.
    record[std::string(keys[round % keys.size()])] = random_json(rng, 3);
    // Each third round adds a second key, which may be another spelling of the same field. Where
    // both indexes agree, as in round 0, the second value replaces the first.
    if (round % 3 == 0) record[std::string(keys[(round * 7) % keys.size()])] = random_json(rng, 2);
    EXPECT_NO_THROW({
      auto r = decode<WindowConfig>(record);
      if (!r) {
        // A refusal must say something; an empty text would tell the page nothing.
        EXPECT_FALSE(r.error().empty());
      }
    }) << record.dump();
  }
}

TEST(WindowConfig, EffectNamesAreExact) {
  // Every effect name the page may send, in the fixed order.
  const std::pair<const char*, Effect> cases[] = {
      {"appearanceBased", Effect::appearance_based},
      {"light", Effect::light},
      {"dark", Effect::dark},
      {"mediumLight", Effect::medium_light},
      {"ultraDark", Effect::ultra_dark},
      {"titlebar", Effect::titlebar},
      {"selection", Effect::selection},
      {"menu", Effect::menu},
      {"popover", Effect::popover},
      {"sidebar", Effect::sidebar},
      {"headerView", Effect::header_view},
      {"sheet", Effect::sheet},
      {"windowBackground", Effect::window_background},
      {"hudWindow", Effect::hud_window},
      {"fullScreenUI", Effect::full_screen_ui},
      {"tooltip", Effect::tooltip},
      {"contentBackground", Effect::content_background},
      {"underWindowBackground", Effect::under_window_background},
      {"underPageBackground", Effect::under_page_background},
      {"liquidGlassRegular", Effect::liquid_glass_regular},
      {"liquidGlassClear", Effect::liquid_glass_clear},
      {"mica", Effect::mica},
      {"micaDark", Effect::mica_dark},
      {"micaLight", Effect::mica_light},
      {"tabbed", Effect::tabbed},
      {"tabbedDark", Effect::tabbed_dark},
      {"tabbedLight", Effect::tabbed_light},
      {"blur", Effect::blur},
      {"acrylic", Effect::acrylic},
  };
  // Decodes bare strings, without a record around them. Names are pinned one by one because they
  // cannot all be derived from the enumerators: `full_screen_ui` is "fullScreenUI", with both last
  // letters as capitals.
  for (const auto& [name, effect] : cases) {
    auto r = decode<Effect>(Json(std::string(name)));
    ASSERT_TRUE(r) << name;
    EXPECT_EQ(*r, effect) << name;
  }
}

}  // namespace
}  // namespace quenora::shell
