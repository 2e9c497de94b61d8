#include "commands/windows_path.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenora::commands::winpath {
namespace {

using Kind = ComponentKind;

// Returns count copies of text in a row, so "a/" taken 3 times gives "a/a/a/". The size is
// reserved first because some inputs below have hundreds of thousands of copies.
std::string repeat(std::string_view text, std::size_t count) {
  std::string out;
  out.reserve(text.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += text;
  return out;
}

TEST(WindowsPathParse, SplitsPrefixRootAndComponents) {
  struct Case {
    std::string path;
    // nullopt means the path has no prefix, and the prefix text is then empty.
    std::optional<PrefixKind> kind;
    std::string prefix;
    // Whether a separator follows the prefix, or starts the path when there is none. This is not
    // the same as being absolute: \\server\share has no such separator, yet is_absolute accepts
    // it.
    bool root;
    std::vector<Component> components;
  };
  // The prefix keeps its spelling, including lower case and forward slashes. A drive has to be a
  // letter, so in 1:\x the "1:" is an ordinary name. Repeated and trailing separators yield no
  // components, while ".." is kept, since parsing does not resolve it.
  const Case cases[] = {
      {R"(C:\a\b)", PrefixKind::Disk, "C:", true, {{Kind::Normal, "a"}, {Kind::Normal, "b"}}},
      {"C:a", PrefixKind::Disk, "C:", false, {{Kind::Normal, "a"}}},
      {"c:/x//", PrefixKind::Disk, "c:", true, {{Kind::Normal, "x"}}},
      {R"(C:..\x)", PrefixKind::Disk, "C:", false, {{Kind::ParentDir, ".."}, {Kind::Normal, "x"}}},
      {R"(1:\x)", std::nullopt, "", false, {{Kind::Normal, "1:"}, {Kind::Normal, "x"}}},
      {R"(\\server\share\a)", PrefixKind::Unc, R"(\\server\share)", true, {{Kind::Normal, "a"}}},
      {"//server/share/a", PrefixKind::Unc, "//server/share", true, {{Kind::Normal, "a"}}},
      {R"(\\server\share)", PrefixKind::Unc, R"(\\server\share)", false, {}},
      // Without a share, or with an empty one, there is no UNC prefix.
      {R"(\\server)", std::nullopt, "", true, {{Kind::Normal, "server"}}},
      {R"(\\\x\y)", std::nullopt, "", true, {{Kind::Normal, "x"}, {Kind::Normal, "y"}}},
      {R"(\\server\\share)",
       std::nullopt,
       "",
       true,
       {{Kind::Normal, "server"}, {Kind::Normal, "share"}}},
      {R"(\\.\COM1\x)", PrefixKind::Device, R"(\\.\COM1)", true, {{Kind::Normal, "x"}}},
      {"//./COM1", PrefixKind::Device, "//./COM1", false, {}},
      {R"(\\.\)", PrefixKind::Device, R"(\\.\)", false, {}},
      {R"(\\?\UNC\srv\sh\x)",
       PrefixKind::VerbatimUnc,
       R"(\\?\UNC\srv\sh)",
       true,
       {{Kind::Normal, "x"}}},
      {R"(\\?\UNC\srv\\x)", PrefixKind::VerbatimUnc, R"(\\?\UNC\srv)", true, {{Kind::Normal, "x"}}},
      {R"(\\?\UNC\srv)", PrefixKind::VerbatimUnc, R"(\\?\UNC\srv)", false, {}},
      // Inside verbatim paths "/" is part of a name.
      {R"(\\?\C:\a/b\..)",
       PrefixKind::VerbatimDisk,
       R"(\\?\C:)",
       true,
       {{Kind::Normal, "a/b"}, {Kind::ParentDir, ".."}}},
      {R"(\\?\c:)", PrefixKind::VerbatimDisk, R"(\\?\c:)", false, {}},
      {R"(\\?\C:/x)", PrefixKind::Verbatim, R"(\\?\C:/x)", false, {}},
      {R"(\\?\pipe\x)", PrefixKind::Verbatim, R"(\\?\pipe)", true, {{Kind::Normal, "x"}}},
      {R"(\\?\)", PrefixKind::Verbatim, R"(\\?\)", false, {}},
      // The verbatim marker must be written with backslashes.
      {"//?/C:/x", PrefixKind::Unc, "//?/C:", true, {{Kind::Normal, "x"}}},
      // "." survives only at the start of a path without prefix and root.
      {"./a/./b/../",
       std::nullopt,
       "",
       false,
       {{Kind::CurrentDir, "."},
        {Kind::Normal, "a"},
        {Kind::Normal, "b"},
        {Kind::ParentDir, ".."}}},
      {"/./a", std::nullopt, "", true, {{Kind::Normal, "a"}}},
      {"C:./a", PrefixKind::Disk, "C:", false, {{Kind::Normal, "a"}}},
      {R"(\\?\C:\a\.\b)",
       PrefixKind::VerbatimDisk,
       R"(\\?\C:)",
       true,
       {{Kind::Normal, "a"}, {Kind::Normal, "b"}}},
      {"", std::nullopt, "", false, {}},
  };
  for (const auto& c : cases) {
    // Adds the path to every failure reported during this round of the loop.
    SCOPED_TRACE(c.path);
    const auto parsed = parse(c.path);
    EXPECT_EQ(parsed.prefix_kind, c.kind);
    EXPECT_EQ(parsed.prefix, c.prefix);
    EXPECT_EQ(parsed.separator_root, c.root);
    EXPECT_EQ(parsed.components, c.components);
  }
}

TEST(WindowsPathParse, FileNameAndParent) {
  struct Case {
    std::string path;
    std::optional<std::string> name;
    std::optional<std::string> parent;
  };
  // nullopt as parent means there is nothing left to remove, whereas the relative name "a" has an
  // empty parent. ".." counts as a component but not as a name, so a\.. has no file name and its
  // parent is a. The parent of C:\a keeps the root, because C: alone would mean something else.
  const Case cases[] = {
      {R"(C:\a\b)", "b", R"(C:\a)"},
      {R"(C:\a)", "a", R"(C:\)"},
      {R"(C:\)", std::nullopt, std::nullopt},
      {"C:", std::nullopt, std::nullopt},
      {"C:a", "a", "C:"},
      {"a", "a", ""},
      {"", std::nullopt, std::nullopt},
      {"/", std::nullopt, std::nullopt},
      {R"(a\.)", "a", ""},
      {R"(a\..)", std::nullopt, "a"},
      {"..", std::nullopt, ""},
      {".", std::nullopt, ""},
      {"./a", "a", "."},
      {"a/b//", "b", "a"},
      {R"(a/.\b)", "b", "a"},
      {R"(\\server\share\a)", "a", R"(\\server\share\)"},
      {R"(\\server\share)", std::nullopt, std::nullopt},
      {R"(\\?\C:\a/b)", "a/b", R"(\\?\C:\)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(file_name(c.path), c.name);
    EXPECT_EQ(parent(c.path), c.parent);
  }
}

TEST(WindowsPathParse, IsAbsolute) {
  struct Case {
    std::string path;
    bool absolute;
  };
  // A drive needs a root to be absolute, and a root needs a prefix: C:a depends on the current
  // folder of the drive, \a on the current drive. UNC, device and verbatim prefixes are absolute
  // on their own, so \\?\C: passes where C: does not.
  const Case cases[] = {
      {R"(C:\a)", true},
      {"C:/a", true},
      {R"(\\server\share\a)", true},
      {R"(\\server\share)", true},
      {"//server/share", true},
      {R"(\\?\x)", true},
      {R"(\\?\C:)", true},
      {R"(\\.\COM1)", true},
      {R"(\a)", false},
      {"C:a", false},
      {"C:", false},
      {"a", false},
      {"", false},
      {R"(\\server)", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_absolute(c.path), c.absolute) << c.path;
  }
}

TEST(WindowsPathPush, AppendsReplacesOrKeepsThePrefix) {
  struct Case {
    std::string base;
    std::string path;
    std::string expected;
  };
  // A backslash is added only where the base does not end in a separator, so "a/" and "b" give
  // "a/b". A bare drive gets none either: C:\b would be a rooted path, not the drive-relative C:b.
  const Case cases[] = {
      {"a", "b", R"(a\b)"},
      {R"(a\)", "b", R"(a\b)"},
      {"a/", "b", "a/b"},
      {"", "b", "b"},
      {"a", "", R"(a\)"},
      {"C:", "b", "C:b"},
      {R"(C:\x)", "b", R"(C:\x\b)"},
      // A root keeps only the prefix of the base...
      {R"(C:\x)", R"(\y)", R"(C:\y)"},
      {R"(C:\x)", "/y", "C:/y"},
      {R"(\\srv\sh\x)", R"(\y)", R"(\\srv\sh\y)"},
      {R"(\x)", R"(\y)", R"(\y)"},
      // ...which may then read differently: \\?\C:/y is the verbatim name C:/y.
      {R"(\\?\C:\x)", "/y", R"(\\?\C:/y)"},
      // A prefix replaces the base.
      {R"(C:\x)", "D:y", "D:y"},
      {R"(C:\x)", R"(\\srv\sh)", R"(\\srv\sh)"},
      {R"(\\?\UNC\srv)", R"(\sh)", R"(\\?\UNC\srv\sh)"},
      {R"(\\?\UNC)", R"(\x)", R"(\\?\UNC\x)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base + " + " + c.path);
    EXPECT_EQ(push(c.base, c.path), c.expected);
    // The same step on a buffer, whose stored prefix kind is compared with a fresh parse. Joining
    // can change the kind: \\?\C:\x with /y pushed turns from VerbatimDisk into Verbatim.
    PathBuffer buffer(c.base);
    buffer.push(c.path);
    EXPECT_EQ(buffer.prefix_kind(), parse(c.expected).prefix_kind);
  }
}

TEST(WindowsPathNormalize, ReplacingAndTextual) {
  struct Case {
    std::string path;
    std::string replacing;
    std::string textual;
  };
  // Both forms write backslashes, drop "." and trailing separators, and let ".." remove the
  // component before it. A ".." with nothing to remove vanishes, even at the start of a relative
  // path, so "../a" gives "a". In the last row, replacing restarts at D:y and ".." leaves D:,
  // while the textual form treats D:y as a name and removes it, leaving C:\x.
  const Case cases[] = {
      {R"(C:\a\..\..\b)", R"(C:\b)", R"(C:\b)"},
      {R"(C:\a\.\b\)", R"(C:\a\b)", R"(C:\a\b)"},
      {R"(\a\..\..)", R"(\)", R"(\)"},
      {"a/b/../c", R"(a\c)", R"(a\c)"},
      {"../a", "a", "a"},
      {R"(a\..\..\b)", "b", "b"},
      {"", "", ""},
      {"/", R"(\)", R"(\)"},
      {R"(\\server\share\..\x)", R"(\\server\share\x)", R"(\\server\share\x)"},
      {R"(\\server\share)", R"(\\server\share\)", R"(\\server\share\)"},
      {R"(\\?\C:\a/b\..\c)", R"(\\?\C:\c)", R"(\\?\C:\c)"},
      // A drive-relative name: appended by rule it stays relative, as text it
      // gets a separator.
      {R"(C:a\..\b)", "C:b", R"(C:\b)"},
      // A name that looks like a drive restarts the path only when appended
      // by rule; the restarted path then loses components of its own.
      {R"(C:\x\D:y)", "D:y", R"(C:\x\D:y)"},
      {R"(C:\x\D:y\..)", "D:", R"(C:\x)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(normalize_replacing(c.path), c.replacing);
    EXPECT_EQ(normalize_textual(c.path), c.textual);
  }
}

TEST(WindowsPathSimplify, DropsTheVerbatimMarkerOnlyWhenThePlainFormMeansTheSame) {
  struct Case {
    std::string path;
    bool simplified;
  };
  // Device names count up to the first dot, with spaces before it ignored and in any case: con.txt
  // and "Con .txt" keep the marker, while a.con and CONSOLE are ordinary names. Letters outside
  // ASCII are fine, but control characters, among them U+0085 written as c2 85, and broken UTF-8
  // are not.
  const Case cases[] = {
      {R"(\\?\C:\a\b)", true},
      {R"(\\?\c:\)", true},
      {R"(\\?\C:\Música\año)", true},
      {R"(\\?\C:\a\\b)", true},
      {R"(\\?\C:\CONSOLE\a.con\COM0)", true},
      // Other prefixes and plain paths.
      {R"(C:\a)", false},
      {R"(\\?\UNC\srv\sh\a)", false},
      {R"(\\?\pipe\x)", false},
      {R"(\\.\C:\a)", false},
      // \\?\C: names the volume; C: would be the current folder of the drive.
      {R"(\\?\C:)", false},
      // Names that Windows reads differently without the marker.
      {R"(\\?\C:\a\CON)", false},
      {R"(\\?\C:\con.txt)", false},
      {R"(\\?\C:\Con .txt)", false},
      {R"(\\?\C:\nul.tar.gz)", false},
      {R"(\\?\C:\x\aux\y)", false},
      {R"(\\?\C:\lpt9)", false},
      {R"(\\?\C:\a.)", false},
      {R"(\\?\C:\a )", false},
      {R"(\\?\C:\a\..\b)", false},
      {R"(\\?\C:\a\.\b)", false},
      {R"(\\?\C:\a/b)", false},
      {R"(\\?\C:\a:b)", false},
      {R"(\\?\C:\a*)", false},
      {R"(\\?\C:\a?)", false},
      {R"(\\?\C:\"a")", false},
      {R"(\\?\C:\<a>)", false},
      {R"(\\?\C:\a|b)", false},
      {"\\\\?\\C:\\a\x01", false},
      {"\\\\?\\C:\\a\x7f", false},
      {"\\\\?\\C:\\a\xc2\x85", false},
      {"\\\\?\\C:\\a\xff", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // The marker is four characters long, so the simplified form is the rest of the text. In the
    // other rows the path has to come back unchanged.
    EXPECT_EQ(simplify_verbatim(c.path), c.simplified ? c.path.substr(4) : c.path);
  }
}

TEST(WindowsPathSimplify, LengthLimitCountsUtf16Units) {
  // é is two bytes and one unit, 😀 four bytes and two units.
  const auto short_name = repeat("é", 100);
  // 76 characters of two units each, 152 units in 304 bytes. The whole path below has 512 bytes,
  // so a limit applied to bytes would refuse it.
  const auto long_name = repeat("😀", 76);
  const auto at_limit = R"(\\?\C:\)" + short_name + "\\" + long_name;  // 7 + 100 + 1 + 152 = 260
  // Makes sure the path sits exactly on the limit; otherwise the check after it would say nothing
  // about the boundary. The four characters of the marker are included in the count.
  ASSERT_EQ(utf16_length(at_limit), 260u);
  EXPECT_EQ(simplify_verbatim(at_limit), at_limit.substr(4));

  // One more é makes 261 units, one too many, so the marker stays.
  const auto over_limit = R"(\\?\C:\)" + short_name + "é\\" + long_name;
  EXPECT_EQ(simplify_verbatim(over_limit), over_limit);
}

// Characters up to U+FFFF take one unit whatever their byte count: é has two bytes and € three. 😀
// lies above that and takes a surrogate pair.
TEST(WindowsPathText, Utf16Length) {
  EXPECT_EQ(utf16_length(""), 0u);
  EXPECT_EQ(utf16_length("abc"), 3u);
  EXPECT_EQ(utf16_length("é€"), 2u);
  EXPECT_EQ(utf16_length("😀"), 2u);
  EXPECT_EQ(utf16_length("a\xe2\x82"), 3u);     // a truncated sequence: one unit per byte
  EXPECT_EQ(utf16_length("\xed\xa0\x80"), 3u);  // an encoded surrogate is ill-formed
}

// ---------------------------------------------------------------------------
// PathBuffer keeps its parse up to date step by step: after each step its
// text and prefix are those of the whole text.

TEST(WindowsPathBuffer, StepByStep) {
  struct Step {
    // Decides which fields matter: Push and Append use piece, Pop uses popped.
    enum { Push, Append, Pop } op;
    std::string piece;
    // The whole text, not the part that the step added.
    std::string text;                  // the text afterwards
    std::optional<PrefixKind> prefix;  // its prefix afterwards
    bool popped = true;                // Pop: whether there was a parent
  };
  struct Sequence {
    std::string start;
    std::vector<Step> steps;
  };
  const auto disk = PrefixKind::Disk;
  const std::optional<PrefixKind> none;
  const Sequence sequences[] = {
      {"C:",
       {
           {Step::Push, "a", "C:a", disk},
           {Step::Push, "b", R"(C:a\b)", disk},
           {Step::Pop, "", "C:a", disk},
           {Step::Pop, "", "C:", disk},
           {Step::Pop, "", "C:", disk, false},
           {Step::Push, R"(\x)", R"(C:\x)", disk},
           {Step::Append, "y/", R"(C:\x\y/)", disk},
           {Step::Append, "z", R"(C:\x\y/z)", disk},
           {Step::Pop, "", R"(C:\x\y)", disk},
           {Step::Push, "D:w", "D:w", disk},
       }},
      {"",
       {
           {Step::Append, "a", "a", none},
           {Step::Push, R"(..\b)", R"(a\..\b)", none},
           {Step::Pop, "", R"(a\..)", none},
           {Step::Pop, "", "a", none},
           {Step::Pop, "", "", none},
           {Step::Pop, "", "", none, false},
           {Step::Push, R"(\\srv\sh)", R"(\\srv\sh)", PrefixKind::Unc},
           {Step::Push, "x", R"(\\srv\sh\x)", PrefixKind::Unc},
           {Step::Pop, "", R"(\\srv\sh\)", PrefixKind::Unc},
           {Step::Pop, "", R"(\\srv\sh\)", PrefixKind::Unc, false},
           {Step::Push, "/y", R"(\\srv\sh/y)", PrefixKind::Unc},
       }},
      {R"(\\?\UNC\srv)",
       {
           {Step::Push, R"(\sh)", R"(\\?\UNC\srv\sh)", PrefixKind::VerbatimUnc},
           {Step::Push, "a/b", R"(\\?\UNC\srv\sh\a/b)", PrefixKind::VerbatimUnc},
           {Step::Pop, "", R"(\\?\UNC\srv\sh\)", PrefixKind::VerbatimUnc},
           {Step::Pop, "", R"(\\?\UNC\srv\sh\)", PrefixKind::VerbatimUnc, false},
           {Step::Push, R"(\\.\COM1)", R"(\\.\COM1)", PrefixKind::Device},
       }},
  };
  for (const auto& sequence : sequences) {
    // One buffer for the whole sequence: each step starts from the state the one before it left,
    // and a stale prefix would show up in a later step.
    PathBuffer buffer(sequence.start);
    // Collects the steps so far, so a failure message shows how the buffer got into its state.
    std::string trace = "start " + sequence.start;
    for (const auto& step : sequence.steps) {
      switch (step.op) {
        case Step::Push:
          trace += ", push " + step.piece;
          buffer.push(step.piece);
          break;
        case Step::Append:
          trace += ", append " + step.piece;
          buffer.append_text(step.piece);
          break;
        case Step::Pop:
          trace += ", pop";
          // A wrong answer does not end the test here, so the text after the pop is still checked.
          EXPECT_EQ(buffer.pop(), step.popped) << trace;
          break;
      }
      // Ends the test at the first wrong text, because the expectations of the steps after it
      // assume this one.
      ASSERT_EQ(buffer.text(), step.text) << trace;
      ASSERT_EQ(buffer.prefix_kind(), step.prefix) << trace;
    }
  }
}

TEST(WindowsPathNormalize, EveryKindOfPrefix) {
  struct Case {
    std::string path;
    std::string replacing;
    std::string textual;
  };
  // Extra ".." components must not eat into a prefix: \\?\UNC\srv\sh\a\..\..\b keeps both server
  // and share. Ordinary prefixes accept "/" as a separator, so it comes out as a backslash.
  const Case cases[] = {
      {R"(\\.\COM1\a\..\b)", R"(\\.\COM1\b)", R"(\\.\COM1\b)"},
      {R"(\\?\UNC\srv\sh\a\..\..\b)", R"(\\?\UNC\srv\sh\b)", R"(\\?\UNC\srv\sh\b)"},
      {R"(\\srv\sh/x/../y)", R"(\\srv\sh\y)", R"(\\srv\sh\y)"},
      {"C:/a//b", R"(C:\a\b)", R"(C:\a\b)"},
      {R"(a\.\.\b\.)", R"(a\b)", R"(a\b)"},
      {"./..", "", ""},
      {R"(\..\a)", R"(\a)", R"(\a)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(normalize_replacing(c.path), c.replacing);
    EXPECT_EQ(normalize_textual(c.path), c.textual);
  }
}

// Long chains of steps do work in proportion to the text: the characters
// examined stay within a small multiple of what goes in and comes out.
TEST(WindowsPathNormalize, HugeInputsTakeLinearWork) {
  // Large enough that work growing with the square of the length, around 4e10 characters, would be
  // far above the bound, while linear work stays quick.
  const std::size_t depth = 200000;
  // Runs a function, checks the characters examined against four times its input and output
  // together, and returns the output for the caller to compare. Counting characters instead of
  // measuring time keeps the result independent of the machine's speed.
  auto within_linear_work = [](const std::function<std::string()>& run, std::size_t input) {
    // The counter runs on across calls, so only the difference over one run is meaningful.
    const std::size_t before = detail::examined_characters();
    const std::string out = run();
    const std::size_t work = detail::examined_characters() - before;
    EXPECT_LE(work, 4 * (input + out.size())) << "input " << input << ", output " << out.size();
    return out;
  };

  // Every "a" is cancelled by a "..", so only b is left of about a million characters. The bound
  // is then close to four million.
  const auto relative = repeat("a/", depth) + repeat("../", depth) + "b";
  EXPECT_EQ(within_linear_work([&] { return normalize_textual(relative); }, relative.size()), "b");
  // One ".." fewer than there are names, so exactly one "a" survives below the root.
  const auto rooted = R"(C:\)" + repeat("a\\", depth) + repeat("..\\", depth - 1);
  EXPECT_EQ(within_linear_work([&] { return normalize_replacing(rooted); }, rooted.size()),
            R"(C:\a)");

  // Each "/x" of a verbatim path starts over at the prefix, which grows by it.
  const auto server = repeat("s", depth);
  const auto names = repeat("/x", depth / 2);
  // In a verbatim path "/x" between backslashes is a single name, but pushed by rule it acts as a
  // rooted path: it keeps only the prefix and then becomes part of it. Reading the prefix again at
  // each of the 100000 steps would examine more than 2e10 characters.
  const auto verbatim = R"(\\?\)" + server + "\\" + repeat("/x\\", depth / 2);
  EXPECT_EQ(within_linear_work([&] { return normalize_replacing(verbatim); }, verbatim.size()),
            R"(\\?\)" + server + names);

  // The same with the share of a verbatim UNC prefix.
  const auto grown = within_linear_work(
      [&] {
        PathBuffer buffer(R"(\\?\UNC\)" + server);
        // Completes the prefix with a share, which each "/y" below then lengthens. The input size
        // passed for this run counts the server, 8 characters of \\?\UNC\, 3 of \sh and 2 for each
        // "/y".
        buffer.push(R"(\sh)");
        for (std::size_t i = 0; i < depth; ++i) buffer.push("/y");
        EXPECT_EQ(buffer.prefix_kind(), PrefixKind::VerbatimUnc);
        // Moves the text out of the buffer, so the prefix kind has to be checked before this line.
        return std::move(buffer).take();
      },
      server.size() + 8 + 3 + 2 * depth);
  EXPECT_EQ(grown, R"(\\?\UNC\)" + server + R"(\sh)" + repeat("/y", depth));
}

}  // namespace
}  // namespace quenora::commands::winpath
