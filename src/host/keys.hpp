// The keys a keyboard shortcut can name, and shortcuts as modifiers plus one
// key. Every key of the table has its KeyboardEvent `code` name ("KeyS", "F4",
// "NumpadAdd"), the label a menu shows beside an item ("S", "F4", "Num +") and
// the further spellings an accelerator text may use ("ESC", "NUMPLUS"). Each
// platform host maps a key to its own key code by the `code` name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenora::host {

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
  // What a menu shows for the key: "S", "F4", "Del", "Num +".
  std::string_view label() const;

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

// The text a menu shows beside an item: the modifiers in the order Win, Ctrl,
// Alt, Shift, then the key's label, joined by "+" ("Ctrl+Shift+S").
std::string accelerator_label(const Accelerator& accelerator);

}  // namespace quenora::host
