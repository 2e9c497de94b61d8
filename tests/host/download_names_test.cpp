// The names downloads are saved under: one safe file name from what the
// server or the page suggests, and the first free "name (n).ext" beside
// the files already there.
#include "host/download_names.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quenora::host {
namespace {

// Each character that may not stand in a file name turns into one "_": `?<` gives two and `>:"`
// gives three. The two stray bytes of broken UTF-8 count one each, while U+0085, two bytes but one
// character, gives a single "_".
TEST(DownloadNames, SuggestionsBecomeOneSafeFileName) {
  struct Case {
    std::string suggested;
    std::string name;
  };
  // Only what follows the last slash or backslash counts, then dots and spaces at its front and
  // end go; if nothing is left the name is "download". Two literals are split after a hex escape
  // because the `d` or `c` that follows would be read as another hex digit.
  const Case cases[] = {
      {"informe-2024.csv", "informe-2024.csv"},
      {"año fiscal ñandú.pdf", "año fiscal ñandú.pdf"},
      {"../../.bashrc", "bashrc"},
      {"/etc/passwd", "passwd"},
      {"C:\\Users\\x\\evil.exe", "evil.exe"},
      {"dir/", "download"},
      {"..", "download"},
      {".", "download"},
      {"", "download"},
      {"   ", "download"},
      {" .hidden ", "hidden"},
      {"trailing.dot.", "trailing.dot"},
      {"a\nb\tc\x7f"
       "d.txt",
       "a_b_c_d.txt"},
      {"what?<is>:\"this\"|*.txt", "what__is___this___.txt"},
      {"bad\xff\xfe utf8.txt", "bad__ utf8.txt"},
      {"c1\xc2\x85"
       "control.txt",
       "c1_control.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(safe_download_name(c.suggested), c.name) << c.suggested;
  }
}

TEST(DownloadNames, LongNamesAreCutAtACharacterKeepingTheExtension) {
  std::string stem;
  for (int i = 0; i < 200; ++i) stem += "é";  // 400 bytes
  std::string name = safe_download_name(stem + ".csv");
  // Of 255 bytes ".csv" takes 4 and leaves 251, an odd number. As "é" is two bytes, a cut at 251
  // would halve one, so the stem stops at 250 and the name at 254.
  EXPECT_EQ(name.size(), 255u - 1u);  // 250 bytes of whole "é" and ".csv"
  EXPECT_EQ(name.substr(name.size() - 4), ".csv");
  EXPECT_EQ(name.substr(0, name.size() - 4), stem.substr(0, 250));

  // The stem gives way to the number, not the extension: " (12).csv" is 9 bytes, and 255 - 9 = 246
  // holds exactly 123 "é".
  std::string numbered = numbered_download_name(name, 12);
  EXPECT_LE(numbered.size(), kMaxDownloadNameBytes);
  EXPECT_EQ(numbered.substr(numbered.size() - 9), " (12).csv");
  EXPECT_EQ(numbered.substr(0, numbered.size() - 9), stem.substr(0, 246));
}

TEST(DownloadNames, TheNumberGoesBeforeTheExtension) {
  struct Case {
    std::string name;
    unsigned n;
    std::string numbered;
  };
  // ".tar" stays with the compression ending in either case, unless it would leave no stem, as in
  // "tar.gz". A tail with a space in it (".5 final") or a very long one is no extension, so the
  // number goes last.
  const Case cases[] = {
      {"informe-2024.csv", 1, "informe-2024 (1).csv"},
      {"informe-2024.csv", 2, "informe-2024 (2).csv"},
      {"README", 1, "README (1)"},
      {"backup.tar.gz", 1, "backup (1).tar.gz"},
      {"backup.TAR.XZ", 3, "backup (3).TAR.XZ"},
      {"notes.gz", 1, "notes (1).gz"},
      {"tar.gz", 1, "tar (1).gz"},
      {"version 3.5 final", 1, "version 3.5 final (1)"},
      {"archive.verylongextensionname", 1, "archive.verylongextensionname (1)"},
      {"photo.jpeg", 10, "photo (10).jpeg"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numbered_download_name(c.name, c.n), c.numbered) << c.name << " " << c.n;
  }
}

TEST(DownloadNames, TheFirstFreeNameIsClaimedAndNoFileIsReplaced) {
  std::set<std::string> present = {"informe-2024.csv", "informe-2024 (1).csv",
                                   "informe-2024 (3).csv", "other.txt"};
  std::vector<std::string> tried;
  // A claimed name goes into `present`, so later claims in this test find it taken.
  auto claim = [&](const std::string& name) {
    tried.push_back(name);
    return present.insert(name).second ? NameClaim::Claimed : NameClaim::Taken;
  };
  EXPECT_EQ(claim_download_name("informe-2024.csv", claim), "informe-2024 (2).csv");
  EXPECT_EQ(tried, (std::vector<std::string>{"informe-2024.csv", "informe-2024 (1).csv",
                                             "informe-2024 (2).csv"}));
  // The next download of the same name gets the next free one.
  EXPECT_EQ(claim_download_name("informe-2024.csv", claim), "informe-2024 (4).csv");
  EXPECT_EQ(claim_download_name("new.txt", claim), "new.txt");
  EXPECT_EQ(claim_download_name("other.txt", claim), "other (1).txt");

  int calls = 0;
  auto taken = [&](const std::string&) {
    ++calls;
    return NameClaim::Taken;
  };
  // The limit counts the numbered names: "a.txt" itself plus (1) to (5) makes 6 calls.
  EXPECT_EQ(claim_download_name("a.txt", taken, 5), std::nullopt);
  EXPECT_EQ(calls, 6);

  calls = 0;
  // A failure is not a taken name: no other number is tried after it.
  auto failing = [&](const std::string&) {
    ++calls;
    return NameClaim::Failed;
  };
  EXPECT_EQ(claim_download_name("a.txt", failing), std::nullopt);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace quenora::host
