/*
 * Checks three pure functions of the developer tools against tables of inputs and expected
 * results: which key press opens the inspector or reloads, and how a page's console output is
 * written as text. Each test walks its table with EXPECT, so one failing row does not hide the
 * rows after it. The two console tests fix the same prefix, made of level, file name and line
 * number.
 */
#include "host/developer_tools.hpp"

#include <gtest/gtest.h>

namespace quenora::host {
namespace {

TEST(DeveloperKeys, F12AndCtrlShiftIOpenTheInspectorF5AndCtrlRReload) {
  struct Case {
    const char* key;
    bool control, shift, alt;
    DeveloperKey expected;
  };
  const Case cases[] = {
      {"F12", false, false, false, DeveloperKey::Inspector},
      {"I", true, true, false, DeveloperKey::Inspector},
      {"i", true, true, false, DeveloperKey::Inspector},
      {"F5", false, false, false, DeveloperKey::Reload},
      {"R", true, false, false, DeveloperKey::Reload},
      {"r", true, false, false, DeveloperKey::Reload},
      // Other modifiers make them other keys, which stay the page's.
      {"F12", true, false, false, DeveloperKey::None},
      {"I", true, false, false, DeveloperKey::None},
      {"I", false, true, false, DeveloperKey::None},
      {"I", true, true, true, DeveloperKey::None},
      {"R", true, true, false, DeveloperKey::None},
      {"R", false, false, false, DeveloperKey::None},
      {"F5", false, false, true, DeveloperKey::None},
      {"F5", true, false, false, DeveloperKey::None},
      {"F11", false, false, false, DeveloperKey::None},
      {"", true, true, false, DeveloperKey::None},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(developer_key(c.key, c.control, c.shift, c.alt), c.expected)
        << c.key << " ctrl=" << c.control << " shift=" << c.shift << " alt=" << c.alt;
  }
}

TEST(ConsoleLine, LevelFileLineAndTextOnOneLine) {
  struct Case {
    const char* level;
    const char* text;
    const char* source;
    std::uint32_t line;
    const char* expected;
  };
  const Case cases[] = {
      {"warn", "text", "https://app.example/js/app.js", 12, "[page console] warn app.js:12: text"},
      {"log", "a b", "http://127.0.0.1:5173/src/main.ts?t=17#x", 3,
       "[page console] log main.ts:3: a b"},
      {"error", "boom", "https://app.example/", 1,
       "[page console] error https://app.example/:1: boom"},
      {"info", "no place", "", 0, "[page console] info: no place"},
      {"debug", "no line", "https://app.example/a.js", 0, "[page console] debug a.js: no line"},
      {"", "two\nlines\r", "x.js", 2, "[page console] log x.js:2: two\\nlines\\r"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(console_line(c.level, c.text, c.source, c.line), c.expected);
  }
}

TEST(ConsoleMessage, FurtherLinesAreIndentedAndEveryControlCharacterIsEscaped) {
  using namespace std::string_literals;
  struct Case {
    // These are std::string so that the row with the s suffix keeps the text after its NUL; a
    // plain C string would end there.
    std::vector<std::string> lines;
    const char* expected;
  };
  const Case cases[] = {
      {{"failed: Error: boom", "at load (http://h/app.js:3:9)", "at http://h/app.js:9:1"},
       "[page console] error app.js:3: failed: Error: boom\n"
       "    at load (http://h/app.js:3:9)\n"
       "    at http://h/app.js:9:1"},
      // A line break inside a line is shown, never made: a page cannot
      // write a line that looks like the shell's own.
      {{"a\n[page console] log x.js:1: forged"},
       "[page console] error app.js:3: a\\n[page console] log x.js:1: forged"},
      {{"nul\0bel\a esc\x1b[2J del\x7f tab\t cr\r"s},
       "[page console] error app.js:3: nul\\x00bel\\x07 esc\\x1b[2J del\\x7f tab\\t cr\\r"},
      // C1 controls (CSI is U+009B) as \u00HH; other text, é and 日 among
      // it, as it is.
      {{"csi\u009b31m nel\u0085 é 日 \u00a0"},
       "[page console] error app.js:3: csi\\u009b31m nel\\u0085 é 日 \u00a0"},
      {{}, "[page console] error app.js:3: "},
  };
  // Level, source and line are the same for every row, so each expected text starts with "error
  // app.js:3: ", even for an empty list of lines. U+00A0, the first character past the C1 range,
  // comes through unescaped.
  for (const auto& c : cases) {
    EXPECT_EQ(console_message("error", c.lines, "https://h/app.js", 3), c.expected);
  }
}

}  // namespace
}  // namespace quenora::host
