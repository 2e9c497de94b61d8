// Keyboard accelerators of menu items: the text a page gives a menu item
// ("CmdOrCtrl+Shift+S", "ctrl + s", "Alt+F4"), read into a set of modifiers and
// one key, and the forms the native menus need: the label a Windows menu shows
// beside the item, the X keysym name that GTK binds and the Windows virtual-key
// code.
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

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/expected.hpp"

namespace quenora::commands {

// One key of the key table.
class Key {
 public:
  // Every key of the table, in table order.
  static std::vector<Key> all();
  // The key with this KeyboardEvent `code` name, compared exactly.
  static std::optional<Key> from_code(std::string_view code);
  // The key one of whose spellings is `name` in any letter case, as the last
  // part of an accelerator is read.
  static std::optional<Key> from_name(std::string_view name);

  // The KeyboardEvent `code` name: "KeyS", "F4", "NumpadAdd".
  std::string_view code() const;
  // What a Windows menu shows for the key: "S", "F4", "Del", "Num +".
  std::string_view label() const;
  // The X keysym name that gdk_keyval_from_name knows for the key ("s",
  // "Delete", "KP_Add"); empty for the few keys X has no keysym for.
  std::string_view keysym_name() const;
  // The Windows virtual-key code (0x53 for S, VK_F4, VK_ADD); 0 for the keys
  // Windows has no virtual-key code for.
  std::uint16_t virtual_key() const;

  friend bool operator==(Key, Key) = default;

 private:
  explicit Key(std::uint16_t row) : row_(row) {}
  std::uint16_t row_;
};

struct Modifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool super = false;  // the Windows logo key
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

struct Accelerator {
  Modifiers modifiers;
  Key key;
  friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

// Reads an accelerator text. Fails with
//   "Found empty token while parsing accelerator: {text}" when a part is empty;
//   "Invalid accelerator format: \"{text}\", an accelerator should have the
//   modifiers first and only one main key, for example: \"Shift + Alt + K\""
//   when a part before the last is not a modifier;
//   "Unrecognized accelerator key: \"{part}\"" when the last part names no key.
// The checks run in that order, so "A+B+" is an empty-token failure.
Expected<Accelerator, std::string> parse_accelerator(std::string_view text);

// The text a Windows menu shows beside an item: the modifiers in the order
// Win, Ctrl, Alt, Shift, then the key's label, joined by "+" ("Ctrl+Shift+S").
std::string accelerator_label(const Accelerator& accelerator);

}  // namespace quenora::commands
