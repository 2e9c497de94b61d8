/*
 * Keeps one compile-time table of keys and answers key lookups from it. A `Key` carries the index
 * of its row: `all`, `from_code` and `from_name` turn row positions into keys, and `code` and
 * `label` read the row back. The helpers that split and compare alias lists are constexpr, so the
 * same matching code serves run-time lookups and the build-time check that no two rows share a
 * spelling. `accelerator_label` puts the modifiers in front of the key's label for display.
 */
#include "host/keys.hpp"

#include <cstddef>

#include "support/text.hpp"

namespace quenora::host {

namespace {

// One key: its KeyboardEvent `code` name, the label a menu shows and the
// further spellings an accelerator may use, separated by spaces. Names match
// in any letter case, so the code name written exactly ("KeyA", "Home",
// "Copy") is always a spelling of its key.
struct KeyRow {
  std::string_view code;
  // For display only: lookups don't read it, so a label counts as a spelling only if it also
  // appears in `code` or `aliases`. "Esc" is found through the alias "ESC", but "Del" is not a
  // name of Delete. Two rows may share a label, as Katakana and Lang3 do.
  std::string_view label;
  std::string_view aliases = {};
};

// A row's position is the number stored in a `Key`, so inserting or moving rows changes the
// numbers of the keys after them. Code that needs a lasting name for a key should use its code
// text, not its position.
constexpr KeyRow kKeys[] = {
    // Letters and digits.
    {"KeyA", "A", "A"},
    {"KeyB", "B", "B"},
    {"KeyC", "C", "C"},
    {"KeyD", "D", "D"},
    {"KeyE", "E", "E"},
    {"KeyF", "F", "F"},
    {"KeyG", "G", "G"},
    {"KeyH", "H", "H"},
    {"KeyI", "I", "I"},
    {"KeyJ", "J", "J"},
    {"KeyK", "K", "K"},
    {"KeyL", "L", "L"},
    {"KeyM", "M", "M"},
    {"KeyN", "N", "N"},
    {"KeyO", "O", "O"},
    {"KeyP", "P", "P"},
    {"KeyQ", "Q", "Q"},
    {"KeyR", "R", "R"},
    {"KeyS", "S", "S"},
    {"KeyT", "T", "T"},
    {"KeyU", "U", "U"},
    {"KeyV", "V", "V"},
    {"KeyW", "W", "W"},
    {"KeyX", "X", "X"},
    {"KeyY", "Y", "Y"},
    {"KeyZ", "Z", "Z"},
    {"Digit0", "0", "0"},
    {"Digit1", "1", "1"},
    {"Digit2", "2", "2"},
    {"Digit3", "3", "3"},
    {"Digit4", "4", "4"},
    {"Digit5", "5", "5"},
    {"Digit6", "6", "6"},
    {"Digit7", "7", "7"},
    {"Digit8", "8", "8"},
    {"Digit9", "9", "9"},
    // Punctuation of the US layout, and the keys other layouts add to it.
    {"Backquote", "`", "`"},
    {"Backslash", "\\", "\\"},
    {"BracketLeft", "[", "["},
    {"BracketRight", "]", "]"},
    {"Comma", ",", ","},
    {"Equal", "=", "="},
    {"Minus", "-", "-"},
    {"Period", ".", "."},
    {"Quote", "'", "'"},
    {"Semicolon", ";", ";"},
    {"Slash", "/", "/"},
    {"IntlBackslash", "\\"},
    {"IntlRo", "Ro"},
    {"IntlYen", "\xC2\xA5"},
    // Editing and navigation.
    {"Backspace", "Backspace"},
    {"Tab", "Tab"},
    {"Enter", "Enter"},
    {"Space", "Space"},
    {"Escape", "Esc", "ESC"},
    {"Delete", "Del"},
    {"Insert", "Ins"},
    {"Home", "Home"},
    {"End", "End"},
    {"PageUp", "PgUp"},
    {"PageDown", "PgDn"},
    {"ArrowUp", "Up", "UP"},
    {"ArrowDown", "Down", "DOWN"},
    {"ArrowLeft", "Left", "LEFT"},
    {"ArrowRight", "Right", "RIGHT"},
    {"CapsLock", "Caps Lock"},
    {"NumLock", "Num Lock"},
    {"ScrollLock", "Scroll Lock"},
    {"PrintScreen", "PrtSc"},
    {"Pause", "Pause", "PAUSEBREAK"},
    {"ContextMenu", "Menu", "MENU APPS"},
    {"Help", "Help"},
    // Modifier keys as the main key.
    {"AltLeft", "Left Alt"},
    {"AltRight", "Right Alt"},
    {"ControlLeft", "Left Ctrl"},
    {"ControlRight", "Right Ctrl"},
    {"MetaLeft", "Left Win"},
    {"MetaRight", "Right Win"},
    {"ShiftLeft", "Left Shift"},
    {"ShiftRight", "Right Shift"},
    {"Fn", "Fn"},
    {"FnLock", "Fn Lock"},
    {"Hyper", "Hyper"},
    {"Super", "Super"},
    {"Turbo", "Turbo"},
    // Function keys.
    {"F1", "F1"},
    {"F2", "F2"},
    {"F3", "F3"},
    {"F4", "F4"},
    {"F5", "F5"},
    {"F6", "F6"},
    {"F7", "F7"},
    {"F8", "F8"},
    {"F9", "F9"},
    {"F10", "F10"},
    {"F11", "F11"},
    {"F12", "F12"},
    {"F13", "F13"},
    {"F14", "F14"},
    {"F15", "F15"},
    {"F16", "F16"},
    {"F17", "F17"},
    {"F18", "F18"},
    {"F19", "F19"},
    {"F20", "F20"},
    {"F21", "F21"},
    {"F22", "F22"},
    {"F23", "F23"},
    {"F24", "F24"},
    {"F25", "F25"},
    {"F26", "F26"},
    {"F27", "F27"},
    {"F28", "F28"},
    {"F29", "F29"},
    {"F30", "F30"},
    {"F31", "F31"},
    {"F32", "F32"},
    {"F33", "F33"},
    {"F34", "F34"},
    {"F35", "F35"},
    // Numeric keypad.
    {"Numpad0", "Num 0", "NUM0"},
    {"Numpad1", "Num 1", "NUM1"},
    {"Numpad2", "Num 2", "NUM2"},
    {"Numpad3", "Num 3", "NUM3"},
    {"Numpad4", "Num 4", "NUM4"},
    {"Numpad5", "Num 5", "NUM5"},
    {"Numpad6", "Num 6", "NUM6"},
    {"Numpad7", "Num 7", "NUM7"},
    {"Numpad8", "Num 8", "NUM8"},
    {"Numpad9", "Num 9", "NUM9"},
    {"NumpadAdd", "Num +", "NUMADD NUMPADPLUS NUMPLUS"},
    {"NumpadSubtract", "Num -", "NUMSUBTRACT"},
    {"NumpadMultiply", "Num *", "NUMMULTIPLY"},
    {"NumpadDivide", "Num /", "NUMDIVIDE"},
    {"NumpadDecimal", "Num .", "NUMDECIMAL"},
    {"NumpadEnter", "Num Enter", "NUMENTER"},
    {"NumpadEqual", "Num =", "NUMEQUAL"},
    {"NumpadClear", "Num Clear", "NUMCLEAR"},
    {"NumpadClearEntry", "Num CE"},
    {"NumpadBackspace", "Num Backspace"},
    {"NumpadComma", "Num ,"},
    {"NumpadHash", "Num #"},
    {"NumpadStar", "Num *"},
    {"NumpadParenLeft", "Num ("},
    {"NumpadParenRight", "Num )"},
    {"NumpadMemoryAdd", "Num M+"},
    {"NumpadMemoryClear", "Num MC"},
    {"NumpadMemoryRecall", "Num MR"},
    {"NumpadMemoryStore", "Num MS"},
    {"NumpadMemorySubtract", "Num M-"},
    // Input-method keys.
    {"Convert", "Convert"},
    {"NonConvert", "Nonconvert"},
    {"KanaMode", "Kana"},
    {"Hiragana", "Hiragana"},
    {"Katakana", "Katakana"},
    {"Lang1", "Hangul"},
    {"Lang2", "Hanja"},
    {"Lang3", "Katakana"},
    {"Lang4", "Hiragana"},
    {"Lang5", "Zenkaku/Hankaku"},
    // Command keys.
    {"Again", "Again"},
    {"Copy", "Copy"},
    {"Cut", "Cut"},
    {"Paste", "Paste"},
    {"Undo", "Undo"},
    {"Find", "Find"},
    {"Open", "Open"},
    {"Props", "Props"},
    {"Select", "Select"},
    {"Abort", "Abort"},
    {"Resume", "Resume"},
    {"Suspend", "Suspend"},
    // Browser and launch keys.
    {"BrowserBack", "Browser Back"},
    {"BrowserForward", "Browser Forward"},
    {"BrowserHome", "Browser Home"},
    {"BrowserRefresh", "Browser Refresh"},
    {"BrowserSearch", "Browser Search"},
    {"BrowserStop", "Browser Stop"},
    {"BrowserFavorites", "Favorites"},
    {"LaunchMail", "Mail"},
    {"LaunchApp1", "My Computer", "LAUNCHAPPLICATION1 MYCOMPUTER"},
    {"LaunchApp2", "Calculator", "LAUNCHAPPLICATION2 CALCULATOR"},
    {"MediaSelect", "Media", "LAUNCHMEDIAPLAYER"},
    {"LaunchScreenSaver", "Screen Saver"},
    {"LaunchAssistant", "Assistant"},
    {"LaunchControlPanel", "Control Panel"},
    {"MailForward", "Mail Forward"},
    {"MailReply", "Mail Reply"},
    {"MailSend", "Mail Send"},
    // Media keys.
    {"MediaPlayPause", "Play/Pause"},
    {"MediaPlay", "Play"},
    {"MediaPause", "Pause Media"},
    {"MediaStop", "Stop"},
    {"MediaTrackNext", "Next Track"},
    {"MediaTrackPrevious", "Previous Track"},
    {"MediaFastForward", "Fast Forward"},
    {"MediaRewind", "Rewind"},
    {"MediaRecord", "Record"},
    {"AudioVolumeUp", "Volume Up", "VOLUMEUP"},
    {"AudioVolumeDown", "Volume Down", "VOLUMEDOWN"},
    {"AudioVolumeMute", "Mute", "VOLUMEMUTE"},
    {"MicrophoneMuteToggle", "Microphone Mute"},
    // System keys.
    {"Power", "Power"},
    {"Sleep", "Sleep"},
    {"WakeUp", "Wake Up"},
    {"Eject", "Eject"},
    {"BrightnessUp", "Brightness Up"},
    {"BrightnessDown", "Brightness Down"},
    {"DisplayToggleIntExt", "Display"},
    {"KeyboardLayoutSelect", "Keyboard Layout"},
    {"PrivacyScreenToggle", "Privacy Screen"},
    {"SelectTask", "Select Task"},
    {"ShowAllWindows", "Show All Windows"},
    {"ZoomToggle", "Zoom"},
    {"Unidentified", "Unidentified"},
};

// Takes the next space-separated word off `words`; empty when none is left.
constexpr std::string_view next_word(std::string_view& words) {
  while (!words.empty() && words.front() == ' ') words.remove_prefix(1);
  // Without a further space, `find` gives npos and `substr` stops at the end, so the last word
  // needs no case of its own.
  std::string_view word = words.substr(0, words.find(' '));
  // The space after the word stays in place, and the next call skips it. "MENU APPS" gives "MENU"
  // and leaves " APPS"; the second call gives "APPS", and the third gives an empty view, which
  // ends the callers' loops.
  words.remove_prefix(word.size());
  return word;
}

constexpr bool row_has_name(const KeyRow& row, std::string_view name) {
  if (ascii_iequals(row.code, name)) return true;
  // `next_word` shrinks the view it is given, so the loop works on a copy and the row keeps its
  // full list.
  std::string_view aliases = row.aliases;
  for (std::string_view alias = next_word(aliases); !alias.empty(); alias = next_word(aliases)) {
    if (ascii_iequals(alias, name)) return true;
  }
  return false;
}

// A spelling shared by two keys would make the later one unreachable under it:
// a table mistake, caught while building.
constexpr bool key_table_is_sound() {
  // Each row is compared with the later rows only, which still covers every pair because sharing a
  // spelling works both ways. The code is tested first, then each alias, in both cases against the
  // later row's code and aliases. For example, giving a row after ContextMenu the alias "apps"
  // would stop the build. Repeats within one row are not looked for, since they lead to the same
  // key anyway.
  for (std::size_t i = 0; i < std::size(kKeys); ++i) {
    const KeyRow& row = kKeys[i];
    if (row.code.empty() || row.label.empty()) return false;
    for (std::size_t j = i + 1; j < std::size(kKeys); ++j) {
      if (row_has_name(kKeys[j], row.code)) return false;
      std::string_view aliases = row.aliases;
      for (std::string_view alias = next_word(aliases); !alias.empty();
           alias = next_word(aliases)) {
        if (row_has_name(kKeys[j], alias)) return false;
      }
    }
  }
  return true;
}
static_assert(key_table_is_sound());
// Row numbers are stored in 16 bits. This limit is what lets the functions below cast an index to
// `std::uint16_t` without checking for lost bits.
static_assert(std::size(kKeys) <= 0xFFFF);

}  // namespace

// Returns the keys in table order, in a new vector on each call.
std::vector<Key> Key::all() {
  std::vector<Key> keys;
  keys.reserve(std::size(kKeys));
  for (std::size_t i = 0; i < std::size(kKeys); ++i) {
    keys.push_back(Key(static_cast<std::uint16_t>(i)));
  }
  return keys;
}

// The comparison is exact, including letter case, and ignores aliases: "KeyA" is found, while
// "keya" and "A" give nullopt. Use `from_name` for text that may be spelled more freely.
std::optional<Key> Key::from_code(std::string_view code) {
  for (std::size_t i = 0; i < std::size(kKeys); ++i) {
    if (kKeys[i].code == code) return Key(static_cast<std::uint16_t>(i));
  }
  return std::nullopt;
}

// Scans the rows in order and stops at the first match, which is also the only one because the
// build check rules out shared spellings. "a", "KEYA" and "keya" all lead to KeyA. An unknown name
// gives nullopt, and so does a label with a space such as "Caps Lock", because aliases are split
// at spaces.
std::optional<Key> Key::from_name(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kKeys); ++i) {
    if (row_has_name(kKeys[i], name)) return Key(static_cast<std::uint16_t>(i));
  }
  return std::nullopt;
}

// `row_` is used without a range check, so it must be a valid table index, as the ones made above
// are. The returned views point into constant table text and stay valid for the whole run of the
// program.
std::string_view Key::code() const { return kKeys[row_].code; }
std::string_view Key::label() const { return kKeys[row_].label; }

// The modifiers appear in a fixed order, whatever order they were given in: control and shift with
// KeyA give "Ctrl+Shift+A". The result is meant for reading, not for parsing back: control with
// Delete gives "Ctrl+Del", and "Del" is no name `from_name` knows. With no modifiers, the label
// stands alone.
std::string accelerator_label(const Accelerator& accelerator) {
  std::string label;
  const Modifiers& m = accelerator.modifiers;
  if (m.super) label += "Win+";
  if (m.control) label += "Ctrl+";
  if (m.alt) label += "Alt+";
  if (m.shift) label += "Shift+";
  label += accelerator.key.label();
  return label;
}

}  // namespace quenora::host
