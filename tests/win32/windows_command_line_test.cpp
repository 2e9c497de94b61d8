/*
 * Pins down how split_windows_command_line turns one raw command line into an argument list. The
 * program path comes first and follows simpler rules than the arguments after it, so each part has
 * its own table of cases. The second parameter matters only when the line is empty, and narrow and
 * wide text must split alike.
 */
#include "platform/win32/windows_command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenora::host::win32 {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, SplitsByTheWindowsRules) {
  struct Case {
    std::string line;
    Args args;  // after the program path "p"
  };
  const std::vector<Case> cases = {
      {R"(p "abc" d e)", {"abc", "d", "e"}},
      {R"(p a\\\b d"e f"g h)", {R"(a\\\b)", "de fg", "h"}},
      {R"(p a\\\"b c d)", {R"(a\"b)", "c", "d"}},
      {R"(p a\\\\"b c" d e)", {R"(a\\b c)", "d", "e"}},
      {R"(p a"b"" c d)", {R"(ab" c d)"}},
      {"p", {}},
      {"p   ", {}},
      {"p \t a \t b\t", {"a", "b"}},
      {R"(p "")", {""}},
      {R"(p "" "")", {"", ""}},
      {R"(p a "" b)", {"a", "", "b"}},
      {R"(p a""b)", {"ab"}},
      {R"(p "a""b")", {R"(a"b)"}},
      {R"(p "a b)", {"a b"}},  // unterminated quote runs to the end
      {R"(p "a\\" b)", {R"(a\)", "b"}},
      {R"(p a\)", {R"(a\)"}},
      {R"(p a\\)", {R"(a\\)"}},
      {R"(p \"a\")", {R"("a")"}},
      {R"(p \\\\\" x)", {R"(\\")", "x"}},
      {R"(p "a\"b")", {R"(a"b)"}},
      {R"(p C:\dir\file.txt)", {R"(C:\dir\file.txt)"}},
      {"p h\xc3\xa9llo \"w\xc3\xb6rld x\"", {"h\xc3\xa9llo", "w\xc3\xb6rld x"}},
      {"p a\nb", {"a\nb"}},  // only spaces and tabs separate
  };
  for (const auto& [line, expected] : cases) {
    // The table leaves out the program path, so it is put back before comparing whole results.
    Args args = {"p"};
    args.insert(args.end(), expected.begin(), expected.end());
    EXPECT_EQ(split_windows_command_line(line, "unused"), args) << line;
  }
}

// In the program path a quote only toggles quoting and is dropped, while every backslash before it
// is kept.
TEST(CommandLine, ProgramPathTakesNoBackslashProcessing) {
  const std::vector<std::pair<std::string, Args>> cases = {
      {R"("C:\Program Files\Quenora\quenora.exe" --x)",
       {R"(C:\Program Files\Quenora\quenora.exe)", "--x"}},
      {R"(C:\apps\quenora.exe)", {R"(C:\apps\quenora.exe)"}},
      {R"(C:\a\\"b c"\d.exe e)", {R"(C:\a\\b c\d.exe)", "e"}},
      {R"(prog\" a)", {R"(prog\ a)"}},  // the quote is not escaped, it opens quoting
      {R"("" a)", {"", "a"}},
      {" a", {"", "a"}},  // a leading space ends an empty program path
  };
  for (const auto& [line, expected] : cases) {
    EXPECT_EQ(split_windows_command_line(line, "unused"), expected) << line;
  }
}

TEST(CommandLine, EmptyLineIsTheProgramPathAlone) {
  // The fallback path becomes the sole element unsplit, despite its space.
  EXPECT_EQ(split_windows_command_line("", R"(C:\Program Files\Quenora\quenora.exe)"),
            (Args{R"(C:\Program Files\Quenora\quenora.exe)"}));
  EXPECT_EQ(split_windows_command_line(L"", L"C:\\q.exe"),
            (std::vector<std::wstring>{L"C:\\q.exe"}));
}

TEST(CommandLine, WideTextSplitsTheSameWay) {
  // Once the C++ escapes are resolved, the middle argument is a\\\"b, which yields a\"b.
  EXPECT_EQ(
      split_windows_command_line(L"\"C:\\Program Files\\q.exe\" a\\\\\\\"b \"\u00e9 x\"", L""),
      (std::vector<std::wstring>{L"C:\\Program Files\\q.exe", L"a\\\"b", L"\u00e9 x"}));
}

}  // namespace
}  // namespace quenora::host::win32
