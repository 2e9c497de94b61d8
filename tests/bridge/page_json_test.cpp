/*
 * Checks how page JSON text is turned into a value or an error string. Parser messages are
 * compared with their positions, and nesting that is too deep has its own error. An optional rule,
 * called with the path of an object, decides whether a repeated member there is an error or simply
 * replaces the earlier one.
 */
#include "bridge/page_json.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quenora::bridge {
namespace {

std::string nested_json_arrays(int depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(PageJson, ReadsValuesAndReportsTheParserMessage) {
  auto value = read_page_json(R"({"b":[1,-2,3.5,"s",null,true],"a":{"b":{}},"a":7})");
  ASSERT_TRUE(value) << value.error();
  EXPECT_EQ(*value, Json::parse(R"({"a":7,"b":[1,-2,3.5,"s",null,true]})"));  // last one wins

  struct Case {
    std::string text, error;
  };
  const std::vector<Case> failures = {
      {"",
       "parse error at line 1, column 1: syntax error while parsing value - unexpected end "
       "of input; expected '[', '{', or a literal"},
      {"[1,]",
       "parse error at line 1, column 4: syntax error while parsing value - unexpected "
       "']'; expected '[', '{', or a literal"},
      {"{}\n{}",
       "parse error at line 2, column 1: syntax error while parsing value - "
       "unexpected '{'; expected end of input"},
      {nested_json_arrays(200), "recursion limit exceeded"},
  };
  for (const auto& c : failures) {
    auto result = read_page_json(c.text);
    ASSERT_FALSE(result) << c.text;
    EXPECT_EQ(result.error(), c.error);
  }
  // Invalid UTF-8 inside a string is a parse error, not an exception.
  auto bad_utf8 = read_page_json("[\"\xff\"]");
  ASSERT_FALSE(bad_utf8);
  // The bad byte follows a bracket and a quote, which makes it column 3. Only the start of the
  // message is compared.
  EXPECT_TRUE(bad_utf8.error().starts_with("parse error at line 1, column 3")) << bad_utf8.error();
}

TEST(PageJson, UniqueMemberRuleSeesThePathOfEachObject) {
  // Members of the outermost object and of {"opts": {...}} are unique; all
  // other objects keep their last member.
  UniqueMemberRule rule = [](std::span<const JsonStep> path, std::string_view) {
    // Returning true makes a repeated member an error. An empty path is the outermost object, and
    // the two-step form matches opts inside element 1 of an outer array. That is why the same opts
    // object is accepted in element 0 but rejected in element 1.
    return path.empty() || (path.size() == 1 && !path[0].in_array && path[0].key == "opts") ||
           (path.size() == 2 && path[0].in_array && path[0].index == 1 && path[1].key == "opts");
  };
  struct Case {
    std::string text;
    std::string error;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {R"({"a":1,"a":2})", "duplicate field `a`"},
      {R"({"opts":{"x":1,"x":2}})", "duplicate field `x`"},
      {R"({"other":{"x":1,"x":2},"opts":{"x":1}})", ""},
      {R"({"opts":{"in":{"x":1,"x":2}}})", ""},
      {R"([{"opts":{"x":1,"x":2}}])", ""},
      {R"([0,{"opts":{"x":1,"x":2}}])", "duplicate field `x`"},
      {R"([0,{"other":{"x":1,"x":2}}])", ""},
  };
  for (const auto& c : cases) {
    auto value = read_page_json(c.text, rule);
    if (c.error.empty()) {
      // The streamed operands are evaluated only when the check fails, so error() is not called on
      // a successful value.
      EXPECT_TRUE(value) << c.text << ": " << value.error();
    } else {
      ASSERT_FALSE(value) << c.text;
      EXPECT_EQ(value.error(), c.error) << c.text;
    }
  }
}

}  // namespace
}  // namespace quenora::bridge
