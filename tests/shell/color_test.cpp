/*
 * Decodes JSON texts into Color and checks the resulting channels or the exact error text. A
 * colour may be a hex string, an array or an object, and alpha is 255 when it is left out. Bad
 * strings get a length or digit message, while any other bad form tested here gets one shared
 * message.
 */
#include "shell/color.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenora::shell {
namespace {

using json_decode::decode;

TEST(Color, AcceptsEveryForm) {
  // A three-digit string doubles each digit, so #abc gives aa, bb, cc. Surrounding whitespace and
  // a missing "#" are accepted, and unknown object keys are ignored.
  const std::vector<std::pair<std::string, Color>> cases = {
      {R"("#abc")", {0xaa, 0xbb, 0xcc, 255}},
      {R"("abc")", {0xaa, 0xbb, 0xcc, 255}},
      {R"("  #ffffff  ")", {255, 255, 255, 255}},
      {R"("#1A2b3C")", {0x1a, 0x2b, 0x3c, 255}},
      {R"("#01020380")", {1, 2, 3, 0x80}},
      {R"("\t#000\n")", {0, 0, 0, 255}},
      {"[1, 2, 3]", {1, 2, 3, 255}},
      {"[1, 2, 3, 0]", {1, 2, 3, 0}},
      {R"({"red": 1, "green": 2, "blue": 3})", {1, 2, 3, 255}},
      {R"({"red": 1, "green": 2, "blue": 3, "alpha": 4})", {1, 2, 3, 4}},
      {R"({"red": 1, "green": 2, "blue": 3, "other": "ignored"})", {1, 2, 3, 255}},
  };
  for (const auto& [json, color] : cases) {
    auto r = decode<Color>(Json::parse(json));
    ASSERT_TRUE(r) << json << ": " << r.error();
    EXPECT_EQ(*r, color) << json;
  }
}

TEST(Color, RefusesWithTheColourMessages) {
  const std::string length(kHexColorLengthError);
  const std::string form(kColorFormError);
  EXPECT_EQ(length,
            "Invalid hex color length, must be either 3, 6 or 8, for example: #fff, #ffffff, or "
            "#ffffffff");
  // The length is counted after one "#" is dropped and is checked before the digits: "#ffff"
  // leaves 4 and fails on length, while "#ff ff ff" leaves 8, passes, and then fails on the space.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"("#ffff")", length},
      {R"("")", length},
      {R"("#")", length},
      {R"("##fff")", length},  // only one "#" is dropped
      {R"("#fffffff")", length},
      {R"("#ggg")", "invalid digit found in string"},
      {R"("#ff ff ff")", "invalid digit found in string"},
      {"[1, 2]", form},
      {"[1, 2, 3, 4, 5]", form},
      {"[1, 2, 256]", form},
      {"[1, 2, -1]", form},
      {"[1, 2, 3.5]", form},
      {R"({"red": 1, "green": 2})", form},
      {R"({"red": 1, "green": 2, "blue": 3, "alpha": 300})", form},
      {R"({"red": "1", "green": 2, "blue": 3})", form},
      {"null", form},
      {"7", form},
      {"true", form},
  };
  for (const auto& [json, error] : cases) {
    auto r = decode<Color>(Json::parse(json));
    ASSERT_FALSE(r) << json;
    EXPECT_EQ(r.error(), error) << json;
  }
}

}  // namespace
}  // namespace quenora::shell
