#include "support/text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quenora {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

TEST(TextPercentDecode, DecodesEscapesAndKeepsMalformedOnes) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"plugin%3Awindow%7Ctitle", "plugin:window|title"},
      {"%e2%82%ac", "\xE2\x82\xAC"},
      {"%00%FF", std::string("\0\xFF", 2)},
      {"100%", "100%"},
      {"%4", "%4"},
      {"%zz%41", "%zzA"},
      {"%%41", "%A"},
      {"a+b", "a+b"},
      {"%2541", "%41"},  // decoded once only
  };
  for (const auto& c : cases) EXPECT_EQ(percent_decode(c.in), c.out) << c.in;
}

TEST(TextUtf8Lossy, ReplacesEachMaximalInvalidSubpart) {
  struct Case {
    std::string in, out;
  };
  const std::string f = kFffd;
  const std::vector<Case> cases = {
      {"plain ascii", "plain ascii"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"Hello\xF0\x90\x80World", "Hello" + f + "World"},  // truncated four-byte sequence
      {"\xC0\x80", f + f},                                // overlong two-byte NUL
      {"\xE0\x80\x80", f + f + f},                        // overlong three-byte
      {"\xED\xA0\x80", f + f + f},                        // surrogate U+D800
      {"\xF4\x90\x80\x80", f + f + f + f},                // above U+10FFFF
      {"\xF5\xFF\xFE", f + f + f},
      {"\xE2\x82", f},
      {"\xE2\x82"
       "A",
       f + "A"},
      {"\x80\xBF", f + f},
      // The Unicode Standard's example of maximal subparts (Table 3-8).
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       "a" + f + f + f + "b" + f + "c" + f + f + "d"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_lossy(c.in), c.out) << c.in;
}

TEST(TextVisibleAscii, AdmitsPrintableBytesSpaceAndOptionallyTab) {
  EXPECT_TRUE(is_visible_ascii(""));
  EXPECT_TRUE(is_visible_ascii("abc XYZ ~!"));
  EXPECT_FALSE(is_visible_ascii("a\tb"));
  EXPECT_TRUE(is_visible_ascii("a\tb", true));
  for (const std::string& bad : {std::string("\x7F"), std::string("\x1F"), std::string("\r\n"),
                                 std::string("\xC3\xA9"), std::string("a\0b", 3)}) {
    EXPECT_FALSE(is_visible_ascii(bad, true)) << bad;
  }
}

TEST(TextParseDecimalU32, AcceptsOnlyPlainDecimalThatFits) {
  struct Case {
    std::string in;
    std::optional<std::uint32_t> out;
  };
  const std::vector<Case> cases = {
      {"0", 0u},
      {"+5", 5u},
      {"0042", 42u},
      {"4294967295", 4294967295u},
      {"+4294967295", 4294967295u},
      {"4294967296", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-5", std::nullopt},
      {"5.0", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"++5", std::nullopt},
      {"0x10", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_decimal_u32(c.in), c.out) << c.in;
}

TEST(TextAsciiLower, LowersOnlyAsciiLetters) {
  EXPECT_EQ(ascii_lower("Content-TYPE: X-Y_Z 09"), "content-type: x-y_z 09");
  EXPECT_EQ(ascii_lower("\xC3\x89"), "\xC3\x89");  // É stays as it is
}

TEST(TextZ85, EncodesPublishedVectorAndWholeKeys) {
  const std::vector<std::uint8_t> hello = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85_encode(hello), "HelloWorld");

  std::vector<std::uint8_t> key = hello;
  key.insert(key.end(), 8, 0xFF);
  EXPECT_EQ(z85_encode(key), "HelloWorld%nSc0%nSc0");
  EXPECT_EQ(z85_encode(std::vector<std::uint8_t>(16, 0)), std::string(20, '0'));

  EXPECT_EQ(z85_encode({}), "");
  EXPECT_EQ(z85_encode(std::vector<std::uint8_t>(5, 1)), "");
}

}  // namespace
}  // namespace quenora
