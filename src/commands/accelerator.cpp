/*
 * Reads accelerator texts into modifier flags and a key, and writes the result out as a menu
 * label. The data sits in two constant tables: kKeys describes the keys and kModifiers maps
 * modifier names to flags. A Key holds just its row number in kKeys, so its accessors are plain
 * table reads. parse_accelerator() splits the text at "+", matches the leading parts against
 * kModifiers and hands the last one to Key::from_name(). The spellings in kKeys are checked for
 * clashes at compile time, which lets the lookups stop at their first match.
 */
#include "commands/accelerator.hpp"

namespace quenora::commands {

namespace {

// One key: its KeyboardEvent `code` name, the label a Windows menu shows, the X
// keysym name (empty: none), the Windows virtual-key code (0: none) and the
// further spellings an accelerator may use, separated by spaces. Names match in
// any letter case, so the code name written exactly ("KeyA", "Home", "Copy") is
// always a spelling of its key.
//
// Keys whose meaning depends on the keyboard layout (punctuation, the
// international keys) carry the keysym and virtual-key code of the US layout,
// or of the layout the key is named after. Letters and digits have their ASCII
// capital as virtual-key code.
struct KeyRow {
  // Must differ from every other row's code and aliases, even when letter case is ignored.
  std::string_view code;
  // For display only and not a spelling: "Del" is the label of Delete, yet from_name("Del") finds
  // nothing, since that row has no such alias.
  std::string_view label;
  std::string_view keysym;
  // Not unique: Enter and NumpadEnter both carry 0x0D, so a key cannot be found back from this
  // value alone.
  std::uint16_t virtual_key;
  // The empty default lets a row leave the aliases out. A space ends an alias, so none can contain
  // one.
  std::string_view aliases = {};
};

// A Key stores its position in this table, so inserting or moving a row renumbers the keys behind
// it. The order also decides what Key::all() returns, but not which key a name finds, because
// spellings are unique.
constexpr KeyRow kKeys[] = {
    // Letters and digits.
    {"KeyA", "A", "a", 0x41, "A"},
    {"KeyB", "B", "b", 0x42, "B"},
    {"KeyC", "C", "c", 0x43, "C"},
    {"KeyD", "D", "d", 0x44, "D"},
    {"KeyE", "E", "e", 0x45, "E"},
    {"KeyF", "F", "f", 0x46, "F"},
    {"KeyG", "G", "g", 0x47, "G"},
    {"KeyH", "H", "h", 0x48, "H"},
    {"KeyI", "I", "i", 0x49, "I"},
    {"KeyJ", "J", "j", 0x4A, "J"},
    {"KeyK", "K", "k", 0x4B, "K"},
    {"KeyL", "L", "l", 0x4C, "L"},
    {"KeyM", "M", "m", 0x4D, "M"},
    {"KeyN", "N", "n", 0x4E, "N"},
    {"KeyO", "O", "o", 0x4F, "O"},
    {"KeyP", "P", "p", 0x50, "P"},
    {"KeyQ", "Q", "q", 0x51, "Q"},
    {"KeyR", "R", "r", 0x52, "R"},
    {"KeyS", "S", "s", 0x53, "S"},
    {"KeyT", "T", "t", 0x54, "T"},
    {"KeyU", "U", "u", 0x55, "U"},
    {"KeyV", "V", "v", 0x56, "V"},
    {"KeyW", "W", "w", 0x57, "W"},
    {"KeyX", "X", "x", 0x58, "X"},
    {"KeyY", "Y", "y", 0x59, "Y"},
    {"KeyZ", "Z", "z", 0x5A, "Z"},
    {"Digit0", "0", "0", 0x30, "0"},
    {"Digit1", "1", "1", 0x31, "1"},
    {"Digit2", "2", "2", 0x32, "2"},
    {"Digit3", "3", "3", 0x33, "3"},
    {"Digit4", "4", "4", 0x34, "4"},
    {"Digit5", "5", "5", 0x35, "5"},
    {"Digit6", "6", "6", 0x36, "6"},
    {"Digit7", "7", "7", 0x37, "7"},
    {"Digit8", "8", "8", 0x38, "8"},
    {"Digit9", "9", "9", 0x39, "9"},
    // Punctuation of the US layout, and the keys other layouts add to it.
    {"Backquote", "`", "grave", 0xC0, "`"},            // VK_OEM_3
    {"Backslash", "\\", "backslash", 0xDC, "\\"},      // VK_OEM_5
    {"BracketLeft", "[", "bracketleft", 0xDB, "["},    // VK_OEM_4
    {"BracketRight", "]", "bracketright", 0xDD, "]"},  // VK_OEM_6
    {"Comma", ",", "comma", 0xBC, ","},                // VK_OEM_COMMA
    {"Equal", "=", "equal", 0xBB, "="},                // VK_OEM_PLUS
    {"Minus", "-", "minus", 0xBD, "-"},                // VK_OEM_MINUS
    {"Period", ".", "period", 0xBE, "."},              // VK_OEM_PERIOD
    {"Quote", "'", "apostrophe", 0xDE, "'"},           // VK_OEM_7
    {"Semicolon", ";", "semicolon", 0xBA, ";"},        // VK_OEM_1
    {"Slash", "/", "slash", 0xBF, "/"},                // VK_OEM_2
    {"IntlBackslash", "\\", "less", 0xE2},             // VK_OEM_102
    {"IntlRo", "Ro", "backslash", 0xC1},               // VK_ABNT_C1
    {"IntlYen", "\xC2\xA5", "yen", 0xDC},              // VK_OEM_5
    // Editing and navigation.
    {"Backspace", "Backspace", "BackSpace", 0x08},       // VK_BACK
    {"Tab", "Tab", "Tab", 0x09},                         // VK_TAB
    {"Enter", "Enter", "Return", 0x0D},                  // VK_RETURN
    {"Space", "Space", "space", 0x20},                   // VK_SPACE
    {"Escape", "Esc", "Escape", 0x1B, "ESC"},            // VK_ESCAPE
    {"Delete", "Del", "Delete", 0x2E},                   // VK_DELETE
    {"Insert", "Ins", "Insert", 0x2D},                   // VK_INSERT
    {"Home", "Home", "Home", 0x24},                      // VK_HOME
    {"End", "End", "End", 0x23},                         // VK_END
    {"PageUp", "PgUp", "Page_Up", 0x21},                 // VK_PRIOR
    {"PageDown", "PgDn", "Page_Down", 0x22},             // VK_NEXT
    {"ArrowUp", "Up", "Up", 0x26, "UP"},                 // VK_UP
    {"ArrowDown", "Down", "Down", 0x28, "DOWN"},         // VK_DOWN
    {"ArrowLeft", "Left", "Left", 0x25, "LEFT"},         // VK_LEFT
    {"ArrowRight", "Right", "Right", 0x27, "RIGHT"},     // VK_RIGHT
    {"CapsLock", "Caps Lock", "Caps_Lock", 0x14},        // VK_CAPITAL
    {"NumLock", "Num Lock", "Num_Lock", 0x90},           // VK_NUMLOCK
    {"ScrollLock", "Scroll Lock", "Scroll_Lock", 0x91},  // VK_SCROLL
    {"PrintScreen", "PrtSc", "Print", 0x2C},             // VK_SNAPSHOT
    {"Pause", "Pause", "Pause", 0x13, "PAUSEBREAK"},     // VK_PAUSE
    {"ContextMenu", "Menu", "Menu", 0x5D, "MENU APPS"},  // VK_APPS
    {"Help", "Help", "Help", 0x2F},                      // VK_HELP
    // Modifier keys as the main key.
    {"AltLeft", "Left Alt", "Alt_L", 0xA4},             // VK_LMENU
    {"AltRight", "Right Alt", "Alt_R", 0xA5},           // VK_RMENU
    {"ControlLeft", "Left Ctrl", "Control_L", 0xA2},    // VK_LCONTROL
    {"ControlRight", "Right Ctrl", "Control_R", 0xA3},  // VK_RCONTROL
    {"MetaLeft", "Left Win", "Super_L", 0x5B},          // VK_LWIN
    {"MetaRight", "Right Win", "Super_R", 0x5C},        // VK_RWIN
    {"ShiftLeft", "Left Shift", "Shift_L", 0xA0},       // VK_LSHIFT
    {"ShiftRight", "Right Shift", "Shift_R", 0xA1},     // VK_RSHIFT
    {"Fn", "Fn", "", 0},
    {"FnLock", "Fn Lock", "", 0},
    {"Hyper", "Hyper", "Hyper_L", 0},
    {"Super", "Super", "Super_L", 0},
    {"Turbo", "Turbo", "", 0},
    // Function keys: Windows has virtual-key codes up to F24 (VK_F1 = 0x70).
    {"F1", "F1", "F1", 0x70},
    {"F2", "F2", "F2", 0x71},
    {"F3", "F3", "F3", 0x72},
    {"F4", "F4", "F4", 0x73},
    {"F5", "F5", "F5", 0x74},
    {"F6", "F6", "F6", 0x75},
    {"F7", "F7", "F7", 0x76},
    {"F8", "F8", "F8", 0x77},
    {"F9", "F9", "F9", 0x78},
    {"F10", "F10", "F10", 0x79},
    {"F11", "F11", "F11", 0x7A},
    {"F12", "F12", "F12", 0x7B},
    {"F13", "F13", "F13", 0x7C},
    {"F14", "F14", "F14", 0x7D},
    {"F15", "F15", "F15", 0x7E},
    {"F16", "F16", "F16", 0x7F},
    {"F17", "F17", "F17", 0x80},
    {"F18", "F18", "F18", 0x81},
    {"F19", "F19", "F19", 0x82},
    {"F20", "F20", "F20", 0x83},
    {"F21", "F21", "F21", 0x84},
    {"F22", "F22", "F22", 0x85},
    {"F23", "F23", "F23", 0x86},
    {"F24", "F24", "F24", 0x87},
    {"F25", "F25", "F25", 0},
    {"F26", "F26", "F26", 0},
    {"F27", "F27", "F27", 0},
    {"F28", "F28", "F28", 0},
    {"F29", "F29", "F29", 0},
    {"F30", "F30", "F30", 0},
    {"F31", "F31", "F31", 0},
    {"F32", "F32", "F32", 0},
    {"F33", "F33", "F33", 0},
    {"F34", "F34", "F34", 0},
    {"F35", "F35", "F35", 0},
    // Numeric keypad (VK_NUMPAD0 = 0x60).
    {"Numpad0", "Num 0", "KP_0", 0x60, "NUM0"},
    {"Numpad1", "Num 1", "KP_1", 0x61, "NUM1"},
    {"Numpad2", "Num 2", "KP_2", 0x62, "NUM2"},
    {"Numpad3", "Num 3", "KP_3", 0x63, "NUM3"},
    {"Numpad4", "Num 4", "KP_4", 0x64, "NUM4"},
    {"Numpad5", "Num 5", "KP_5", 0x65, "NUM5"},
    {"Numpad6", "Num 6", "KP_6", 0x66, "NUM6"},
    {"Numpad7", "Num 7", "KP_7", 0x67, "NUM7"},
    {"Numpad8", "Num 8", "KP_8", 0x68, "NUM8"},
    {"Numpad9", "Num 9", "KP_9", 0x69, "NUM9"},
    {"NumpadAdd", "Num +", "KP_Add", 0x6B, "NUMADD NUMPADPLUS NUMPLUS"},  // VK_ADD
    {"NumpadSubtract", "Num -", "KP_Subtract", 0x6D, "NUMSUBTRACT"},      // VK_SUBTRACT
    {"NumpadMultiply", "Num *", "KP_Multiply", 0x6A, "NUMMULTIPLY"},      // VK_MULTIPLY
    {"NumpadDivide", "Num /", "KP_Divide", 0x6F, "NUMDIVIDE"},            // VK_DIVIDE
    {"NumpadDecimal", "Num .", "KP_Decimal", 0x6E, "NUMDECIMAL"},         // VK_DECIMAL
    {"NumpadEnter", "Num Enter", "KP_Enter", 0x0D, "NUMENTER"},           // VK_RETURN
    {"NumpadEqual", "Num =", "KP_Equal", 0x92, "NUMEQUAL"},               // VK_OEM_NEC_EQUAL
    {"NumpadClear", "Num Clear", "Clear", 0x0C, "NUMCLEAR"},              // VK_CLEAR
    {"NumpadClearEntry", "Num CE", "", 0},
    {"NumpadBackspace", "Num Backspace", "", 0},
    {"NumpadComma", "Num ,", "KP_Separator", 0x6C},  // VK_SEPARATOR
    {"NumpadHash", "Num #", "", 0},
    {"NumpadStar", "Num *", "", 0},
    {"NumpadParenLeft", "Num (", "parenleft", 0},
    {"NumpadParenRight", "Num )", "parenright", 0},
    {"NumpadMemoryAdd", "Num M+", "", 0},
    {"NumpadMemoryClear", "Num MC", "", 0},
    {"NumpadMemoryRecall", "Num MR", "", 0},
    {"NumpadMemoryStore", "Num MS", "", 0},
    {"NumpadMemorySubtract", "Num M-", "", 0},
    // Input-method keys.
    {"Convert", "Convert", "Henkan", 0x1C},           // VK_CONVERT
    {"NonConvert", "Nonconvert", "Muhenkan", 0x1D},   // VK_NONCONVERT
    {"KanaMode", "Kana", "Hiragana_Katakana", 0x15},  // VK_KANA
    {"Hiragana", "Hiragana", "Hiragana", 0xF2},       // VK_DBE_HIRAGANA
    {"Katakana", "Katakana", "Katakana", 0xF1},       // VK_DBE_KATAKANA
    {"Lang1", "Hangul", "Hangul", 0x15},              // VK_HANGUL
    {"Lang2", "Hanja", "Hangul_Hanja", 0x19},         // VK_HANJA
    {"Lang3", "Katakana", "Katakana", 0xF1},          // VK_DBE_KATAKANA
    {"Lang4", "Hiragana", "Hiragana", 0xF2},          // VK_DBE_HIRAGANA
    {"Lang5", "Zenkaku/Hankaku", "Zenkaku_Hankaku", 0},
    // Command keys.
    {"Again", "Again", "Redo", 0},
    {"Copy", "Copy", "XF86Copy", 0},
    {"Cut", "Cut", "XF86Cut", 0},
    {"Paste", "Paste", "XF86Paste", 0},
    {"Undo", "Undo", "Undo", 0},
    {"Find", "Find", "Find", 0},
    {"Open", "Open", "XF86Open", 0},
    {"Props", "Props", "", 0},
    {"Select", "Select", "Select", 0x29},  // VK_SELECT
    {"Abort", "Abort", "", 0},
    {"Resume", "Resume", "", 0},
    {"Suspend", "Suspend", "XF86Suspend", 0},
    // Browser and launch keys.
    {"BrowserBack", "Browser Back", "XF86Back", 0xA6},           // VK_BROWSER_BACK
    {"BrowserForward", "Browser Forward", "XF86Forward", 0xA7},  // VK_BROWSER_FORWARD
    {"BrowserHome", "Browser Home", "XF86HomePage", 0xAC},       // VK_BROWSER_HOME
    {"BrowserRefresh", "Browser Refresh", "XF86Refresh", 0xA8},  // VK_BROWSER_REFRESH
    {"BrowserSearch", "Browser Search", "XF86Search", 0xAA},     // VK_BROWSER_SEARCH
    {"BrowserStop", "Browser Stop", "XF86Stop", 0xA9},           // VK_BROWSER_STOP
    {"BrowserFavorites", "Favorites", "XF86Favorites", 0xAB},    // VK_BROWSER_FAVORITES
    {"LaunchMail", "Mail", "XF86Mail", 0xB4},                    // VK_LAUNCH_MAIL
    // VK_LAUNCH_APP1, VK_LAUNCH_APP2, VK_LAUNCH_MEDIA_SELECT
    {"LaunchApp1", "My Computer", "XF86MyComputer", 0xB6, "LAUNCHAPPLICATION1 MYCOMPUTER"},
    {"LaunchApp2", "Calculator", "XF86Calculator", 0xB7, "LAUNCHAPPLICATION2 CALCULATOR"},
    {"MediaSelect", "Media", "XF86AudioMedia", 0xB5, "LAUNCHMEDIAPLAYER"},
    {"LaunchScreenSaver", "Screen Saver", "XF86ScreenSaver", 0},
    {"LaunchAssistant", "Assistant", "", 0},
    {"LaunchControlPanel", "Control Panel", "", 0},
    {"MailForward", "Mail Forward", "XF86MailForward", 0},
    {"MailReply", "Mail Reply", "XF86Reply", 0},
    {"MailSend", "Mail Send", "XF86Send", 0},
    // Media keys.
    {"MediaPlayPause", "Play/Pause", "XF86AudioPlay", 0xB3},  // VK_MEDIA_PLAY_PAUSE
    {"MediaPlay", "Play", "XF86AudioPlay", 0xFA},             // VK_PLAY
    {"MediaPause", "Pause Media", "XF86AudioPause", 0},
    {"MediaStop", "Stop", "XF86AudioStop", 0xB2},                     // VK_MEDIA_STOP
    {"MediaTrackNext", "Next Track", "XF86AudioNext", 0xB0},          // VK_MEDIA_NEXT_TRACK
    {"MediaTrackPrevious", "Previous Track", "XF86AudioPrev", 0xB1},  // VK_MEDIA_PREV_TRACK
    {"MediaFastForward", "Fast Forward", "XF86AudioForward", 0},
    {"MediaRewind", "Rewind", "XF86AudioRewind", 0},
    {"MediaRecord", "Record", "XF86AudioRecord", 0},
    // VK_VOLUME_UP, VK_VOLUME_DOWN, VK_VOLUME_MUTE
    {"AudioVolumeUp", "Volume Up", "XF86AudioRaiseVolume", 0xAF, "VOLUMEUP"},
    {"AudioVolumeDown", "Volume Down", "XF86AudioLowerVolume", 0xAE, "VOLUMEDOWN"},
    {"AudioVolumeMute", "Mute", "XF86AudioMute", 0xAD, "VOLUMEMUTE"},
    {"MicrophoneMuteToggle", "Microphone Mute", "XF86AudioMicMute", 0},
    // System keys.
    {"Power", "Power", "XF86PowerOff", 0},
    {"Sleep", "Sleep", "XF86Sleep", 0x5F},  // VK_SLEEP
    {"WakeUp", "Wake Up", "XF86WakeUp", 0},
    {"Eject", "Eject", "XF86Eject", 0},
    {"BrightnessUp", "Brightness Up", "XF86MonBrightnessUp", 0},
    {"BrightnessDown", "Brightness Down", "XF86MonBrightnessDown", 0},
    {"DisplayToggleIntExt", "Display", "XF86Display", 0},
    {"KeyboardLayoutSelect", "Keyboard Layout", "", 0},
    {"PrivacyScreenToggle", "Privacy Screen", "", 0},
    {"SelectTask", "Select Task", "", 0},
    {"ShowAllWindows", "Show All Windows", "", 0},
    {"ZoomToggle", "Zoom", "", 0},
    {"Unidentified", "Unidentified", "", 0},
};

// Maps only a to z, as in 'a' (97) to 'A' (65), and leaves other bytes alone, including those of
// UTF-8 sequences. Being constexpr and independent of the locale, it can serve the compile-time
// table check as well as parsing.
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

constexpr bool equal_ignoring_case(std::string_view a, std::string_view b) {
  // Equal lengths are what keep b[i] in range in the loop below.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  }
  return true;
}

// Takes the next space-separated word off `words`; empty when none is left.
constexpr std::string_view next_word(std::string_view& words) {
  while (!words.empty() && words.front() == ' ') words.remove_prefix(1);
  // For the last word find() returns npos, and substr() then takes all that is left. An empty or
  // all-blank list gives an empty word, which callers use as the end mark.
  std::string_view word = words.substr(0, words.find(' '));
  // The space behind the word stays in place and is skipped by the next call: "NUMADD NUMPLUS"
  // yields "NUMADD" and leaves " NUMPLUS".
  words.remove_prefix(word.size());
  return word;
}

// Tries the code name first, then each alias. An empty name matches no row: codes are never empty,
// and the alias loop ends at the first empty word before comparing it.
constexpr bool row_has_name(const KeyRow& row, std::string_view name) {
  if (equal_ignoring_case(row.code, name)) return true;
  // next_word() shortens the view it is given, so the walk uses a copy and the row's own field
  // stays whole.
  std::string_view aliases = row.aliases;
  for (std::string_view alias = next_word(aliases); !alias.empty(); alias = next_word(aliases)) {
    if (equal_ignoring_case(alias, name)) return true;
  }
  return false;
}

// A spelling shared by two keys would make the later one unreachable under it:
// a table mistake, caught while building.
constexpr bool key_table_is_sound() {
  // Compares each row only with the rows after it. That covers both directions, because
  // row_has_name() looks at the later row's code and aliases, and equality is symmetric. Giving
  // Digit1 the alias "a", for instance, would clash with the alias "A" of KeyA and stop the build.
  // A spelling repeated within one row is not looked for, as it leads to the same key anyway.
  for (std::size_t i = 0; i < std::size(kKeys); ++i) {
    const KeyRow& row = kKeys[i];
    // Only these two fields are mandatory. An empty keysym or a zero virtual-key code is a valid
    // entry meaning that the key has none.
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
// Keeps the casts from a loop index to the 16-bit row number of a Key free of loss: with at most
// 0xFFFF rows the highest index is 0xFFFE.
static_assert(std::size(kKeys) <= 0xFFFF);

// Ties a modifier name to the flag it sets. The pointer to member lets several names share one
// flag without a branch for each.
struct ModifierRow {
  std::string_view name;
  bool Modifiers::*flag;
};

// Names are compared as a whole, so "CMD" does not match the start of "CMDORCTRL", and the two can
// set different flags: super for the first, control for the second.
constexpr ModifierRow kModifiers[] = {
    {"ALT", &Modifiers::alt},
    {"OPTION", &Modifiers::alt},
    {"CONTROL", &Modifiers::control},
    {"CTRL", &Modifiers::control},
    {"COMMANDORCONTROL", &Modifiers::control},
    {"COMMANDORCTRL", &Modifiers::control},
    {"CMDORCTRL", &Modifiers::control},
    {"CMDORCONTROL", &Modifiers::control},
    {"SUPER", &Modifiers::super},
    {"META", &Modifiers::super},
    {"COMMAND", &Modifiers::super},
    {"CMD", &Modifiers::super},
    {"SHIFT", &Modifiers::shift},
};

// A fixed set of ASCII characters, unlike std::isspace, whose answer depends on the locale and
// which must not be given a negative char.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Narrows the view without copying. Text made up of blanks alone ends as an empty view, which is
// how "Ctrl+ +S" comes to have an empty part.
std::string_view trim(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Returns at least one part, even for empty text, so parse_accelerator() can call parts.back()
// without a check. "Ctrl + S" gives "Ctrl" and "S"; "Ctrl+" gives "Ctrl" and an empty part. The
// parts are views into the caller's characters and must not outlive them.
std::vector<std::string_view> split_parts(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    std::size_t plus = text.find('+');
    // When no "+" is left, plus is npos and substr() takes the whole rest as the last part, so the
    // push has to come before the return.
    parts.push_back(trim(text.substr(0, plus)));
    if (plus == std::string_view::npos) return parts;
    // Drops the "+" along with the part before it; otherwise the next search would find the same
    // "+" again and the loop would not end.
    text.remove_prefix(plus + 1);
  }
}

}  // namespace

std::vector<Key> Key::all() {
  std::vector<Key> keys;
  keys.reserve(std::size(kKeys));
  for (std::size_t i = 0; i < std::size(kKeys); ++i) {
    keys.push_back(Key(static_cast<std::uint16_t>(i)));
  }
  return keys;
}

// Exact comparison against the code column alone: "KeyA" is found, while "keya" and the alias "A"
// are not. Use from_name() for text typed by people.
std::optional<Key> Key::from_code(std::string_view code) {
  for (std::size_t i = 0; i < std::size(kKeys); ++i) {
    if (kKeys[i].code == code) return Key(static_cast<std::uint16_t>(i));
  }
  return std::nullopt;
}

// Scans from the top and returns the first row that knows the name. key_table_is_sound()
// guarantees that no second row does, so the result does not depend on row order.
std::optional<Key> Key::from_name(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kKeys); ++i) {
    if (row_has_name(kKeys[i], name)) return Key(static_cast<std::uint16_t>(i));
  }
  return std::nullopt;
}

// The accessors index the table without a range check. They can do so because the constructor of
// Key is private and is called only with loop indexes below the table size. The returned views
// point at string literals and stay valid for the whole run.
std::string_view Key::code() const { return kKeys[row_].code; }
std::string_view Key::label() const { return kKeys[row_].label; }
std::string_view Key::keysym_name() const { return kKeys[row_].keysym; }
std::uint16_t Key::virtual_key() const { return kKeys[row_].virtual_key; }

// Works in three passes: empty parts, modifiers, key. "CmdOrCtrl+Shift+S" splits into three parts;
// the first two set control and shift, and "S" finds KeyS through its alias. Nothing is returned
// from a failed parse except the message, so no half-filled accelerator gets out.
Expected<Accelerator, std::string> parse_accelerator(std::string_view text) {
  const std::vector<std::string_view> parts = split_parts(text);
  // A pass of its own, because the modifier loop stops at the first unknown name and would
  // otherwise report that before reaching a later empty part.
  for (std::string_view part : parts) {
    if (part.empty()) {
      return Unexpected("Found empty token while parsing accelerator: " + std::string(text));
    }
  }

  Modifiers modifiers;
  // Stops short of the last part, which is the key. With a single part, as in "F4", the body does
  // not run and all the flags stay false.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const ModifierRow* found = nullptr;
    for (const ModifierRow& row : kModifiers) {
      if (equal_ignoring_case(row.name, parts[i])) {
        found = &row;
        break;
      }
    }
    // Also reached when a key comes too early: in "S+Ctrl" the part "S" is not in kModifiers. The
    // message quotes the full text, not the part.
    if (found == nullptr) {
      return Unexpected("Invalid accelerator format: \"" + std::string(text) +
                        "\", an accelerator should have the modifiers first and only one main "
                        "key, for example: \"Shift + Alt + K\"");
    }
    modifiers.*(found->flag) = true;
  }

  // The last part is looked up as a key only. "Super+Super" is therefore valid, the super flag
  // with the key named Super, whereas "Ctrl+Alt" fails because no key is spelled "Alt"; the table
  // has AltLeft and AltRight.
  std::optional<Key> key = Key::from_name(parts.back());
  if (!key) {
    return Unexpected("Unrecognized accelerator key: \"" + std::string(parts.back()) + "\"");
  }
  return Accelerator{modifiers, *key};
}

// The order of the flags here is fixed, so "Shift+Ctrl+S" and "Ctrl+Shift+S" give the same label.
// The result is meant for showing and cannot always be parsed again: "Win" is not a name in
// kModifiers.
std::string accelerator_label(const Accelerator& accelerator) {
  std::string label;
  const Modifiers& m = accelerator.modifiers;
  if (m.super) label += "Win+";
  if (m.control) label += "Ctrl+";
  if (m.alt) label += "Alt+";
  if (m.shift) label += "Shift+";
  // Some labels contain a "+" themselves: Ctrl with NumpadAdd reads "Ctrl+Num +".
  label += accelerator.key.label();
  return label;
}

}  // namespace quenora::commands
