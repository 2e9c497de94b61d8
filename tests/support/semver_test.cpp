/*
 * Checks SemVer::parse against tables of version strings and then looks at the fields it produces.
 * Accepted texts are parsed and written back with to_string, which must give the input again,
 * while refused texts must give an empty result instead of a partly filled version. A last text is
 * taken apart to check the three numbers and the two identifier lists. The tests share no state,
 * so they can run in any order.
 */
#include "support/semver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenora {
namespace {

// The valid and invalid examples listed with the regular expression that
// semver.org suggests for the 2.0.0 grammar.
TEST(SemVerParse, AcceptsTheReferenceValidExamplesAndRoundTrips) {
  // Only the first hyphen separates: in 1.2.3----RC-SNAPSHOT.12.9.1--.12+788 it opens the
  // pre-release part, whose first identifier is then ---RC-SNAPSHOT.
  const std::vector<std::string> valid = {
      "0.0.4",
      "1.2.3",
      "10.20.30",
      "1.1.2-prerelease+meta",
      "1.1.2+meta",
      "1.1.2+meta-valid",
      "1.0.0-alpha",
      "1.0.0-beta",
      "1.0.0-alpha.beta",
      "1.0.0-alpha.beta.1",
      "1.0.0-alpha.1",
      "1.0.0-alpha0.valid",
      "1.0.0-alpha.0valid",
      "1.0.0-alpha-a.b-c-somethinglong+build.1-aef.1-its-okay",
      "1.0.0-rc.1+build.1",
      "2.0.0-rc.1+build.123",
      "1.2.3-beta",
      "10.2.3-DEV-SNAPSHOT",
      "1.2.3-SNAPSHOT-123",
      "1.0.0",
      "2.0.0",
      "1.1.7",
      "2.0.0+build.1848",
      "2.0.1-alpha.1227",
      "1.0.0-alpha+beta",
      "1.2.3----RC-SNAPSHOT.12.9.1--.12+788",
      "1.2.3----R-S.12.9.1--.12+meta",
      "1.2.3----RC-SNAPSHOT.12.9.1--.12",
      "1.0.0+0.build.1-rc.10000aaa-kk-0.1",
      // The list's "99999999999999999999999.999999999999999999.99999999999999999"
      // overflows 64 bits and is rejected below; its 64-bit-sized cousin:
      "99999999999999999.999999999999999999.9999999999999999999",
      "1.0.0-0A.is.legal",
  };
  for (const auto& text : valid) {
    const auto version = SemVer::parse(text);
    // ASSERT ends the test at the first refused text, because the next line dereferences the
    // result.
    ASSERT_TRUE(version.has_value()) << text;
    EXPECT_EQ(version->to_string(), text);
  }
}

TEST(SemVerParse, RejectsTheReferenceInvalidExamples) {
  // 1.2.3-0123 fails because a numeric pre-release identifier may not start with a zero, and
  // 9.8.7+meta+meta because a plus cannot stand inside build metadata. The last entry is one
  // string made of two adjacent literals, so no comma belongs between them.
  const std::vector<std::string> invalid = {
      "1",
      "1.2",
      "1.2.3-0123",
      "1.2.3-0123.0123",
      "1.1.2+.123",
      "+invalid",
      "-invalid",
      "-invalid+invalid",
      "-invalid.01",
      "alpha",
      "alpha.beta",
      "alpha.beta.1",
      "alpha.1",
      "alpha+beta",
      "alpha_beta",
      "alpha.",
      "alpha..",
      "beta",
      "1.0.0-alpha_beta",
      "-alpha.",
      "1.0.0-alpha..",
      "1.0.0-alpha..1",
      "1.0.0-alpha...1",
      "1.0.0-alpha....1",
      "1.0.0-alpha.....1",
      "1.0.0-alpha......1",
      "1.0.0-alpha.......1",
      "01.1.1",
      "1.01.1",
      "1.1.01",
      "1.2.3.DEV",
      "1.2-SNAPSHOT",
      "1.2.31.2.3----RC-SNAPSHOT.12.09.1--..12+788",
      "1.2-RC-SNAPSHOT",
      "-1.0.3-gamma+b7718",
      "+justmeta",
      "9.8.7+meta+meta",
      "9.8.7-whatever+meta+meta",
      "99999999999999999999999.999999999999999999.99999999999999999----RC-SNAPSHOT.12.09.1-------"
      "-------------------------..12",
  };
  for (const auto& text : invalid) EXPECT_FALSE(SemVer::parse(text).has_value()) << text;
}

TEST(SemVerParse, RejectsEdgeCasesOfTheGrammar) {
  // The NUL entry gives its length, 6, so that the last byte stays in the string; built from the
  // literal alone it would be 1.2.3, which is valid.
  const std::vector<std::string> invalid = {
      "",
      "1.2.3-",
      "1.2.3+",
      "1.2.3-a+",
      "1.2.3-a.",
      "1.2.3+a.",
      " 1.2.3",
      "1.2.3 ",
      "v1.2.3",
      "1.2.+3",
      "1..3",
      "1.2.3-\xC3\xA9",
      std::string("1.2.3\0", 6),
      "18446744073709551616.0.0",  // one above the 64-bit maximum
      "99999999999999999999999.999999999999999999.99999999999999999",
      "0.0.99999999999999999999",
  };
  for (const auto& text : invalid) EXPECT_FALSE(SemVer::parse(text).has_value()) << text;
}

TEST(SemVerParse, SplitsFieldsAndIdentifiers) {
  // The major number is the largest that fits in 64 bits. 01a may begin with a zero because its
  // letter makes it alphanumeric, and a lone 0 has no leading zero.
  const auto version = SemVer::parse("18446744073709551615.0.7-rc.01a.0+build.007");
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->major, UINT64_MAX);
  EXPECT_EQ(version->minor, 0u);
  EXPECT_EQ(version->patch, 7u);
  EXPECT_EQ(version->pre_release, (std::vector<std::string>{"rc", "01a", "0"}));
  // Build identifiers may have leading zeros.
  EXPECT_EQ(version->build, (std::vector<std::string>{"build", "007"}));
}

}  // namespace
}  // namespace quenora
