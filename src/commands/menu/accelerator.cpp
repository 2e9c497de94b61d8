#include "commands/menu/accelerator.hpp"

#include <optional>

#include "support/error_text.hpp"
#include "support/text.hpp"

namespace quenora::commands {

using host::Accelerator;
using host::Key;
using host::Modifiers;

namespace {

// The member pointer lets one loop set whichever modifier a name stands for, and lets several
// names share one flag.
struct ModifierRow {
  std::string_view name;
  bool Modifiers::*flag;
};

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

// A fixed list of characters, so the result does not depend on the locale.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Gives at least one part, even for an empty text, so the caller may use back(). "ctrl + s" yields
// "ctrl" and "s"; "Ctrl+" yields "Ctrl" and an empty part.
std::vector<std::string_view> split_parts(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    std::size_t plus = text.find('+');
    parts.push_back(trim(text.substr(0, plus)));
    if (plus == std::string_view::npos) return parts;
    text.remove_prefix(plus + 1);
  }
}

}  // namespace

Expected<Accelerator, std::string> parse_accelerator(std::string_view text) {
  const std::vector<std::string_view> parts = split_parts(text);
  for (std::string_view part : parts) {
    if (part.empty()) {
      return Unexpected(fill_text(kEmptyAcceleratorToken, {text}));
    }
  }

  Modifiers modifiers;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const ModifierRow* found = nullptr;
    for (const ModifierRow& row : kModifiers) {
      if (ascii_iequals(row.name, parts[i])) {
        found = &row;
        break;
      }
    }
    if (found == nullptr) {
      return Unexpected(fill_text(kAcceleratorFormat, {text}));
    }
    modifiers.*(found->flag) = true;
  }

  std::optional<Key> key = Key::from_name(parts.back());
  if (!key) {
    return Unexpected(fill_text(kUnrecognizedAcceleratorKey, {parts.back()}));
  }
  return Accelerator{modifiers, *key};
}

}  // namespace quenora::commands
