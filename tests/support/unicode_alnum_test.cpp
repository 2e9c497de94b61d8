#include "support/unicode_alnum.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace quenora {
namespace {

TEST(UnicodeAlphanumeric, AnswersForEachKindOfCodePoint) {
  struct Case {
    char32_t code_point;
    bool alphanumeric;
    const char* what;
  };
  const Case cases[] = {
      {U'0', true, "ASCII digit"},
      {U'9', true, "ASCII digit"},
      {U'A', true, "ASCII letter"},
      {U'z', true, "ASCII letter"},
      {U'/', false, "just below the digits"},
      {U':', false, "just above the digits"},
      {U'@', false, "just below the capitals"},
      {U'[', false, "just above the capitals"},
      {U'`', false, "just below the small letters"},
      {U'{', false, "just above the small letters"},
      {U'_', false, "a mark event names allow, not a letter"},
      {0x00, false, "NUL"},
      {0x7F, false, "DEL"},
      {0xA0, false, "no-break space"},
      {0xAA, true, "feminine ordinal indicator (Lo)"},
      {0xB2, true, "superscript two (No)"},
      {0xB5, true, "micro sign (Ll)"},
      {0xB7, false, "middle dot (Po)"},
      {0xD7, false, "multiplication sign (Sm)"},
      {0xC0, true, "Latin capital A with grave"},
      {0x0301, false, "combining acute accent (Mn, not Alphabetic)"},
      {0x0345, true, "combining Greek ypogegrammeni (Mn, but Alphabetic)"},
      {0x0660, true, "Arabic-Indic digit zero (Nd)"},
      {0x16EE, true, "runic arlaug symbol (Nl)"},
      {0x2160, true, "Roman numeral one (Nl)"},
      {0x2460, true, "circled digit one (No)"},
      {0x24B6, true, "circled Latin capital A (So, but Alphabetic)"},
      {0x3007, true, "ideographic number zero (Nl)"},
      {0x4E00, true, "first CJK unified ideograph"},
      {0x9FFF, true, "last CJK unified ideograph of the main block"},
      {0xAC00, true, "first Hangul syllable"},
      {0xD7A3, true, "last Hangul syllable"},
      {0xD7A4, false, "unassigned after the Hangul syllables"},
      {0xD800, false, "high surrogate"},
      {0xDFFF, false, "low surrogate"},
      {0xE000, false, "private use"},
      {0xFFFD, false, "replacement character"},
      {0xFFFF, false, "noncharacter"},
      {0x10400, true, "Deseret capital long I, beyond the BMP"},
      {0x1D7CE, true, "mathematical bold digit zero (Nd)"},
      {0x1F642, false, "emoji"},
      {0x20000, true, "first CJK extension B ideograph"},
      {0x323AF, true, "last CJK extension H ideograph, the table's last entry"},
      {0x323B0, false, "after the table's last entry"},
      {0x10FFFF, false, "last code point"},
      {0x110000, false, "beyond Unicode"},
      {0xFFFFFFFF, false, "far beyond Unicode"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_unicode_alphanumeric(c.code_point), c.alphanumeric)
        << "U+" << std::hex << static_cast<std::uint32_t>(c.code_point) << " " << c.what;
  }
}

TEST(UnicodeAlphanumeric, WholeBlocksAnswerAlike) {
  // Every code point inside the blocks that the database lists as one
  // "First..Last" entry, not one by one.
  struct Block {
    char32_t first, last;
    bool alphanumeric;
  };
  const Block blocks[] = {
      {0x3400, 0x4DBF, true},     // CJK extension A
      {0xAC00, 0xD7A3, true},     // Hangul syllables
      {0xD800, 0xF8FF, false},    // surrogates and private use
      {0xF0000, 0x10FFFF, false}  // private use planes
  };
  for (const auto& block : blocks) {
    for (char32_t c = block.first; c <= block.last; ++c) {
      ASSERT_EQ(is_unicode_alphanumeric(c), block.alphanumeric)
          << "U+" << std::hex << static_cast<std::uint32_t>(c);
    }
  }
}

}  // namespace
}  // namespace quenora
