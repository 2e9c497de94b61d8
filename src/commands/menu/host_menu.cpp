/*
 * Copies a menu snapshot, level by level, into the plain structure a host draws from. Details the
 * host cannot draw are left out rather than reported, so the conversion has no error result.
 */
#include "commands/menu/host_menu.hpp"

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "commands/menu/accelerator.hpp"

namespace quenora::commands {

namespace {

// No text and a text that does not parse both give no accelerator. "Ctrl+A" gives the control flag
// and the code "KeyA".
std::optional<host::MenuAccelerator> host_accelerator(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto parsed = parse_accelerator(*text);
  if (!parsed) return std::nullopt;
  host::MenuAccelerator out;
  out.shift = parsed->modifiers.shift;
  out.control = parsed->modifiers.control;
  out.alt = parsed->modifiers.alt;
  out.super = parsed->modifiers.super;
  out.code = std::string(parsed->key.code());
  return out;
}

}  // namespace

host::MenuItemSpec to_menu_item_spec(const MenuSnapshot& item) {
  host::MenuItemSpec out;
  out.id = item.id;
  out.text = item.text;
  out.enabled = item.enabled;
  out.checked = item.checked;
  out.accelerator = host_accelerator(item.accelerator);
  if (item.icon) {
    // The icon may hold something other than pixels, or a null pointer; both leave the item
    // without an icon.
    if (const auto* pixels = std::get_if<std::shared_ptr<const RgbaImage>>(&*item.icon);
        pixels != nullptr && *pixels) {
      out.icon = **pixels;
    }
  }
  switch (item.kind) {
    case MenuKind::Menu:
    // A nested menu is drawn as a submenu whichever of the two kinds it has, and its children are
    // converted recursively.
    case MenuKind::Submenu:
      out.kind = host::MenuItemSpec::Kind::Submenu;
      for (const auto& child : item.items) out.children.push_back(to_menu_item_spec(child));
      break;
    case MenuKind::MenuItem:
      out.kind = host::MenuItemSpec::Kind::Item;
      break;
    case MenuKind::Check:
      out.kind = host::MenuItemSpec::Kind::Check;
      break;
    case MenuKind::Icon:
      out.kind = host::MenuItemSpec::Kind::Icon;
      break;
    case MenuKind::Predefined:
      out.kind = host::MenuItemSpec::Kind::Predefined;
      out.role = item.predefined ? item.predefined->role : host::PredefinedRole::None;
      break;
  }
  return out;
}

// Only the id and the items are taken from the top level; its own text, state and icon are not
// passed on.
host::MenuSpec to_menu_spec(const MenuSnapshot& menu) {
  host::MenuSpec out;
  out.id = menu.id;
  for (const auto& item : menu.items) out.items.push_back(to_menu_item_spec(item));
  return out;
}

}  // namespace quenora::commands
