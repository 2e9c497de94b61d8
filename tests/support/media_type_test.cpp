/*
 * Tests MediaType::parse from both sides: accepted texts are compared by essence and by parameter
 * map, and refused texts must give no value at all. One malformed parameter is enough to refuse
 * the whole text.
 */
#include "support/media_type.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quenora {
namespace {

TEST(MediaTypeParse, ReadsTypeSubtypeAndParameters) {
  struct Case {
    std::string text, essence;
    std::map<std::string, std::string> parameters;
  };
  // Type, subtype and parameter names are lowered, but values keep their case. Empty parameters
  // between semicolons are skipped, and the first of two equal names wins, so "a=1; a=2" leaves 1.
  // Quoted values lose their quotes and backslash escapes.
  const std::vector<Case> cases = {
      {"application/json", "application/json", {}},
      {"Application/JSON", "application/json", {}},
      {"  text/plain \t", "text/plain", {}},
      {"text/plain;", "text/plain", {}},
      {"text/plain ; ;", "text/plain", {}},
      {"text/plain;charset=utf-8", "text/plain", {{"charset", "utf-8"}}},
      {"text/plain; CharSet=UTF-8", "text/plain", {{"charset", "UTF-8"}}},
      {"text/plain;;a=1 ;\tb=2", "text/plain", {{"a", "1"}, {"b", "2"}}},
      {"text/plain; a=1; a=2", "text/plain", {{"a", "1"}}},
      {"multipart/form-data; boundary=\"a b;c=d\"",
       "multipart/form-data",
       {{"boundary", "a b;c=d"}}},
      {"a/b; q=\"x\\\"y\\\\z\"", "a/b", {{"q", "x\"y\\z"}}},
      {"a/b; q=\"\"", "a/b", {{"q", ""}}},
      {"application/vnd.api+json", "application/vnd.api+json", {}},
      {"*/*", "*/*", {}},
  };
  for (const auto& c : cases) {
    const auto media = MediaType::parse(c.text);
    ASSERT_TRUE(media.has_value()) << c.text;
    EXPECT_EQ(media->essence(), c.essence) << c.text;
    EXPECT_EQ(media->parameters, c.parameters) << c.text;
  }
}

TEST(MediaTypeParse, RejectsWhatIsNotAMediaType) {
  // Spaces are allowed at the ends and around semicolons, not around "/" or "=". An unquoted value
  // may not be empty, although the quoted "" above is accepted. The last entry passes length 11 so
  // that the NUL after the ten characters stays in the text.
  const std::vector<std::string> invalid = {
      "",
      "   ",
      "text",
      "/json",
      "text/",
      "text/plain/x",
      "te xt/plain",
      "text /plain",
      "text/ plain",
      "text/pl\"ain",
      "text(x)/plain",
      "text/plain charset=utf-8",
      "text/plain; charset",
      "text/plain; charset=",
      "text/plain; charset = utf-8",
      "text/plain; =utf-8",
      "text/plain; a=\"unterminated",
      "text/plain; a=\"bad\x01\"",
      "text/plain; a=b c",
      "text/plain,application/json",
      "\xC3\xA9/plain",
      std::string("text/plain\0", 11),
  };
  for (const auto& text : invalid) EXPECT_FALSE(MediaType::parse(text).has_value()) << text;
}

}  // namespace
}  // namespace quenora
