#include "commands/windows_path.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace quenora::commands::winpath {
namespace {

using Kind = ComponentKind;

std::string repeat(std::string_view text, std::size_t count) {
  std::string out;
  out.reserve(text.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += text;
  return out;
}

TEST(WindowsPathParse, SplitsPrefixRootAndComponents) {
  struct Case {
    std::string path;
    std::optional<PrefixKind> kind;
    std::string prefix;
    bool root;
    std::vector<Component> components;
  };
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
    EXPECT_EQ(simplify_verbatim(c.path), c.simplified ? c.path.substr(4) : c.path);
  }
}

TEST(WindowsPathSimplify, LengthLimitCountsUtf16Units) {
  // é is two bytes and one unit, 😀 four bytes and two units.
  const auto short_name = repeat("é", 100);
  const auto long_name = repeat("😀", 76);
  const auto at_limit = R"(\\?\C:\)" + short_name + "\\" + long_name;  // 7 + 100 + 1 + 152 = 260
  ASSERT_EQ(utf16_length(at_limit), 260u);
  EXPECT_EQ(simplify_verbatim(at_limit), at_limit.substr(4));

  const auto over_limit = R"(\\?\C:\)" + short_name + "é\\" + long_name;
  EXPECT_EQ(simplify_verbatim(over_limit), over_limit);
}

TEST(WindowsPathText, Utf16Length) {
  EXPECT_EQ(utf16_length(""), 0u);
  EXPECT_EQ(utf16_length("abc"), 3u);
  EXPECT_EQ(utf16_length("é€"), 2u);
  EXPECT_EQ(utf16_length("😀"), 2u);
  EXPECT_EQ(utf16_length("a\xe2\x82"), 3u);     // a truncated sequence: one unit per byte
  EXPECT_EQ(utf16_length("\xed\xa0\x80"), 3u);  // an encoded surrogate is ill-formed
}

// ---------------------------------------------------------------------------
// PathBuffer keeps its parse up to date step by step. Checked against the
// rules applied to the whole text after every step.

std::string reference_push(const std::string& base, std::string_view path) {
  if (parse(path).prefix_kind) return std::string(path);
  const auto parsed = parse(base);
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) {
    return std::string(parsed.prefix) + std::string(path);
  }
  const bool bare_drive =
      parsed.prefix_kind == PrefixKind::Disk && parsed.prefix.size() == base.size();
  const bool needs_separator =
      !base.empty() && base.back() != '\\' && base.back() != '/' && !bare_drive;
  return base + (needs_separator ? "\\" : "") + std::string(path);
}

std::string reference_append_text(const std::string& base, std::string_view name) {
  const bool needs_separator = !base.empty() && base.back() != '\\' && base.back() != '/';
  return base + (needs_separator ? "\\" : "") + std::string(name);
}

std::string reference_normalize(std::string_view path, bool textual) {
  const auto parsed = parse(path);
  std::string out(parsed.prefix);
  if (parsed.has_root()) out = reference_push(out, "\\");
  for (const auto& component : parsed.components) {
    switch (component.kind) {
      case Kind::CurrentDir:
        break;
      case Kind::ParentDir:
        if (auto up = parent(out)) out = std::string(*up);
        break;
      case Kind::Normal:
        out = textual ? reference_append_text(out, component.text)
                      : reference_push(out, component.text);
        break;
    }
  }
  return out;
}

// Random texts built from the pieces that make prefixes, roots and names.
class PathFuzzer {
 public:
  explicit PathFuzzer(unsigned seed) : random_(seed) {}

  std::string text(int max_pieces) {
    static const std::vector<std::string> pieces = {
        "\\",  "/",     "\\\\", "//", "\\\\?\\", "?",       ".",          "..",
        "UNC", "UNC\\", "C:",   "c",  ":",       "\\\\.\\", "a",          "bc",
        "srv", "x/",    "/y",   " ",  "con",     "",        "\\\\?\\UNC", "\\\\?\\C:",
    };
    std::uniform_int_distribution<int> count(0, max_pieces);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::string out;
    for (int i = count(random_); i > 0; --i) out += pieces[pick(random_)];
    return out;
  }
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

 private:
  std::mt19937 random_;
};

TEST(WindowsPathBuffer, StepByStepMatchesTheRulesOnTheWholeText) {
  PathFuzzer fuzz(20240611);
  for (int round = 0; round < 3000; ++round) {
    std::string expected = fuzz.text(4);
    PathBuffer buffer(expected);
    for (int step = 0; step < 24; ++step) {
      const auto piece = fuzz.text(3);
      std::string operation;
      switch (fuzz.below(3)) {
        case 0:
          operation = "push " + piece;
          buffer.push(piece);
          expected = reference_push(expected, piece);
          break;
        case 1:
          operation = "append " + piece;
          buffer.append_text(piece);
          expected = reference_append_text(expected, piece);
          break;
        default: {
          operation = "pop";
          const auto up = parent(expected);
          EXPECT_EQ(buffer.pop(), up.has_value());
          if (up) expected = std::string(*up);
        }
      }
      ASSERT_EQ(buffer.text(), expected) << "after " << operation;
      ASSERT_EQ(buffer.prefix_kind(), parse(expected).prefix_kind) << expected;
    }
  }
}

TEST(WindowsPathNormalize, MatchesTheRulesOnTheWholeText) {
  PathFuzzer fuzz(7);
  for (int round = 0; round < 20000; ++round) {
    const auto path = fuzz.text(10);
    ASSERT_EQ(normalize_replacing(path), reference_normalize(path, false)) << path;
    ASSERT_EQ(normalize_textual(path), reference_normalize(path, true)) << path;
  }
}

TEST(WindowsPathNormalize, HugeInputsTakeLinearTime) {
  const auto start = std::chrono::steady_clock::now();

  const std::size_t depth = 200000;
  EXPECT_EQ(normalize_textual(repeat("a/", depth) + repeat("../", depth) + "b"), "b");
  EXPECT_EQ(normalize_replacing(R"(C:\)" + repeat("a\\", depth) + repeat("..\\", depth - 1)),
            R"(C:\a)");

  // Each "/x" of a verbatim path starts over at the prefix, which grows by it.
  const auto server = repeat("s", depth);
  const auto names = repeat("/x", depth / 2);
  EXPECT_EQ(normalize_replacing(R"(\\?\)" + server + "\\" + repeat("/x\\", depth / 2)),
            R"(\\?\)" + server + names);

  // The same with the share of a verbatim UNC prefix.
  PathBuffer buffer(R"(\\?\UNC\)" + server);
  buffer.push(R"(\sh)");
  for (std::size_t i = 0; i < depth; ++i) buffer.push("/y");
  EXPECT_EQ(buffer.text(), R"(\\?\UNC\)" + server + R"(\sh)" + repeat("/y", depth));
  EXPECT_EQ(buffer.prefix_kind(), PrefixKind::VerbatimUnc);

  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(elapsed, std::chrono::seconds(10));
}

}  // namespace
}  // namespace quenora::commands::winpath
