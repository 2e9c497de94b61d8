/*
 * Checks the filling of named markers in script templates. A value marker becomes a JSON.parse
 * call on an escaped string, while a raw marker is pasted in unchanged. Markers are applied one
 * after another over the whole text, so their order in the list can change the result.
 */
#include "bridge/script_template.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenora::bridge {
namespace {

std::string rendered(std::string_view tmpl, const std::vector<Marker>& markers) {
  auto out = render(tmpl, markers);
  // A non-fatal check is needed because ASSERT macros cannot be used in a function that returns a
  // value. A failed render is recorded and an empty string goes back to the caller.
  EXPECT_TRUE(out.has_value()) << out.error();
  return out ? *out : std::string();
}

TEST(ScriptTemplate, ValueMarkersBecomeEscapedJsonParse) {
  struct Case {
    Json value;
    std::string expected;
  };
  // Two layers of quoting apply: the value is dumped as JSON, then escaped for a single-quoted
  // script string. For a"b the dump holds \" and the second step doubles its backslash, while
  // plain double quotes stay as they are. Object members come out sorted by key, so b, a is
  // written as a, b.
  const std::vector<Case> cases = {
      {"windows", R"(JSON.parse('"windows"'))"},
      // One backslash is "\\" in JSON; each of those is escaped again.
      {"\\", R"(JSON.parse('"\\\\"'))"},
      {"it's", R"(JSON.parse('"it\'s"'))"},
      {"a\"b", R"(JSON.parse('"a\\"b"'))"},
      {";", R"(JSON.parse('";"'))"},
      {"", R"(JSON.parse('""'))"},
      {Json{{"pattern", "brownfield"}}, R"(JSON.parse('{"pattern":"brownfield"}'))"},
      {Json{{"b", 1}, {"a", Json::array({true, nullptr})}},
       R"(JSON.parse('{"a":[true,null],"b":1}'))"},
      {42, "JSON.parse('42')"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rendered("x = __TEMPLATE_v__;", {Marker::of_value("v", c.value)}),
              "x = " + c.expected + ";")
        << c.value.dump();
  }
}

TEST(ScriptTemplate, RawMarkersAreVerbatim) {
  EXPECT_EQ(rendered("(__RAW_fn__)(1)", {Marker::of_raw("fn", "x => '\\\\' + x")}),
            "(x => '\\\\' + x)(1)");
}

TEST(ScriptTemplate, EveryOccurrenceIsReplaced) {
  // The replacement contains its own marker and must not be scanned again by the same pass, or it
  // would never finish. The last two markers touch, so the four underscores between them have to
  // split evenly.
  EXPECT_EQ(rendered("__RAW_a__ __RAW_a____RAW_a__", {Marker::of_raw("a", "[__RAW_a__]")}),
            "[__RAW_a__] [__RAW_a__][__RAW_a__]");
  EXPECT_EQ(rendered("__TEMPLATE_k__+__TEMPLATE_k__", {Marker::of_value("k", 1)}),
            "JSON.parse('1')+JSON.parse('1')");
}

TEST(ScriptTemplate, MarkersApplyInGivenOrderOverEarlierResults) {
  // A replacement that contains a later marker gets that marker replaced too;
  // one that contains an earlier marker keeps it.
  const std::vector<Marker> a_then_b = {Marker::of_raw("a", "<__RAW_b__>"),
                                        Marker::of_raw("b", "B")};
  const std::vector<Marker> b_then_a = {Marker::of_raw("b", "B"),
                                        Marker::of_raw("a", "<__RAW_b__>")};
  // With a first, the text becomes <__RAW_b__> and then <B>. With b first, that pass finds nothing
  // to replace, and the marker brought in later by a remains.
  EXPECT_EQ(rendered("__RAW_a__", a_then_b), "<B>");
  EXPECT_EQ(rendered("__RAW_a__", b_then_a), "<__RAW_b__>");
}

TEST(ScriptTemplate, KindsAndNamesMustMatchExactly) {
  const std::string tmpl = "__TEMPLATE_os__ __RAW_os__ __TEMPLATE_os_name__";
  EXPECT_EQ(rendered(tmpl, {Marker::of_raw("os", "R")}), "__TEMPLATE_os__ R __TEMPLATE_os_name__");
  // Markers that do not occur in the template are no error and leave it unchanged.
  EXPECT_EQ(rendered(tmpl, {Marker::of_value("missing", "x"), Marker::of_raw("gone", "y")}), tmpl);
}

TEST(ScriptTemplate, UnserialisableValueFails) {
  // These two bytes are not valid UTF-8, so the value cannot be dumped as JSON. The failure has to
  // come back as an error result, not as an exception.
  auto out = render("__TEMPLATE_v__", {Marker::of_value("v", std::string("\xff\xfe"))});
  ASSERT_FALSE(out.has_value());
  EXPECT_FALSE(out.error().empty());
}

TEST(ScriptTemplate, JsonParseExpressionEscapesText) {
  // The argument is already JSON text and is only escaped, not dumped again: \" becomes \\" and
  // the pair of backslashes becomes four.
  EXPECT_EQ(json_parse_expression(R"({"a":"it's \"q\" \\"})"),
            R"(JSON.parse('{"a":"it\'s \\"q\\" \\\\"}'))");
}

}  // namespace
}  // namespace quenora::bridge
