/*
 * Pins down the glob language through GlobPattern: a pattern is compiled first, which can fail,
 * and the compiled glob is then matched against whole texts. Table cases cover stars,
 * single-character wildcards, classes and bytes that are not valid UTF-8. The last test reads the
 * matcher's step counter, so its cost bound is checked without timing anything.
 */
#include "support/glob.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenora {
namespace {

// A pattern that does not compile records a test failure and returns false, so a case that expects
// no match cannot pass by accident.
bool glob_matches(const std::string& pattern, const std::string& text) {
  auto glob = GlobPattern::compile(pattern);
  EXPECT_TRUE(glob.has_value()) << pattern;
  return glob && glob->matches(text);
}

TEST(GlobPattern, MatchesWholeTextCaseSensitively) {
  struct Case {
    std::string pattern, text;
    bool matches;
  };
  // Several star cases need a second attempt: for "*aab" against "aaab", a star that takes nothing
  // fails at the third character, so it must take one "a" and try again. A "]" directly after "["
  // or "[!" is a member of the class, not its end.
  const std::vector<Case> cases = {
      {"main", "main", true},
      {"main", "Main", false},
      {"main", "main2", false},
      {"main", "xmain", false},
      {"", "", true},
      {"", "a", false},
      {"*", "", true},
      {"*", "anything at all", true},
      {"**", "x", true},
      {"win-*", "win-", true},
      {"win-*", "win-42", true},
      {"win-*", "win", false},
      {"*-child", "main-child", true},
      {"*-child", "main-child2", false},
      {"a*b*c", "abc", true},
      {"a*b*c", "a--b--b--c", true},
      {"a*b*c", "a--b--c--d", false},
      {"*ab", "aab", true},
      {"*aab", "aaab", true},
      {"?", "x", true},
      {"?", "", false},
      {"?", "xy", false},
      {"w?n", "win", true},
      {"?", "\xC3\xA9", true},  // one character, two bytes
      {"??", "\xC3\xA9", false},
      {"[abc]", "b", true},
      {"[abc]", "d", false},
      {"[a-z]x", "qx", true},
      {"[a-z]x", "Qx", false},
      {"[!x]", "y", true},
      {"[!x]", "x", false},
      {"[!a-c]", "d", true},
      {"[!a-c]", "b", false},
      {"[]]", "]", true},
      {"[!]]", "]", false},
      {"[!]]", "a", true},
      {"[a-]", "-", true},
      {"[*]", "*", true},
      {"[*]", "x", false},
      {"[?]x", "?x", true},
      {"[\xC3\xA0-\xC3\xBF]", "\xC3\xA9", true},
      {"main]", "main]", true},
      {"\xFF*", "\xFF\xFE", true},
      // Bytes that are no valid UTF-8 stand for themselves: an overlong "["
      // or "*" is no wildcard, and matches only its own bytes.
      {"\xC1\x9B\xC1\x9B]", "\xC1\x9B\xC1\x9B]", true},
      {"\xC1\x9B"
       "a]",
       "a", false},
      {"a\xC0\xAA", "abc", false},
      {"a\xC0\xAA", "a\xC0\xAA", true},
      {"\xE0\x80\xAA", "\xE0\x80\xAA", true},
      // A surrogate's encoding and a value past U+10FFFF are no characters.
      {"\xED\xA0\x80", "\xED\xA0\x80", true},
      {"?", "\xF4\x90\x80\x80", false},
      {"????", "\xF4\x90\x80\x80", true},
      {"?", "\xF4\x8F\xBF\xBF", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(glob_matches(c.pattern, c.text), c.matches) << c.pattern << " vs " << c.text;
  }
}

TEST(GlobPattern, RejectsMalformedClasses) {
  // In "[]" and "[!]" the bracket counts as a member, which leaves the class unclosed. "[z-a]" is
  // closed, but its range runs backwards.
  for (const std::string pattern : {"[", "[abc", "main[", "[!", "[]", "[!]", "a[b-", "[z-a]"}) {
    EXPECT_FALSE(GlobPattern::compile(pattern).has_value()) << pattern;
  }
}

TEST(GlobPattern, KeepsItsText) {
  auto glob = GlobPattern::compile("win-[0-9]*");
  ASSERT_TRUE(glob.has_value());
  EXPECT_EQ(glob->text(), "win-[0-9]*");
}

// Many stars against a long text: matching takes at most (tokens + 1) x
// (text + 1) steps, where backtracking over every star would take
// exponentially many.
TEST(GlobPattern, ManyStarsAgainstLongTextTakeBoundedSteps) {
  const std::string text(10000, 'a');
  const struct {
    std::string pattern;
    bool matches;
  } cases[] = {
      {"a*a*a*a*a*b", false},
      {"a*a*a*a*a*a", true},
      {"*a*a*a*a*a*a*a*a*a*a*?b", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    auto glob = GlobPattern::compile(c.pattern);
    ASSERT_TRUE(glob.has_value());
    std::size_t steps = 0;
    EXPECT_EQ(glob->matches(text, &steps), c.matches);
    // The lower bound shows that the counter was really filled in. For "a*a*a*a*a*b", 11 bytes
    // long, the upper limit is 12 x 10001 = 120012 steps.
    EXPECT_GE(steps, text.size());
    EXPECT_LE(steps, (c.pattern.size() + 1) * (text.size() + 1));
  }
}

}  // namespace
}  // namespace quenora
