// Keyboard accelerators of menu items: the text a page gives a menu item
// ("CmdOrCtrl+Shift+S", "ctrl + s", "Alt+F4"), read into a set of modifiers and
// one key of the key table (host/keys.hpp).
//
// The text is split at "+" and white space around each part is ignored. Every
// part but the last is a modifier, named in any letter case:
//   Alt      ALT, OPTION
//   Control  CONTROL, CTRL, and CMDORCTRL, CMDORCONTROL, COMMANDORCTRL,
//            COMMANDORCONTROL (the "command or control" key is Control here)
//   Super    SUPER, META, CMD, COMMAND (the Windows logo key)
//   Shift    SHIFT
// Modifiers combine and repeating one changes nothing. The last part is the
// key, named in any letter case by one of the spellings of the key table:
// its KeyboardEvent `code` name ("KeyA", "Digit1", "Home", "NumpadAdd",
// "AudioVolumeMute") or a short alias ("A", "1", "ESC", "NUMPLUS", "VOLUMEMUTE").
//
// A "+" only ever separates parts; it is never a key. A trailing "+" therefore
// leaves an empty last part, and "Ctrl+", "Ctrl++" and "Ctrl+ +" all fail with
// the empty-token message; the plus key is written "Shift+Equal", or "NumAdd" on
// the numeric keypad.
//
// The failure texts are bare: the menu commands report them inside
// "menu error: {}", as they do with their other native-menu failures.
#pragma once

#include <string>
#include <string_view>

#include "host/keys.hpp"
#include "support/expected.hpp"

namespace quenora::commands {

// Reads an accelerator text. Fails with
//   "Found empty token while parsing accelerator: {text}" when a part is empty;
//   "Invalid accelerator format: \"{text}\", an accelerator should have the
//   modifiers first and only one main key, for example: \"Shift + Alt + K\""
//   when a part before the last is not a modifier;
//   "Unrecognized accelerator key: \"{part}\"" when the last part names no key.
// The checks run in that order, so "A+B+" is an empty-token failure.
Expected<host::Accelerator, std::string> parse_accelerator(std::string_view text);

inline constexpr std::string_view kEmptyAcceleratorToken =
    "Found empty token while parsing accelerator: {}";
inline constexpr std::string_view kAcceleratorFormat =
    "Invalid accelerator format: \"{}\", an accelerator should have the modifiers first and only "
    "one main key, for example: \"Shift + Alt + K\"";
inline constexpr std::string_view kUnrecognizedAcceleratorKey =
    "Unrecognized accelerator key: \"{}\"";

}  // namespace quenora::commands
