/*
 * Checks the text helpers for decoding, case folding, number reading, splitting and encoding,
 * mostly by running a table of inputs with their expected results through one function. Two tests
 * go through all 256 byte values instead, so that no byte outside the intended letters or digits
 * slips in. Helpers that can refuse their input are expected to return an empty optional, except
 * z85_encode, which returns an empty string. The tests do not depend on each other.
 */
#include "support/text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenora {
namespace {

// U+FFFD, the replacement character, as its three UTF-8 bytes.
const std::string kFffd = "\xEF\xBF\xBD";

TEST(TextPercentDecode, DecodesEscapesAndKeepsMalformedOnes) {
  struct Case {
    std::string in, out;
  };
  // A percent sign without two hex digits is copied alone and reading goes on right after it: in
  // %%41 the first sign stays and the second starts the escape for A. A plus is not turned into a
  // space. The %00%FF result gives its length because a NUL would otherwise end it.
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
  // A sequence cut short counts as one error, so F0 90 80 before the W gives one replacement. In
  // E0 80 80 the second byte can never follow E0, so each of the three bytes is replaced on its
  // own. The literal before A is split because A is a hex digit and would be read as part of the
  // \x82 escape.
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
  // These stay refused even with tabs allowed. 0x1F and 0x7F lie just outside the printable range,
  // 0x20 to 0x7E, and the length 3 keeps the NUL inside the last string.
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
  // One leading plus and leading zeros are accepted. 4294967296 is one above the 32-bit maximum
  // and must be refused, not wrapped to 0. Empty text is refused too, so it can be told from a
  // real 0.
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

TEST(TextHexDigitValue, ReadsTheSixteenDigitsOfEitherCaseOnly) {
  constexpr std::string_view kLower = "0123456789abcdef";
  constexpr std::string_view kUpper = "0123456789ABCDEF";
  // The counter is an int because an 8-bit one could never reach 256 and the loop would not end.
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    int expected = -1;
    // NUL is not found here, since a view made from a literal leaves out the terminator, so -1
    // stays expected for it.
    if (kLower.find(c) != std::string_view::npos) expected = static_cast<int>(kLower.find(c));
    if (kUpper.find(c) != std::string_view::npos) expected = static_cast<int>(kUpper.find(c));
    EXPECT_EQ(hex_digit_value(c), expected) << "byte " << byte;
  }
  // Also requires the function to be usable in constant expressions; otherwise this file does not
  // compile.
  static_assert(hex_digit_value('F') == 15 && hex_digit_value('g') == -1);
}

TEST(TextAsciiLower, LowersTheTwentySixLettersAndNoOtherByte) {
  constexpr std::string_view kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz";
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const std::size_t letter = kUpper.find(c);
    const char expected = letter == std::string_view::npos ? c : kLower[letter];
    EXPECT_EQ(ascii_lower(c), expected) << "byte " << byte;
  }
}

TEST(TextAsciiIequals, FoldsOnlyAsciiLetters) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  // Upper and lower case letters differ by 0x20, but so do [ (0x5B) and { (0x7B), so flipping that
  // bit without checking for a letter would wrongly match them. The last entry does the same with
  // NUL and space.
  const Case cases[] = {
      {"", "", true},
      {"Content-Type", "content-TYPE", true},
      {"NUL", "nul", true},
      {"abc", "abcd", false},
      {"abc", "abd", false},
      // Bytes 0x20 apart that are not letters stay different.
      {"[", "{", false},
      {"@", "`", false},
      {"]", "}", false},
      {"\xC9", "\xE9", false},          // É and é in Latin-1
      {"\xC3\x89", "\xC3\xA9", false},  // É and é in UTF-8
      {std::string_view("a\0b", 3), std::string_view("A\0B", 3), true},
      {std::string_view("a\0", 2), "a ", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ascii_iequals(c.a, c.b), c.equal) << c.a << " / " << c.b;
    // Swapping the arguments must not change the answer.
    EXPECT_EQ(ascii_iequals(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

TEST(TextAsciiIstartsWith, ComparesThePrefixWithoutAsciiCase) {
  struct Case {
    std::string_view text, prefix;
    bool starts;
  };
  // A text shorter than the prefix, such as ht against http, is no match, while an empty prefix
  // matches any text.
  const Case cases[] = {
      {"HTTP://IPC.localhost/x", "http://ipc.", true},
      {"http://ipc.", "http://ipc.", true},
      {"anything", "", true},
      {"", "", true},
      {"ht", "http", false},
      {"", "a", false},
      {"xhttp", "http", false},
      {"[ab", "{AB", false},
      {"\xC9t\xC9", "\xE9", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ascii_istarts_with(c.text, c.prefix), c.starts) << c.text << " / " << c.prefix;
  }
}

TEST(TextSplit, KeepsEveryPieceIncludingEmptyOnes) {
  using Pieces = std::vector<std::string_view>;
  struct Case {
    std::string_view text;
    Pieces pieces;
  };
  // The number of pieces is one more than the number of separators, so empty text still gives one
  // empty piece and a lone dot gives two.
  const std::vector<Case> cases = {
      {"", {""}},
      {"abc", {"abc"}},
      {".", {"", ""}},
      {"a.b", {"a", "b"}},
      {"a..b", {"a", "", "b"}},
      {".a.", {"", "a", ""}},
      {"192.168.0.1", {"192", "168", "0", "1"}},
      {"a/b.c", {"a/b", "c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split(c.text, '.'), c.pieces) << c.text;
}

TEST(TextBase64Decode, ReadsThePublishedVectorsAndRefusesMalformedText) {
  struct Case {
    std::string_view in;
    std::optional<std::string> out;
  };
  // Zg== holds 12 bits, of which the first 8 are the letter f and the rest are dropped. Spaces,
  // tabs and line ends are skipped, but a lone Z carries only 6 bits, less than a byte, and is
  // refused. Empty text is valid and decodes to an empty string, not to nullopt.
  const Case cases[] = {
      // RFC 4648, section 10.
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"Zm9vYg==", "foob"},
      {"Zm9vYmE=", "fooba"},
      {"Zm9vYmFy", "foobar"},
      // The two characters beyond the letters and digits, and every bit.
      {"+/+/", std::string("\xFB\xFF\xBF", 3)},
      {"AAEC", std::string("\x00\x01\x02", 3)},
      // Lines as PEM writes them.
      {"Zm9v\r\nYmFy\n", "foobar"},
      {" Zm9v\tYg== ", "foob"},
      {"Zm9v!", std::nullopt},
      // The URL-safe alphabet is another one.
      {"Zm-v", std::nullopt},
      {"Zm_v", std::nullopt},
      // "=" only at the end.
      {"Zm9v=Zm9v", std::nullopt},
      {"Zg==Zg==", std::nullopt},
      {"Z", std::nullopt},
      {"Zg===", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(base64_decode(c.in), c.out) << c.in;
}

TEST(TextZ85, EncodesPublishedVectorAndWholeKeys) {
  const std::vector<std::uint8_t> hello = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85_encode(hello), "HelloWorld");

  std::vector<std::uint8_t> key = hello;
  // Four bytes become five characters, so these 16 bytes give 20. Each FF FF FF FF group is
  // 4294967295, whose base-85 digits 82, 23, 54, 12, 0 are written %nSc0.
  key.insert(key.end(), 8, 0xFF);
  EXPECT_EQ(z85_encode(key), "HelloWorld%nSc0%nSc0");
  EXPECT_EQ(z85_encode(std::vector<std::uint8_t>(16, 0)), std::string(20, '0'));

  EXPECT_EQ(z85_encode({}), "");
  // Five bytes are not a multiple of four, so nothing is encoded. The result equals that for empty
  // input, and a caller who must tell them apart has to check the length first.
  EXPECT_EQ(z85_encode(std::vector<std::uint8_t>(5, 1)), "");
}

}  // namespace
}  // namespace quenora
