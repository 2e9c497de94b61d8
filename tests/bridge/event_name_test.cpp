#include "bridge/event_name.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quenora::bridge {
namespace {

TEST(EventNameRule, AcceptsLettersDigitsOfAnyScriptAndTheFourMarks) {
  const std::string accepted[] = {
      "",                                                          // the empty name passes
      "my-event/1:x_y",                                            //
      "kavra://close-requested",                                   //
      "\xd1\x81\xd0\xbe\xd0\xb1\xd1\x8b\xd1\x82\xd0\xb8\xd0\xb5",  // Cyrillic "событие"
      "\xe6\x97\xa5\xe6\x9c\xac",                                  // CJK ideographs
      "\xd9\xa3",                                                  // ARABIC-INDIC DIGIT THREE (Nd)
      "\xe2\x85\xab",                                              // ROMAN NUMERAL TWELVE (Nl)
      "\xc2\xb2",                                                  // SUPERSCRIPT TWO (No)
      "\xf0\x90\x90\x80",                                          // DESERET CAPITAL LONG I
  };
  for (const auto& name : accepted) EXPECT_TRUE(is_valid_event_name(name)) << name;
}

TEST(EventNameRule, RefusesEverythingElse) {
  const std::string refused[] = {
      "my event",
      "my.event",
      "a'b",
      "a\"b",
      "a\\b",
      "a;b",
      "tab\there",
      "a\nb",
      "e\xcc\x81",         // combining acute accent (a mark, not alphabetic)
      "\xf0\x9f\x99\x82",  // emoji
      "\xc2\xa0",          // no-break space
      std::string("a\0b", 3),
      "\xff",           // not UTF-8
      "\xd1",           // truncated sequence
      "\xc0\xaf",       // overlong "/"
      "\xed\xa0\x80",   // an encoded surrogate
      "a\xef\xbf\xbd",  // U+FFFD, as a lenient reading of bad bytes would give
  };
  for (const auto& name : refused) EXPECT_FALSE(is_valid_event_name(name)) << name;
}

TEST(EventNameDecode, WantsAStringThenTheRule) {
  auto ok = json_decode::decode<EventName>(Json("kavra://resize"));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->value, "kavra://resize");

  auto number = json_decode::decode<EventName>(Json(5));
  ASSERT_FALSE(number);
  EXPECT_EQ(number.error(), "invalid type: integer `5`, expected a string");

  auto dotted = json_decode::decode<EventName>(Json("a.b"));
  ASSERT_FALSE(dotted);
  EXPECT_EQ(dotted.error(),
            "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
}

}  // namespace
}  // namespace quenora::bridge
