/*
 * Checks the values that window commands read from a page's JSON and the pixels and JSON they give
 * back. The decoding tests feed JSON text to decode<T> through expect_accepted, which compares
 * values, and expect_refused, which compares the exact error text. unit_tag_errors holds the
 * refusals that Size, Position and PixelUnit share. The other tests take values further: to device
 * pixels at a scale factor, to the monitor under a point, to result JSON in a fixed member order,
 * and through the icon size check. Numbers at the limits of 32 bits recur, since conversions must
 * clamp and not wrap.
 */
#include "commands/window_values.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "bridge/page_json.hpp"
#include "shell/color.hpp"

namespace quenora::commands {
namespace {

using json_decode::decode;

constexpr auto kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr auto kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr auto kU32Max = std::numeric_limits<std::uint32_t>::max();

template <class T>
struct Accepted {
  std::string json;
  T value;
};

// The error is compared as a whole, so a change of wording in a decoder needs the same change
// here.
struct Refused {
  std::string json;
  std::string error;
};

template <class T>
void expect_accepted(const std::vector<Accepted<T>>& cases) {
  for (const auto& c : cases) {
    auto r = decode<T>(Json::parse(c.json));
    // A fatal failure returns from this helper only: the remaining rows are skipped, but the
    // calling test goes on. The error is read just when the check fails, as streamed text is not
    // evaluated otherwise.
    ASSERT_TRUE(r) << c.json << ": " << r.error();
    // Needs nothing from T but operator==; a failure shows the JSON text and not the decoded
    // value.
    EXPECT_TRUE(*r == c.value) << c.json;
  }
}

template <class T>
void expect_refused(const std::vector<Refused>& cases) {
  for (const auto& c : cases) {
    auto r = decode<T>(Json::parse(c.json));
    // Must be fatal, since the next line reads an error that exists only when decoding failed.
    ASSERT_FALSE(r) << c.json;
    EXPECT_EQ(r.error(), c.error) << c.json;
  }
}

// Errors shared by every {"Physical": ...} / {"Logical": ...} value.
std::vector<Refused> unit_tag_errors() {
  // The object must have exactly one key, spelled with its capital. A bare string is read as a
  // variant name, so "Big" is unknown, while "Logical" is known and fails because it carries no
  // value.
  return {
      {"5", "invalid type: integer `5`, expected string or map"},
      {"null", "invalid type: null, expected string or map"},
      {"[1, 2]", "invalid type: sequence, expected string or map"},
      {"{}", "invalid value: map, expected map with a single key"},
      {R"({"Physical": [1, 2], "Logical": [1, 2]})",
       "invalid value: map, expected map with a single key"},
      {R"({"physical": [1, 2]})", "unknown variant `physical`, expected `Physical` or `Logical`"},
      {R"("Big")", "unknown variant `Big`, expected `Physical` or `Logical`"},
      {R"("Logical")", "invalid type: unit variant, expected newtype variant"},
  };
}

TEST(WindowValuesSize, DecodesBothUnitsAsObjectOrArray) {
  // Members may come in any order, but an array is read as width, then height. Logical values are
  // doubles, so whole, negative and fractional numbers pass; a negative size becomes 0 only later,
  // in to_physical.
  expect_accepted<Size>({
      {R"({"Physical": {"width": 800, "height": 600}})", Size::physical(800, 600)},
      {R"({"Physical": {"height": 600, "width": 800}})", Size::physical(800, 600)},
      {R"({"Physical": [800, 600]})", Size::physical(800, 600)},
      {R"({"Physical": [4294967295, 0]})", Size::physical(kU32Max, 0)},
      {R"({"Logical": {"width": 400.5, "height": 300}})", Size::logical(400.5, 300)},
      {R"({"Logical": [-1, 2.25]})", Size::logical(-1, 2.25)},
  });
}

TEST(WindowValuesSize, RefusesWithTheDecodingTexts) {
  expect_refused<Size>(unit_tag_errors());
  // A whole number outside u32 is an invalid value, while a fraction is an invalid type. Unknown
  // members are errors here, unlike in SizeConstraints. Arrays that are too short and too long get
  // different texts: one names the struct, the other asks for fewer elements.
  expect_refused<Size>({
      {R"({"Physical": {"width": -1, "height": 1}})", "invalid value: integer `-1`, expected u32"},
      {R"({"Physical": {"width": 4294967296, "height": 1}})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"Physical": {"width": 1.5, "height": 1}})",
       "invalid type: floating point `1.5`, expected u32"},
      {R"({"Physical": {"width": 1}})", "missing field `height`"},
      {R"({"Physical": {"width": 1, "height": 2, "depth": 3}})",
       "unknown field `depth`, expected `width` or `height`"},
      {R"({"Physical": [1]})", "invalid length 1, expected struct PhysicalSize with 2 elements"},
      {R"({"Physical": [1, 2, 3]})", "invalid length 3, expected fewer elements in array"},
      {R"({"Physical": null})", "invalid type: null, expected struct PhysicalSize"},
      {R"({"Logical": {"width": "1", "height": 2}})", R"(invalid type: string "1", expected f64)"},
      {R"({"Logical": 7})", "invalid type: integer `7`, expected struct LogicalSize"},
  });
}

TEST(WindowValuesPosition, DecodesBothUnitsAsObjectOrArray) {
  // Physical positions are signed, as a monitor can lie left of or above the primary one; both
  // ends of i32 are accepted exactly.
  expect_accepted<Position>({
      {R"({"Physical": {"x": -5, "y": 7}})", Position::physical(-5, 7)},
      {R"({"Physical": [-2147483648, 2147483647]})", Position::physical(kI32Min, kI32Max)},
      {R"({"Logical": {"x": 1.5, "y": -2}})", Position::logical(1.5, -2)},
      {R"({"Logical": [10, 20]})", Position::logical(10, 20)},
  });
}

TEST(WindowValuesPosition, RefusesWithTheDecodingTexts) {
  expect_refused<Position>(unit_tag_errors());
  expect_refused<Position>({
      {R"({"Physical": {"x": 2147483648, "y": 0}})",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"Physical": {"x": 0.5, "y": 0}})", "invalid type: floating point `0.5`, expected i32"},
      {R"({"Physical": {"y": 0}})", "missing field `x`"},
      {R"({"Logical": {"x": 1}})", "missing field `y`"},
      {R"({"Logical": [1]})", "invalid length 1, expected struct LogicalPosition with 2 elements"},
      {R"({"Logical": "1,2"})", R"(invalid type: string "1,2", expected struct LogicalPosition)"},
  });
}

TEST(WindowValuesPixelUnit, DecodesAndRefuses) {
  expect_accepted<PixelUnit>({
      {R"({"Physical": -5})", PixelUnit::physical(-5)},
      {R"({"Logical": 2.5})", PixelUnit::logical(2.5)},
      {R"({"Logical": 3})", PixelUnit::logical(3)},
  });
  expect_refused<PixelUnit>(unit_tag_errors());
  expect_refused<PixelUnit>({
      {R"({"Physical": 1.5})", "invalid type: floating point `1.5`, expected i32"},
      {R"({"Physical": 2147483648})", "invalid value: integer `2147483648`, expected i32"},
      {R"({"Physical": {"x": 1}})", "invalid type: map, expected i32"},
      {R"({"Logical": "x"})", R"(invalid type: string "x", expected f64)"},
  });
}

TEST(WindowValuesSizeConstraints, DecodesObjectsAndArraysOfFour) {
  const SizeConstraints none{};
  // Differs from none in two members of different units, so a mix-up of members or of units would
  // show.
  SizeConstraints some;
  some.min_width = PixelUnit::physical(100);
  some.max_height = PixelUnit::logical(50.5);
  // A missing member and a null one both mean no limit. In an array the first element is minWidth
  // and the fourth maxHeight, and unset ones are written as null.
  expect_accepted<SizeConstraints>({
      {"{}", none},
      {R"({"minWidth": null, "minHeight": null, "maxWidth": null, "maxHeight": null})", none},
      {R"({"minWidth": {"Physical": 100}, "maxHeight": {"Logical": 50.5}})", some},
      // Members it does not know are ignored, whatever they hold.
      {R"({"minWidth": {"Physical": 100}, "maxHeight": {"Logical": 50.5}, "min_width": "x",
          "other": {"Physical": "bad"}})",
       some},
      {R"([{"Physical": 100}, null, null, {"Logical": 50.5}])", some},
      {"[null, null, null, null]", none},
  });
  // The array form needs all four elements, even when they are null. Errors inside a member come
  // through unchanged, without the member's name: "minWidth": 100 gives just the unit tag's text.
  expect_refused<SizeConstraints>({
      {"[null, null, null]",
       "invalid length 3, expected struct WindowSizeConstraints with 4 elements"},
      {"[null, null, null, null, null]", "invalid length 5, expected fewer elements in array"},
      {R"("x")", R"(invalid type: string "x", expected struct WindowSizeConstraints)"},
      {"null", "invalid type: null, expected struct WindowSizeConstraints"},
      {R"({"minWidth": 100})", "invalid type: integer `100`, expected string or map"},
      {R"({"maxWidth": {"physical": 1}})",
       "unknown variant `physical`, expected `Physical` or `Logical`"},
      {R"([{"Physical": 1.5}, null, null, null])",
       "invalid type: floating point `1.5`, expected i32"},
  });
}

// What a transport's UniqueMemberRule does with the declarations, seen end to
// end on the text of a call's arguments.
TEST(WindowValuesUniqueMembers, RepeatedRecordMembersFailWhileTheTextIsRead) {
  // The lambda holds this array by reference, so it has to live as long as the rule is used.
  const UniqueArgumentMembers records[] = {kSizeConstraintsOnce, kWindowEffectsOnce};
  const bridge::UniqueMemberRule rule = [&](std::span<const bridge::JsonStep> path,
                                            std::string_view member) {
    return must_be_unique(records, path, member);
  };
  // The repeat fails whatever the first value was, null included, and whether or not the two stand
  // side by side.
  const std::vector<Refused> refused = {
      {R"({"value": {"minWidth": null, "minWidth": {"Physical": 1}}})",
       "duplicate field `minWidth`"},
      {R"({"label": "main", "value": {"maxHeight": null, "minWidth": null, "maxHeight": null}})",
       "duplicate field `maxHeight`"},
      {R"({"value": {"effects": [], "state": "active", "effects": ["mica"]}})",
       "duplicate field `effects`"},
  };
  for (const auto& c : refused) {
    // The rule has to act during reading: a parsed object keeps one value for a key, so a repeat
    // could not be seen afterwards.
    auto r = bridge::read_page_json(c.json, rule);
    ASSERT_FALSE(r) << c.json;
    EXPECT_EQ(r.error(), c.error) << c.json;
  }
  // Elsewhere the last value wins: other members of the record, the named
  // arguments themselves, the inside of a member, and arrays of records.
  const std::vector<std::pair<std::string, std::string>> accepted = {
      {R"({"value": {"other": 1, "other": 2}})", R"({"value": {"other": 2}})"},
      {R"({"label": "a", "label": "b"})", R"({"label": "b"})"},
      {R"({"value": {"minWidth": {"Logical": 1, "Logical": 2}}})",
       R"({"value": {"minWidth": {"Logical": 2}}})"},
      {R"({"value": [{"minWidth": 1, "minWidth": 2}]})", R"({"value": [{"minWidth": 2}]})"},
      {R"({"other": {"minWidth": 1, "minWidth": 2}})", R"({"other": {"minWidth": 2}})"},
  };
  for (const auto& [text, value] : accepted) {
    auto r = bridge::read_page_json(text, rule);
    ASSERT_TRUE(r) << text << ": " << r.error();
    EXPECT_EQ(*r, Json::parse(value)) << text;
  }
}

TEST(WindowValuesUniqueMembers, EffectsKeysAreTheEffectsRecordsFields) {
  // The effects record is decoded by the window record's decoder; its list of
  // accepted keys must be the one declared unique here.
  auto r = decode<shell::WindowEffectsConfig>(Json::parse(R"({"effects": [], "blur": 1})"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "unknown field `blur`, expected one of `effects`, `state`, `radius`, `color`, "
            "`interactive`");
  // The error text above shows the decoder's list and this line the declared one. A new field has
  // to be added to both, or its repeats would go unnoticed.
  EXPECT_EQ(std::vector<std::string_view>(kWindowEffectsKeys.begin(), kWindowEffectsKeys.end()),
            (std::vector<std::string_view>{"effects", "state", "radius", "color", "interactive"}));
}

TEST(WindowValuesConversion, LogicalPixelsScaleAndRoundHalfAwayFromZero) {
  struct SizeCase {
    Size size;
    double scale;
    host::PhysicalSize physical;
  };
  // Logical values are multiplied by the scale, then rounded: 101 * 1.25 = 126.25 gives 126 and 99
  // * 1.25 = 123.75 gives 124. Physical values ignore the scale, so 400 by 300 stays as it is at
  // 1.5. The clamp to u32 turns -5 * 2 = -10 into 0, and NaN also gives 0.
  const std::vector<SizeCase> sizes = {
      {Size::logical(400, 300), 1.5, {600, 450}},
      {Size::physical(400, 300), 1.5, {400, 300}},
      {Size::logical(0.5, 1.5), 1.0, {1, 2}},
      {Size::logical(2.5, 2.49), 1.0, {3, 2}},  // not to even
      {Size::logical(101, 99), 1.25, {126, 124}},
      {Size::logical(-5, 1e300), 2.0, {0, kU32Max}},  // clamped, never wrapped
      {Size::logical(std::numeric_limits<double>::quiet_NaN(), 1), 1.0, {0, 1}},
  };
  for (const auto& c : sizes) {
    auto got = to_physical(c.size, c.scale);
    EXPECT_EQ(got, c.physical) << got.width << "x" << got.height;
  }

  struct PositionCase {
    Position position;
    double scale;
    host::PhysicalPosition physical;
  };
  // Negative halves tell this rounding apart from adding 0.5 and taking the floor, which would
  // turn -1.5 into -1 and not -2. Values past i32 stop at its ends.
  const std::vector<PositionCase> positions = {
      {Position::logical(-0.5, -1.5), 1.0, {-1, -2}},
      {Position::logical(10, -10), 1.75, {18, -18}},  // 17.5 -> 18, -17.5 -> -18
      {Position::logical(-1e12, 1e12), 1.0, {kI32Min, kI32Max}},
      {Position::physical(-7, 9), 3.0, {-7, 9}},
  };
  for (const auto& c : positions) {
    auto got = to_physical(c.position, c.scale);
    EXPECT_EQ(got, c.physical) << got.x << "," << got.y;
  }

  EXPECT_EQ(to_physical(PixelUnit::logical(100), 1.25), 125);
  EXPECT_EQ(to_physical(PixelUnit::logical(-0.5), 1.0), -1);
  // 3e9 is above the i32 maximum of 2147483647 though below the u32 one, so a pixel unit clamps as
  // a position does and not as a size.
  EXPECT_EQ(to_physical(PixelUnit::logical(3e9), 1.0), kI32Max);
  EXPECT_EQ(to_physical(PixelUnit::physical(-40), 2.0), -40);
}

TEST(WindowValuesConversion, LogicalSizeAtScaleOneAndAHalfAnswersDevicePixels) {
  // set_size {"Logical": {"width": 400, "height": 300}} on a window at 150 %.
  auto size = decode<Size>(Json::parse(R"({"Logical": {"width": 400, "height": 300}})"));
  ASSERT_TRUE(size) << size.error();
  const host::PhysicalSize physical = to_physical(*size, 1.5);
  EXPECT_EQ(physical.width, 600u);
  EXPECT_EQ(physical.height, 450u);
}

TEST(WindowValuesCursorIcon, EveryNameAtItsIndexInAnyCase) {
  // The page's cursor names with their index in the list.
  struct Case {
    const char* name;
    CursorIcon icon;
    // Expected numeric value of the enumerator, so inserting or moving one in CursorIcon changes
    // the numbers after it and fails here.
    int index;
  };
  const Case cases[] = {
      {"default", CursorIcon::default_icon, 0},
      {"crosshair", CursorIcon::crosshair, 1},
      {"hand", CursorIcon::hand, 2},
      {"arrow", CursorIcon::arrow, 3},
      {"move", CursorIcon::move, 4},
      {"text", CursorIcon::text, 5},
      {"wait", CursorIcon::wait, 6},
      {"help", CursorIcon::help, 7},
      {"progress", CursorIcon::progress, 8},
      {"notallowed", CursorIcon::not_allowed, 9},
      {"contextmenu", CursorIcon::context_menu, 10},
      {"cell", CursorIcon::cell, 11},
      {"verticaltext", CursorIcon::vertical_text, 12},
      {"alias", CursorIcon::alias, 13},
      {"copy", CursorIcon::copy, 14},
      {"nodrop", CursorIcon::no_drop, 15},
      {"grab", CursorIcon::grab, 16},
      {"grabbing", CursorIcon::grabbing, 17},
      {"allscroll", CursorIcon::all_scroll, 18},
      {"zoomin", CursorIcon::zoom_in, 19},
      {"zoomout", CursorIcon::zoom_out, 20},
      {"eresize", CursorIcon::e_resize, 21},
      {"nresize", CursorIcon::n_resize, 22},
      {"neresize", CursorIcon::ne_resize, 23},
      {"nwresize", CursorIcon::nw_resize, 24},
      {"sresize", CursorIcon::s_resize, 25},
      {"seresize", CursorIcon::se_resize, 26},
      {"swresize", CursorIcon::sw_resize, 27},
      {"wresize", CursorIcon::w_resize, 28},
      {"ewresize", CursorIcon::ew_resize, 29},
      {"nsresize", CursorIcon::ns_resize, 30},
      {"neswresize", CursorIcon::nesw_resize, 31},
      {"nwseresize", CursorIcon::nwse_resize, 32},
      {"colresize", CursorIcon::col_resize, 33},
      {"rowresize", CursorIcon::row_resize, 34},
  };
  for (const Case& c : cases) {
    std::string upper(c.name);
    // Works only because each name in the table is made of the letters a to z: 'h' - 'a' + 'A' is
    // 'H'. A hyphen or digit would turn into some other character.
    for (auto& ch : upper) ch = static_cast<char>(ch - 'a' + 'A');
    for (const auto& text : {std::string(c.name), upper}) {
      auto r = decode<CursorIcon>(Json(text));
      ASSERT_TRUE(r) << text;
      EXPECT_EQ(*r, c.icon) << text;
      EXPECT_EQ(static_cast<int>(*r), c.index) << text;
    }
  }
}

TEST(WindowValuesCursorIcon, OtherTextIsTheDefaultArrow) {
  // Only case is ignored: "NotAllowed" matches notallowed, but a hyphen or a leading space
  // prevents a match. Unknown text is no error and gives default_icon, which is a different
  // enumerator from arrow.
  expect_accepted<CursorIcon>({
      {R"("NotAllowed")", CursorIcon::not_allowed},
      {R"("not-allowed")", CursorIcon::default_icon},
      {R"("pointer")", CursorIcon::default_icon},
      {R"("")", CursorIcon::default_icon},
      {R"(" hand")", CursorIcon::default_icon},
  });
  expect_refused<CursorIcon>({
      {"5", "invalid type: integer `5`, expected a string"},
      {"null", "invalid type: null, expected a string"},
  });
}

TEST(WindowValuesAttention, NullOrATaggedType) {
  // Null is a valid request that holds no attention type. Otherwise the kind is read from the
  // member type, with exact case, and further members are ignored.
  expect_accepted<AttentionRequest>({
      {"null", std::nullopt},
      {R"({"type": "Critical"})", UserAttention::critical},
      {R"({"type": "Informational", "count": 4})", UserAttention::informational},
  });
  expect_refused<AttentionRequest>({
      {R"({"type": "critical"})",
       "unknown variant `critical`, expected `Critical` or `Informational`"},
      {"{}", "missing field `type`"},
      {R"({"type": 1})", "invalid type: integer `1`, expected variant identifier"},
      {R"("Critical")",
       R"(invalid type: string "Critical", expected internally tagged enum UserAttentionType)"},
  });
}

TEST(WindowValuesProgress, StatusAndProgressAreEachOptional) {
  // An absent status and the status none are different results: the first leaves the optional
  // empty, the second fills it. The progress is kept as sent, so 250 passes decoding.
  expect_accepted<ProgressState>({
      {"{}", {}},
      {R"({"status": null, "progress": null})", {}},
      {R"({"status": "paused"})", {ProgressStatus::paused, std::nullopt}},
      {R"({"progress": 250})", {std::nullopt, 250}},
      {R"({"status": "error", "progress": 5, "other": true})", {ProgressStatus::error, 5}},
      {R"({"status": "none"})", {ProgressStatus::none, std::nullopt}},
      {R"({"status": "indeterminate"})", {ProgressStatus::indeterminate, std::nullopt}},
  });
  // Unlike the size and position records, this one has no array form, so even [] is a wrong type.
  expect_refused<ProgressState>({
      {R"({"status": "Paused"})",
       "unknown variant `Paused`, expected one of `none`, `normal`, `indeterminate`, `paused`, "
       "`error`"},
      {R"({"status": 1})", "invalid type: integer `1`, expected enum ProgressBarStatus"},
      {R"({"progress": -1})", "invalid value: integer `-1`, expected u64"},
      {R"({"progress": 1.5})", "invalid type: floating point `1.5`, expected u64"},
      {"[]", "invalid type: sequence, expected struct ProgressBarState"},
      {"null", "invalid type: null, expected struct ProgressBarState"},
  });
}

TEST(WindowValuesProgress, AboveOneHundredShowsAFullBar) {
  auto state = decode<ProgressState>(Json::parse(R"({"progress": 250})"));
  ASSERT_TRUE(state && state->progress);
  // The cap of 100 belongs to shown_progress and holds up to the largest u64.
  EXPECT_EQ(shown_progress(*state->progress), 100u);
  EXPECT_EQ(shown_progress(0), 0u);
  EXPECT_EQ(shown_progress(100), 100u);
  EXPECT_EQ(shown_progress(std::numeric_limits<std::uint64_t>::max()), 100u);
}

TEST(WindowValuesResizeDirection, ExactNamesOnly) {
  expect_accepted<ResizeDirection>({
      {R"("East")", ResizeDirection::east},
      {R"("North")", ResizeDirection::north},
      {R"("NorthEast")", ResizeDirection::north_east},
      {R"("NorthWest")", ResizeDirection::north_west},
      {R"("South")", ResizeDirection::south},
      {R"("SouthEast")", ResizeDirection::south_east},
      {R"("SouthWest")", ResizeDirection::south_west},
      {R"("West")", ResizeDirection::west},
  });
  // Case counts here, unlike in cursor names, and there is no fallback: an unknown name is an
  // error.
  expect_refused<ResizeDirection>({
      {R"("east")",
       "unknown variant `east`, expected one of `East`, `North`, `NorthEast`, `NorthWest`, "
       "`South`, `SouthEast`, `SouthWest`, `West`"},
      {"1", "invalid type: integer `1`, expected enum ResizeDirection"},
  });
}

TEST(WindowValuesTheme, LowerCasedDarkOrLightOrFollow) {
  // Only "dark" in whatever case gives Dark; other strings, the empty one included, give Light.
  // Null is kept apart as nullopt, so no theme chosen is not the same as Light.
  const std::vector<std::pair<std::string, std::optional<host::Theme>>> cases = {
      {R"("DARK")", host::Theme::Dark},
      {R"("Dark")", host::Theme::Dark},
      {R"("dark")", host::Theme::Dark},
      {R"("dim")", host::Theme::Light},
      {R"("light")", host::Theme::Light},
      {R"("")", host::Theme::Light},
      {"null", std::nullopt},
  };
  for (const auto& [json, theme] : cases) {
    auto r = decode<std::optional<shell::Theme>>(Json::parse(json));
    ASSERT_TRUE(r) << json;
    EXPECT_EQ(*r, theme) << json;
  }
  expect_refused<std::optional<shell::Theme>>(
      {{"1", "invalid type: integer `1`, expected a string"}});
}

TEST(WindowValuesTitleBarStyle, LowerCasedWithVisibleForAnythingElse) {
  // "hidden" is no known style and falls back to visible without an error. Null is refused, as
  // this type, unlike the theme, is not optional.
  expect_accepted<shell::TitleBarStyle>({
      {R"("TRANSPARENT")", shell::TitleBarStyle::transparent},
      {R"("Overlay")", shell::TitleBarStyle::overlay},
      {R"("hidden")", shell::TitleBarStyle::visible},
      {R"("visible")", shell::TitleBarStyle::visible},
  });
  expect_refused<shell::TitleBarStyle>({{"null", "invalid type: null, expected a string"}});
}

TEST(WindowValuesColor, ShortHexEqualsItsArrayForm) {
  // Each short digit is doubled: a becomes aa = 170, b becomes bb = 187 and c becomes cc = 204.
  // With no alpha digit the color is opaque, 255.
  auto hex = decode<shell::Color>(Json("#abc"));
  auto array = decode<shell::Color>(Json::parse("[170, 187, 204, 255]"));
  ASSERT_TRUE(hex && array);
  EXPECT_EQ(*hex, *array);
  EXPECT_EQ(*hex, (shell::Color{170, 187, 204, 255}));
}

TEST(WindowValuesScreenPoint, DecodesAndRoundsToWholePixels) {
  expect_accepted<ScreenPoint>({
      {R"({"x": 1.5, "y": -2})", {1.5, -2}},
      {"[3, 4.25]", {3, 4.25}},
  });
  expect_refused<ScreenPoint>({
      {R"({"x": 1})", "missing field `y`"},
      {R"(["a", 1])", R"(invalid type: string "a", expected f64)"},
      {"[1]", "invalid length 1, expected struct PhysicalPosition with 2 elements"},
      {"7", "invalid type: integer `7`, expected struct PhysicalPosition"},
  });
  // Rounds like the conversions above, halves away from zero, so -1.5 gives -2, and 1e10 stops at
  // the i32 limit.
  EXPECT_EQ(to_pixel({1.5, -1.5}), (host::PhysicalPosition{2, -2}));
  EXPECT_EQ(to_pixel({0.49, 0.5}), (host::PhysicalPosition{0, 1}));
  EXPECT_EQ(to_pixel({1e10, -1e10}), (host::PhysicalPosition{kI32Max, kI32Min}));
}

TEST(WindowValuesScreenCoordinate, ClampedTruncatedAndZeroForNonNumbers) {
  // None of these values is an error. Fractions are cut toward zero, so -2.9 is -2, where to_pixel
  // would give -3. 4294967296 clamps to the maximum; keeping its low 32 bits would give 0. The
  // string "12" is not parsed as a number and gives 0 like the other non-numbers.
  const std::vector<std::pair<std::string, std::int32_t>> cases = {
      {"5", 5},
      {"-5", -5},
      {"2.9", 2},
      {"-2.9", -2},
      {"2147483647.9", kI32Max},
      {"1e20", kI32Max},
      {"-1e20", kI32Min},
      {"4294967296", kI32Max},
      {"18446744073709551615", kI32Max},
      {"-9223372036854775808", kI32Min},
      {R"("12")", 0},
      {"null", 0},
      {"true", 0},
      {"[1]", 0},
      {R"({"x": 1})", 0},
  };
  for (const auto& [json, value] : cases) {
    auto r = decode<ScreenCoordinate>(Json::parse(json));
    ASSERT_TRUE(r) << json;
    EXPECT_EQ(r->value, value) << json;
  }
}

TEST(WindowValuesMonitorAtPoint, FirstMonitorWhoseRectangleHoldsThePoint) {
  host::Monitor left;
  left.size = {1920, 1080};
  host::Monitor right;
  right.position = {1920, 0};
  right.size = {1280, 1024};
  host::Monitor edge;  // reaches past the i32 range
  edge.position = {kI32Max - 10, kI32Max - 10};
  edge.size = {100, 100};
  // Same rectangle as left but later in the list, so its index 3 must not come up: the first match
  // wins.
  host::Monitor overlapping = left;
  const std::vector<host::Monitor> monitors = {left, right, edge, overlapping};

  // Right and bottom edges are outside. x = 1920 is past left, which ends at 1919, and is the
  // first column of right, whose last is 1920 + 1280 - 1 = 3199. The point at the i32 maximum lies
  // 10 pixels into edge, whose far side, 90 pixels further on, does not fit in i32, so that sum
  // needs a wider type.
  const std::vector<std::pair<host::PhysicalPosition, std::optional<std::size_t>>> cases = {
      {{0, 0}, 0},
      {{1919, 1079}, 0},
      {{1920, 0}, 1},
      {{3199, 1023}, 1},
      {{3200, 0}, std::nullopt},
      {{1920, 1024}, std::nullopt},
      {{-1, 0}, std::nullopt},
      {{kI32Max, kI32Max}, 2},
  };
  for (const auto& [point, index] : cases) {
    EXPECT_EQ(monitor_containing(monitors, point), index) << point.x << "," << point.y;
  }
  EXPECT_EQ(monitor_containing({}, {0, 0}), std::nullopt);
}

TEST(WindowValuesResults, MembersInTheOrderThePageReads) {
  EXPECT_EQ(cursor_position_json({1.5, 2}).str(), R"({"x":1.5,"y":2.0})");

  host::Monitor monitor;
  monitor.name = "\\\\.\\DISPLAY1";
  monitor.size = {2560, 1440};
  monitor.position = {-2560, 0};
  monitor.work_area_position = {-2560, 0};
  monitor.work_area_size = {2560, 1400};
  monitor.scale_factor = 1.25;
  const std::string text = monitor_json(monitor).str();
  // Compares the text itself, which pins member order and number format. The raw literal shows the
  // name's backslashes doubled by JSON, and the parse below brings back the original.
  EXPECT_EQ(text, R"({"name":"\\\\.\\DISPLAY1","size":{"width":2560,"height":1440},)"
                  R"("position":{"x":-2560,"y":0},"workArea":{"position":{"x":-2560,"y":0},)"
                  R"("size":{"width":2560,"height":1400}},"scaleFactor":1.25})");
  EXPECT_EQ(Json::parse(text)["name"], "\\\\.\\DISPLAY1");

  host::Monitor unnamed;
  unnamed.scale_factor = 1;
  // A monitor with no name set gives null, not an empty string, and a missing monitor below gives
  // null as a whole.
  EXPECT_EQ(monitor_json(unnamed).str(),
            R"({"name":null,"size":{"width":0,"height":0},"position":{"x":0,"y":0},)"
            R"("workArea":{"position":{"x":0,"y":0},"size":{"width":0,"height":0}},)"
            R"("scaleFactor":1.0})");
  EXPECT_EQ(monitor_json(std::optional<host::Monitor>{}).str(), "null");
  EXPECT_EQ(monitors_json({}).str(), "[]");
  const std::vector<host::Monitor> two = {monitor, unnamed};
  EXPECT_EQ(monitors_json(two).str(),
            "[" + monitor_json(monitor).str() + "," + monitor_json(unnamed).str() + "]");

  // A name the system gave in broken UTF-8 still gives valid JSON.
  host::Monitor broken;
  // \xff is invalid in UTF-8, so Json::parse would refuse the text if the byte were written
  // through unchanged.
  broken.name = std::string("A\xff");
  auto parsed = Json::parse(monitor_json(broken).str());
  EXPECT_EQ(parsed["name"], "A\xef\xbf\xbd");
}

TEST(WindowValuesIcon, ByteCountMustMatchTheDimensions) {
  struct Case {
    std::uint32_t width;
    std::uint32_t height;
    std::size_t bytes;
    std::string error;  // empty: accepted
  };
  // The needed size is width * height * 4: 2 * 3 * 4 = 24. A zero dimension is refused even though
  // 0 bytes would match 0 pixels. With both sides at the u32 maximum the pixel count still fits in
  // 64 bits but four times it does not, hence "too large" and no byte count.
  const std::vector<Case> cases = {
      {1, 1, 4, ""},
      {2, 3, 24, ""},
      {2, 2, 12, "invalid icon: a 2x2 image needs 16 bytes of RGBA data, but 12 were given"},
      {2, 2, 17, "invalid icon: a 2x2 image needs 16 bytes of RGBA data, but 17 were given"},
      {0, 0, 0, "invalid icon: a 0x0 image has no pixels"},
      {0, 5, 0, "invalid icon: a 0x5 image has no pixels"},
      // 2^32 pixels: the byte count needs 64 bits, and is still compared.
      {65536, 65536, 0,
       "invalid icon: a 65536x65536 image needs 17179869184 bytes of RGBA data, but 0 were given"},
      {kU32Max, kU32Max, 4, "invalid icon: a 4294967295x4294967295 image is too large"},
  };
  for (const auto& c : cases) {
    RgbaImage image{c.width, c.height, std::vector<std::uint8_t>(c.bytes, 0x7f)};
    auto r = check_icon_pixels(image);
    if (c.error.empty()) {
      EXPECT_TRUE(r) << c.width << "x" << c.height << ": " << r.error();
    } else {
      ASSERT_FALSE(r) << c.width << "x" << c.height;
      EXPECT_EQ(r.error(), c.error);
    }
  }
}

}  // namespace
}  // namespace quenora::commands
