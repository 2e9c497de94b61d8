#include "support/utf16.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/text.hpp"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace quenora {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(Utf16, ValidTextRoundTrips) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  // The entry with a NUL passes its length, 3, because a string built from the bare literal would
  // stop after the a. The literal before "and" is split because a hex escape takes in the hex
  // digits that follow it, and the letter a is one.
  const std::vector<Case> cases = {
      {"", u""},
      {"quenora.exe", u"quenora.exe"},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"\xC3\xB1"
       "and\xC3\xBA",
       u"\u00F1and\u00FA"},                                  // two-byte
      {"\xE2\x82\xAC \xE6\x97\xA5", u"\u20AC \u65E5"},       // three-byte
      {"\xEF\xBF\xBF", u"\uFFFF"},                           // last BMP code point
      {"\xF0\x90\x80\x80", u"\U00010000"},                   // first pair
      {"\xF0\x9D\x84\x9E", std::u16string{0xD834, 0xDD1E}},  // musical G clef
      {"\xF4\x8F\xBF\xBF", std::u16string{0xDBFF, 0xDFFF}},  // last code point
      {"C:\\Users\\J\xC3\xBCrgen\\\xF0\x9F\x93\x81", u"C:\\Users\\J\u00FCrgen\\\U0001F4C1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf16_from_utf8(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(utf8_from_utf16(c.utf16), c.utf8) << c.utf8;
  }
}

TEST(Utf16, EveryCodePointRoundTrips) {
  std::u16string all;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    // Surrogates are not characters by themselves: encoded alone they would come back as U+FFFD
    // and break the comparison.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (c < 0x10000) {
      all.push_back(static_cast<char16_t>(c));
    } else {
      // For U+1F600 the offset is 0xF600: its upper ten bits, 0x3D, give 0xD83D, and its lower
      // ten, 0x200, give 0xDE00.
      all.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      all.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
  }
  const std::string utf8 = utf8_from_utf16(all);
  // Already valid: reading it leniently changes nothing.
  EXPECT_EQ(utf8_lossy(utf8), utf8);
  EXPECT_TRUE(utf16_from_utf8(utf8) == all);
}

TEST(Utf16, LoneSurrogatesBecomeReplacementCharacters) {
  struct Case {
    std::u16string utf16;
    std::string utf8;
  };
  const std::vector<Case> cases = {
      {std::u16string{0xD800}, kReplacement},                          // high at the end
      {std::u16string{0xDC00}, kReplacement},                          // low alone
      {std::u16string{u'a', 0xDBFF, u'b'}, "a" + kReplacement + "b"},  // high before a non-low
      {std::u16string{0xDC00, 0xD800}, kReplacement + kReplacement},   // reversed pair
      {std::u16string{0xD800, 0xD800, 0xDC00},
       kReplacement + "\xF0\x90\x80\x80"},  // second high pairs
      {std::u16string{0xD83D, 0xDE00, 0xDE00}, "\xF0\x9F\x98\x80" + kReplacement},  // extra low
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_from_utf16(c.utf16), c.utf8) << testing::PrintToString(c.utf16);
  }
}

TEST(Utf16, InvalidUtf8BecomesOneReplacementPerBadStretch) {
  const std::u16string f = u"\uFFFD";
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  // A stretch that begins a well-formed sequence counts as one: E2 82 lacks only its third byte.
  // After E0 a byte from A0 to BF is required, so in E0 80 80 no two bytes belong together and
  // three replacements result.
  const std::vector<Case> cases = {
      {"\xFF", f},
      {"\x80", f},                          // continuation byte alone
      {"\xC0\xAF", f + f},                  // overlong "/"
      {"\xE0\x80\x80", f + f + f},          // overlong three-byte
      {"\xED\xA0\x80", f + f + f},          // encoded surrogate
      {"\xF4\x90\x80\x80", f + f + f + f},  // above U+10FFFF
      {"\xE2\x82", f},                      // truncated at the end
      {"\xE2\x82z", f + u"z"},              // truncated inside
      {"a\xF0\x9F\x98", u"a" + f},          // truncated four-byte
      {"\xC3\xB1\xC3", u"\u00F1" + f},      // good, then truncated
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       u"a" + f + f + f + u"b" + f + u"c" + f + f + u"d"},  // the Unicode Standard's example
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf16_from_utf8(c.utf8), c.utf16) << testing::PrintToString(c.utf8);
    // The same replacement the rest of the shell uses for bad UTF-8.
    EXPECT_EQ(utf8_from_utf16(utf16_from_utf8(c.utf8)), utf8_lossy(c.utf8))
        << testing::PrintToString(c.utf8);
  }
}

TEST(Utf16, DecodesOneCodePointAtATime) {
  const std::string text = "a\xC3\xB1\xE2\x82\xAC\xF0\x9F\x98\x80\xE2\x82";
  struct Step {
    char32_t value;
    std::size_t length;
    bool valid;
  };
  const std::vector<Step> steps = {
      {U'a', 1, true}, {0xF1, 2, true}, {0x20AC, 3, true}, {0x1F600, 4, true}, {0xFFFD, 2, false}};
  std::size_t at = 0;
  for (const auto& step : steps) {
    ASSERT_LT(at, text.size());
    const Utf8CodePoint cp = decode_utf8(text, at);
    EXPECT_EQ(cp.value, step.value) << at;
    EXPECT_EQ(cp.length, step.length) << at;
    EXPECT_EQ(cp.valid, step.valid) << at;
    // The offsets run 0, 1, 3, 6, 10 and end at 12, the size of the text; a wrong length would
    // misplace the next step.
    at += cp.length;
  }
  EXPECT_EQ(at, text.size());
}

#if defined(_WIN32)
// Windows' own converters agree on valid text, in both directions.
TEST(Utf16, WideTextMatchesTheSystemConversion) {
  const std::string samples[] = {"", "quenora.exe", "C:\\Users\\J\xC3\xBCrgen\\\xF0\x9F\x93\x81",
                                 "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"};
  for (const auto& utf8 : samples) {
    // One unit per byte is room enough: sequences of one to three bytes give one unit, four bytes
    // give two. The folder sample shrinks from 21 bytes to 18 units in the resize below. For the
    // empty sample the call returns 0.
    std::wstring system(utf8.size(), L'\0');
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                          static_cast<int>(utf8.size()), system.data(),
                                          static_cast<int>(system.size()));
    system.resize(static_cast<std::size_t>(units));
    EXPECT_EQ(wide_from_utf8(utf8), system) << utf8;
    EXPECT_EQ(utf8_from_wide(system), utf8) << utf8;
  }
}
#endif

}  // namespace
}  // namespace quenora
