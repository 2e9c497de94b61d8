/*
 * Checks parse_accelerator(), which turns text such as "Ctrl+Shift+S" into modifier flags and one
 * key, and host::accelerator_label(), which turns that result back into display text. Accepted
 * inputs are compared by flags and by the key's code name, refused ones by their full error text.
 * The label tests start from parsed accelerators, so they depend on the parser working. The
 * helpers below build the three error texts, which differ in whether they quote the whole input or
 * just one part.
 */
#include "commands/menu/accelerator.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quenora::commands {
namespace {

using host::Key;
using host::Modifiers;

constexpr Modifiers kNone{};
constexpr Modifiers kCtrl{.control = true};
// Designated initializers must follow the declaration order of the members, so shift comes before
// control whatever the order in the constant's name. Flags left out stay false.
constexpr Modifiers kCtrlShift{.shift = true, .control = true};
constexpr Modifiers kAlt{.alt = true};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kSuper{.super = true};

// Quotes the whole input as written, outer white space included. It applies when a part before the
// last one is not a modifier.
std::string invalid_format(std::string_view text) {
  return "Invalid accelerator format: \"" + std::string(text) +
         "\", an accelerator should have the modifiers first and only one main key, for "
         "example: \"Shift + Alt + K\"";
}

// Here the input follows without quotes, so an empty input leaves the text ending in a colon and a
// space.
std::string empty_token(std::string_view text) {
  return "Found empty token while parsing accelerator: " + std::string(text);
}

// Takes the offending part alone, already trimmed, and not the whole input.
std::string unknown_key(std::string_view token) {
  return "Unrecognized accelerator key: \"" + std::string(token) + "\"";
}

TEST(AcceleratorParse, AcceptsModifiersAndKeyNames) {
  struct Case {
    std::string text;
    Modifiers modifiers;
    std::string code;
  };
  // The last part is the key and the parts before it set flags. "Shift+Ctrl+Shift+CmdOrCtrl+S"
  // sets shift and control twice each and ends as plain Ctrl+Shift with KeyS. In "Ctrl+Super" the
  // position decides: Super is last, so it is the key and the super flag stays false.
  const Case cases[] = {
      {"CmdOrCtrl+Shift+S", kCtrlShift, "KeyS"},
      {"ctrl + s", kCtrl, "KeyS"},
      {"Alt+F4", kAlt, "F4"},
      {"  Control\t+\tKeyS  ", kCtrl, "KeyS"},
      // Every spelling of "command or control" is Control on this platform.
      {"CommandOrControl+S", kCtrl, "KeyS"},
      {"commandorctrl+S", kCtrl, "KeyS"},
      {"CMDORCONTROL+S", kCtrl, "KeyS"},
      // Every spelling of the logo key is Super.
      {"Super+A", kSuper, "KeyA"},
      {"Meta+A", kSuper, "KeyA"},
      {"Command+A", kSuper, "KeyA"},
      {"cmd+A", kSuper, "KeyA"},
      {"Option+A", kAlt, "KeyA"},
      // Repeating a modifier is harmless; order does not matter.
      {"Shift+Ctrl+Shift+CmdOrCtrl+S", kCtrlShift, "KeyS"},
      {"S", kNone, "KeyS"},
      // Aliases of the key table, in any letter case.
      {"Shift+NumPlus", kShift, "NumpadAdd"},
      {"numpadplus", kNone, "NumpadAdd"},
      {"Num7", kNone, "Numpad7"},
      {"Esc", kNone, "Escape"},
      {"Up", kNone, "ArrowUp"},
      {"Apps", kNone, "ContextMenu"},
      {"Menu", kNone, "ContextMenu"},
      {"PauseBreak", kNone, "Pause"},
      {"MyComputer", kNone, "LaunchApp1"},
      {"Calculator", kNone, "LaunchApp2"},
      {"LaunchMediaPlayer", kNone, "MediaSelect"},
      {"VolumeMute", kNone, "AudioVolumeMute"},
      {"Ctrl+=", kCtrl, "Equal"},
      {"Ctrl+-", kCtrl, "Minus"},
      {"Ctrl+\\", kCtrl, "Backslash"},
      {"Ctrl+`", kCtrl, "Backquote"},
      {"Ctrl+1", kCtrl, "Digit1"},
      {"F35", kNone, "F35"},
      // Modifier keys may themselves be the main key.
      {"Ctrl+Super", kCtrl, "Super"},
      {"Shift+AltLeft", kShift, "AltLeft"},
      // KeyboardEvent code names written as the page's keyboard events name them.
      {"Ctrl+KeyA", kCtrl, "KeyA"},
      {"Home", kNone, "Home"},
      {"Copy", kNone, "Copy"},
      {"AudioVolumeMute", kNone, "AudioVolumeMute"},
      {"BrowserBack", kNone, "BrowserBack"},
      {"MediaPlayPause", kNone, "MediaPlayPause"},
      {"IntlRo", kNone, "IntlRo"},
      {"Digit0", kNone, "Digit0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = parse_accelerator(c.text);
    // Stops the test on a refused input, because the lines below read the parsed value. The trace
    // above names the case that failed.
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(parsed->modifiers, c.modifiers);
    EXPECT_EQ(parsed->key.code(), c.code);
  }
}

TEST(AcceleratorParse, RejectsWithExactTexts) {
  struct Case {
    std::string text;
    std::string error;
  };
  // The cases fix the order of the checks: empty parts first, then non-modifiers before the last
  // part, then the key name. "A+B+" breaks the first two rules and reports the empty part. "Plus"
  // gives a format error in the middle of "Ctrl+Shift+Plus+S" but an unknown key at the end of
  // "Ctrl + Shift + Plus ". The last case has an explicit length of 7 to carry a zero byte, which
  // is neither trimmed nor treated as the end.
  const Case cases[] = {
      {"Ctrl+A+B", invalid_format("Ctrl+A+B")},
      {"Foo+S", invalid_format("Foo+S")},
      {"Ctrl+Shift+Plus+S", invalid_format("Ctrl+Shift+Plus+S")},
      // The logo key's "Win" and the key "Super" are not modifier spellings.
      {"Win+S", invalid_format("Win+S")},
      {" Ctrl + F4 + Alt ", invalid_format(" Ctrl + F4 + Alt ")},
      // A "+" is never a key: a trailing one leaves an empty part.
      {"Ctrl+", empty_token("Ctrl+")},
      {"Ctrl++", empty_token("Ctrl++")},
      {"Ctrl+ +", empty_token("Ctrl+ +")},
      {"+", empty_token("+")},
      {"", empty_token("")},
      {"   ", empty_token("   ")},
      {"+S", empty_token("+S")},
      {"Ctrl++S", empty_token("Ctrl++S")},
      // An empty part is reported before parts that are not modifiers.
      {"A+B+", empty_token("A+B+")},
      // The unrecognised key is quoted as written, without its white space.
      {"Ctrl+Foo", unknown_key("Foo")},
      {"Ctrl + Shift + Plus ", unknown_key("Plus")},
      {"F36", unknown_key("F36")},
      {"Ctrl+Win", unknown_key("Win")},
      {"Ctrl+\xC3\xA9", unknown_key("\xC3\xA9")},
      {std::string("Ctrl+S\0", 7), unknown_key(std::string("S\0", 2))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = parse_accelerator(c.text);
    ASSERT_FALSE(parsed.has_value()) << parsed->key.code();
    EXPECT_EQ(parsed.error(), c.error);
  }
}

// Key names as the page writes them (any letter case, aliases of one key
// alike), each with the key's KeyboardEvent `code` name.
TEST(AcceleratorParse, KeyNamesInAnyCaseGiveTheirKey) {
  struct Case {
    std::string name;
    std::string code;
  };
  // The left column varies case and alias, the right column is the one exact code name. "Num9" and
  // "NUMPAD0" both lead to numpad keys, while a bare "0" is the digit key, Digit0.
  const Case cases[] = {
      {"A", "KeyA"},
      {"z", "KeyZ"},
      {"KEYA", "KeyA"},
      {"keyz", "KeyZ"},
      {"0", "Digit0"},
      {"DIGIT9", "Digit9"},
      {"`", "Backquote"},
      {"BACKQUOTE", "Backquote"},
      {"\\", "Backslash"},
      {"[", "BracketLeft"},
      {"]", "BracketRight"},
      {",", "Comma"},
      {"=", "Equal"},
      {"-", "Minus"},
      {".", "Period"},
      {"'", "Quote"},
      {";", "Semicolon"},
      {"/", "Slash"},
      {"INTLBACKSLASH", "IntlBackslash"},
      {"IntlRo", "IntlRo"},
      {"intlyen", "IntlYen"},
      {"BACKSPACE", "Backspace"},
      {"Tab", "Tab"},
      {"ENTER", "Enter"},
      {"space", "Space"},
      {"ESCAPE", "Escape"},
      {"Esc", "Escape"},
      {"Delete", "Delete"},
      {"INSERT", "Insert"},
      {"Home", "Home"},
      {"END", "End"},
      {"PageUp", "PageUp"},
      {"pagedown", "PageDown"},
      {"UP", "ArrowUp"},
      {"ArrowUp", "ArrowUp"},
      {"down", "ArrowDown"},
      {"LEFT", "ArrowLeft"},
      {"ArrowRight", "ArrowRight"},
      {"CAPSLOCK", "CapsLock"},
      {"NumLock", "NumLock"},
      {"SCROLLLOCK", "ScrollLock"},
      {"PrintScreen", "PrintScreen"},
      {"PAUSE", "Pause"},
      {"PauseBreak", "Pause"},
      {"CONTEXTMENU", "ContextMenu"},
      {"Menu", "ContextMenu"},
      {"apps", "ContextMenu"},
      {"HELP", "Help"},
      {"AltLeft", "AltLeft"},
      {"CONTROLRIGHT", "ControlRight"},
      {"MetaLeft", "MetaLeft"},
      {"ShiftRight", "ShiftRight"},
      {"FN", "Fn"},
      {"FnLock", "FnLock"},
      {"F1", "F1"},
      {"f12", "F12"},
      {"F35", "F35"},
      {"NUMPAD0", "Numpad0"},
      {"Num9", "Numpad9"},
      {"NumpadAdd", "NumpadAdd"},
      {"NUMADD", "NumpadAdd"},
      {"NumpadPlus", "NumpadAdd"},
      {"numplus", "NumpadAdd"},
      {"NUMSUBTRACT", "NumpadSubtract"},
      {"NumpadMultiply", "NumpadMultiply"},
      {"NUMDIVIDE", "NumpadDivide"},
      {"NumDecimal", "NumpadDecimal"},
      {"NUMENTER", "NumpadEnter"},
      {"NumpadEqual", "NumpadEqual"},
      {"NUMCLEAR", "NumpadClear"},
      {"NumpadClearEntry", "NumpadClearEntry"},
      {"NUMPADBACKSPACE", "NumpadBackspace"},
      {"NumpadComma", "NumpadComma"},
      {"NUMPADHASH", "NumpadHash"},
      {"NumpadStar", "NumpadStar"},
      {"NUMPADPARENLEFT", "NumpadParenLeft"},
      {"NumpadMemoryAdd", "NumpadMemoryAdd"},
      {"Convert", "Convert"},
      {"NONCONVERT", "NonConvert"},
      {"KanaMode", "KanaMode"},
      {"LANG1", "Lang1"},
      {"Lang5", "Lang5"},
      {"AGAIN", "Again"},
      {"Copy", "Copy"},
      {"PROPS", "Props"},
      {"Select", "Select"},
      {"ABORT", "Abort"},
      {"Resume", "Resume"},
      {"SUSPEND", "Suspend"},
      {"BrowserBack", "BrowserBack"},
      {"BROWSERFAVORITES", "BrowserFavorites"},
      {"LaunchMail", "LaunchMail"},
      {"LAUNCHAPP1", "LaunchApp1"},
      {"LaunchApplication1", "LaunchApp1"},
      {"MYCOMPUTER", "LaunchApp1"},
      {"LaunchApp2", "LaunchApp2"},
      {"CALCULATOR", "LaunchApp2"},
      {"MEDIASELECT", "MediaSelect"},
      {"MediaPlayPause", "MediaPlayPause"},
      {"MEDIATRACKNEXT", "MediaTrackNext"},
      {"VolumeUp", "AudioVolumeUp"},
      {"AUDIOVOLUMEUP", "AudioVolumeUp"},
      {"VolumeMute", "AudioVolumeMute"},
      {"MailSend", "MailSend"},
      {"POWER", "Power"},
      {"Sleep", "Sleep"},
      {"WAKEUP", "WakeUp"},
      {"Eject", "Eject"},
      {"BrightnessUp", "BrightnessUp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The modifier in front makes each name pass through the splitting as well as the key lookup.
    auto parsed = parse_accelerator("Shift+" + c.name);
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(parsed->key.code(), c.code);
    // The code name itself, compared exactly, names the same key.
    EXPECT_EQ(Key::from_code(c.code), parsed->key);
  }
  // from_code() knows neither other letter cases nor aliases: "A" works as an accelerator key, but
  // the code name is "KeyA" and nothing else.
  EXPECT_EQ(Key::from_code("keya"), std::nullopt);
  EXPECT_EQ(Key::from_code("A"), std::nullopt);
}

TEST(AcceleratorLabel, ShowsModifiersInWindowsOrderThenTheKey) {
  struct Case {
    std::string text;
    std::string label;
  };
  // The order of the input is lost in parsing, so "shift+alt+ctrl+super+k" comes out as Win, Ctrl,
  // Alt, Shift, K. Labels are for display and need not parse again: "Ctrl+Num +" ends in a plus,
  // which the parser would read as an empty last part, and "Win" is not among its modifiers.
  const Case cases[] = {
      {"CmdOrCtrl+Shift+S", "Ctrl+Shift+S"},
      {"shift+alt+ctrl+super+k", "Win+Ctrl+Alt+Shift+K"},
      {"Alt+F4", "Alt+F4"},
      {"Delete", "Del"},
      {"Ctrl+PageUp", "Ctrl+PgUp"},
      {"Ctrl+NumPlus", "Ctrl+Num +"},
      {"Ctrl+=", "Ctrl+="},
      {"Ctrl+Shift+Escape", "Ctrl+Shift+Esc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = parse_accelerator(c.text);
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(host::accelerator_label(*parsed), c.label);
  }
}

TEST(AcceleratorParse, LongInputFailsWithItsText) {
  // 100000 separators give nothing but empty parts. A parser that recursed once per part or capped
  // its error text would show it here.
  const std::string many_plus(100000, '+');
  auto parsed = parse_accelerator(many_plus);
  ASSERT_FALSE(parsed.has_value());
  EXPECT_EQ(parsed.error(), empty_token(many_plus));

  // A single huge part passes the splitting and fails in the key lookup, so the error quotes the
  // part without its "Ctrl+".
  const std::string long_key = "Ctrl+" + std::string(100000, 'x');
  auto unknown = parse_accelerator(long_key);
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error(), unknown_key(std::string(100000, 'x')));
}

}  // namespace
}  // namespace quenora::commands
