#include "platform/win32/win32_keys.hpp"

#include <windows.h>

#include <string_view>

namespace quenora::host::win32 {

namespace {

// Keys whose meaning depends on the keyboard layout (punctuation, the
// international keys) carry the virtual-key code of the US layout, or of the
// layout the key is named after. Letters and digits have their ASCII capital.
struct VirtualKeyRow {
  std::string_view code;
  std::uint16_t virtual_key;
};

constexpr VirtualKeyRow kVirtualKeys[] = {
    // Letters and digits.
    {"KeyA", 0x41},
    {"KeyB", 0x42},
    {"KeyC", 0x43},
    {"KeyD", 0x44},
    {"KeyE", 0x45},
    {"KeyF", 0x46},
    {"KeyG", 0x47},
    {"KeyH", 0x48},
    {"KeyI", 0x49},
    {"KeyJ", 0x4A},
    {"KeyK", 0x4B},
    {"KeyL", 0x4C},
    {"KeyM", 0x4D},
    {"KeyN", 0x4E},
    {"KeyO", 0x4F},
    {"KeyP", 0x50},
    {"KeyQ", 0x51},
    {"KeyR", 0x52},
    {"KeyS", 0x53},
    {"KeyT", 0x54},
    {"KeyU", 0x55},
    {"KeyV", 0x56},
    {"KeyW", 0x57},
    {"KeyX", 0x58},
    {"KeyY", 0x59},
    {"KeyZ", 0x5A},
    {"Digit0", 0x30},
    {"Digit1", 0x31},
    {"Digit2", 0x32},
    {"Digit3", 0x33},
    {"Digit4", 0x34},
    {"Digit5", 0x35},
    {"Digit6", 0x36},
    {"Digit7", 0x37},
    {"Digit8", 0x38},
    {"Digit9", 0x39},
    // Punctuation of the US layout, and the keys other layouts add to it.
    {"Backquote", 0xC0},      // VK_OEM_3
    {"Backslash", 0xDC},      // VK_OEM_5
    {"BracketLeft", 0xDB},    // VK_OEM_4
    {"BracketRight", 0xDD},   // VK_OEM_6
    {"Comma", 0xBC},          // VK_OEM_COMMA
    {"Equal", 0xBB},          // VK_OEM_PLUS
    {"Minus", 0xBD},          // VK_OEM_MINUS
    {"Period", 0xBE},         // VK_OEM_PERIOD
    {"Quote", 0xDE},          // VK_OEM_7
    {"Semicolon", 0xBA},      // VK_OEM_1
    {"Slash", 0xBF},          // VK_OEM_2
    {"IntlBackslash", 0xE2},  // VK_OEM_102
    {"IntlRo", 0xC1},         // VK_ABNT_C1
    {"IntlYen", 0xDC},        // VK_OEM_5
    // Editing and navigation.
    {"Backspace", 0x08},    // VK_BACK
    {"Tab", 0x09},          // VK_TAB
    {"Enter", 0x0D},        // VK_RETURN
    {"Space", 0x20},        // VK_SPACE
    {"Escape", 0x1B},       // VK_ESCAPE
    {"Delete", 0x2E},       // VK_DELETE
    {"Insert", 0x2D},       // VK_INSERT
    {"Home", 0x24},         // VK_HOME
    {"End", 0x23},          // VK_END
    {"PageUp", 0x21},       // VK_PRIOR
    {"PageDown", 0x22},     // VK_NEXT
    {"ArrowUp", 0x26},      // VK_UP
    {"ArrowDown", 0x28},    // VK_DOWN
    {"ArrowLeft", 0x25},    // VK_LEFT
    {"ArrowRight", 0x27},   // VK_RIGHT
    {"CapsLock", 0x14},     // VK_CAPITAL
    {"NumLock", 0x90},      // VK_NUMLOCK
    {"ScrollLock", 0x91},   // VK_SCROLL
    {"PrintScreen", 0x2C},  // VK_SNAPSHOT
    {"Pause", 0x13},        // VK_PAUSE
    {"ContextMenu", 0x5D},  // VK_APPS
    {"Help", 0x2F},         // VK_HELP
    // Modifier keys as the main key.
    {"AltLeft", 0xA4},       // VK_LMENU
    {"AltRight", 0xA5},      // VK_RMENU
    {"ControlLeft", 0xA2},   // VK_LCONTROL
    {"ControlRight", 0xA3},  // VK_RCONTROL
    {"MetaLeft", 0x5B},      // VK_LWIN
    {"MetaRight", 0x5C},     // VK_RWIN
    {"ShiftLeft", 0xA0},     // VK_LSHIFT
    {"ShiftRight", 0xA1},    // VK_RSHIFT
    // Function keys: Windows has virtual-key codes up to F24 (VK_F1 = 0x70).
    {"F1", 0x70},
    {"F2", 0x71},
    {"F3", 0x72},
    {"F4", 0x73},
    {"F5", 0x74},
    {"F6", 0x75},
    {"F7", 0x76},
    {"F8", 0x77},
    {"F9", 0x78},
    {"F10", 0x79},
    {"F11", 0x7A},
    {"F12", 0x7B},
    {"F13", 0x7C},
    {"F14", 0x7D},
    {"F15", 0x7E},
    {"F16", 0x7F},
    {"F17", 0x80},
    {"F18", 0x81},
    {"F19", 0x82},
    {"F20", 0x83},
    {"F21", 0x84},
    {"F22", 0x85},
    {"F23", 0x86},
    {"F24", 0x87},
    // Numeric keypad (VK_NUMPAD0 = 0x60).
    {"Numpad0", 0x60},
    {"Numpad1", 0x61},
    {"Numpad2", 0x62},
    {"Numpad3", 0x63},
    {"Numpad4", 0x64},
    {"Numpad5", 0x65},
    {"Numpad6", 0x66},
    {"Numpad7", 0x67},
    {"Numpad8", 0x68},
    {"Numpad9", 0x69},
    {"NumpadAdd", 0x6B},       // VK_ADD
    {"NumpadSubtract", 0x6D},  // VK_SUBTRACT
    {"NumpadMultiply", 0x6A},  // VK_MULTIPLY
    {"NumpadDivide", 0x6F},    // VK_DIVIDE
    {"NumpadDecimal", 0x6E},   // VK_DECIMAL
    {"NumpadEnter", 0x0D},     // VK_RETURN
    {"NumpadEqual", 0x92},     // VK_OEM_NEC_EQUAL
    {"NumpadClear", 0x0C},     // VK_CLEAR
    {"NumpadComma", 0x6C},     // VK_SEPARATOR
    // Input-method keys.
    {"Convert", 0x1C},     // VK_CONVERT
    {"NonConvert", 0x1D},  // VK_NONCONVERT
    {"KanaMode", 0x15},    // VK_KANA
    {"Hiragana", 0xF2},    // VK_DBE_HIRAGANA
    {"Katakana", 0xF1},    // VK_DBE_KATAKANA
    {"Lang1", 0x15},       // VK_HANGUL
    {"Lang2", 0x19},       // VK_HANJA
    {"Lang3", 0xF1},       // VK_DBE_KATAKANA
    {"Lang4", 0xF2},       // VK_DBE_HIRAGANA
    // Command keys.
    {"Select", 0x29},  // VK_SELECT
    // Browser and launch keys.
    {"BrowserBack", 0xA6},       // VK_BROWSER_BACK
    {"BrowserForward", 0xA7},    // VK_BROWSER_FORWARD
    {"BrowserHome", 0xAC},       // VK_BROWSER_HOME
    {"BrowserRefresh", 0xA8},    // VK_BROWSER_REFRESH
    {"BrowserSearch", 0xAA},     // VK_BROWSER_SEARCH
    {"BrowserStop", 0xA9},       // VK_BROWSER_STOP
    {"BrowserFavorites", 0xAB},  // VK_BROWSER_FAVORITES
    {"LaunchMail", 0xB4},        // VK_LAUNCH_MAIL
    // VK_LAUNCH_APP1, VK_LAUNCH_APP2, VK_LAUNCH_MEDIA_SELECT
    {"LaunchApp1", 0xB6},
    {"LaunchApp2", 0xB7},
    {"MediaSelect", 0xB5},
    // Media keys.
    {"MediaPlayPause", 0xB3},      // VK_MEDIA_PLAY_PAUSE
    {"MediaPlay", 0xFA},           // VK_PLAY
    {"MediaStop", 0xB2},           // VK_MEDIA_STOP
    {"MediaTrackNext", 0xB0},      // VK_MEDIA_NEXT_TRACK
    {"MediaTrackPrevious", 0xB1},  // VK_MEDIA_PREV_TRACK
    // VK_VOLUME_UP, VK_VOLUME_DOWN, VK_VOLUME_MUTE
    {"AudioVolumeUp", 0xAF},
    {"AudioVolumeDown", 0xAE},
    {"AudioVolumeMute", 0xAD},
    // System keys.
    {"Sleep", 0x5F},  // VK_SLEEP
};

}  // namespace

std::uint16_t virtual_key(Key key) {
  for (const VirtualKeyRow& row : kVirtualKeys) {
    if (row.code == key.code()) return row.virtual_key;
  }
  return 0;
}

wchar_t lower_case(wchar_t c) {
  // One character in the pointer's low word: CharLower converts it in place.
  return static_cast<wchar_t>(
      reinterpret_cast<UINT_PTR>(CharLowerW(reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(c)))));
}

std::optional<wchar_t> menu_mnemonic(std::wstring_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != L'&') continue;
    if (text[i + 1] == L'&') {
      ++i;
      continue;
    }
    return lower_case(text[i + 1]);
  }
  return std::nullopt;
}

std::optional<wchar_t> MenuKeys::key(Kind kind, unsigned virtual_key, bool control, bool shift,
                                     const Window& window) {
  constexpr unsigned kAlt = 0x12, kLeftAlt = 0xA4, kRightAlt = 0xA5, kF10 = 0x79, kSpace = 0x20;
  const bool alt_key = virtual_key == kAlt || virtual_key == kLeftAlt || virtual_key == kRightAlt;
  switch (kind) {
    case Kind::SystemKeyDown:
      if (alt_key) {
        // Held down, it repeats: still alone.
        alt_alone_ = alt_alone_ || !control;
        return std::nullopt;
      }
      alt_alone_ = false;
      if (control) return std::nullopt;
      if (virtual_key == kF10) {
        if (shift || !window.has_menu_bar) return std::nullopt;  // Shift+F10: the context menu
        return L'\0';
      }
      if (virtual_key == kSpace) return L' ';
      if ((virtual_key >= '0' && virtual_key <= '9') ||
          (virtual_key >= 'A' && virtual_key <= 'Z')) {
        const wchar_t mnemonic = lower_case(static_cast<wchar_t>(virtual_key));
        if (window.has_mnemonic && window.has_mnemonic(window.context, mnemonic)) return mnemonic;
      }
      return std::nullopt;
    case Kind::SystemKeyUp:
      if (alt_key && alt_alone_) {
        alt_alone_ = false;
        if (window.has_menu_bar) return L'\0';
      }
      return std::nullopt;
    case Kind::KeyDown:
      alt_alone_ = false;
      return std::nullopt;
    case Kind::KeyUp:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace quenora::host::win32
