// A snapshot of a menu as a host draws it. The menu model lives in the core;
// a host only draws what it is given and reports which item the user chose
// (by its id), so a platform maps this onto its own menus without knowing
// the model.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/rgba_image.hpp"

namespace quenora::host {

// A keyboard shortcut as the core parsed it: modifiers and the key's
// UI Events `code` name ("KeyS", "F4", "Delete", "NumpadAdd", ...).
struct MenuAccelerator {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool super = false;
  std::string code;
  friend bool operator==(const MenuAccelerator&, const MenuAccelerator&) = default;
};

// Items whose action the platform performs itself (or the core does on
// activation); drawn with the platform's own look where it has one.
enum class PredefinedRole {
  None,
  Separator,
  Copy,
  Cut,
  Paste,
  SelectAll,
  Undo,
  Redo,
  Minimize,
  Maximize,
  Fullscreen,
  Hide,
  HideOthers,
  ShowAll,
  CloseWindow,
  Quit,
  About,
  Services,
  BringAllToFront,
};

struct MenuItemSpec {
  enum class Kind { Submenu, Item, Check, Icon, Predefined };
  Kind kind = Kind::Item;
  std::string id;
  std::string text;  // "&" marks the access key; "&&" is a literal "&"
  bool enabled = true;
  bool checked = false;  // Check items
  std::optional<MenuAccelerator> accelerator;
  std::optional<RgbaImage> icon;  // Icon items
  PredefinedRole role = PredefinedRole::None;
  std::vector<MenuItemSpec> children;  // Submenu items
};

// What the about box of an About item shows; absent fields are left out.
struct AboutDialog {
  std::optional<std::string> name;
  std::optional<std::string> version;
  std::optional<std::string> short_version;  // a platform that shows one version shows `version`
  std::optional<std::vector<std::string>> authors;
  std::optional<std::string> comments;
  std::optional<std::string> copyright;
  std::optional<std::string> license;
  std::optional<std::string> website;
  std::optional<std::string> website_label;
  std::optional<std::string> credits;
  std::optional<RgbaImage> icon;
};

// The editing actions of the Edit menu's predefined items, run in a web view
// on whatever the page has focused.
enum class EditingCommand { Copy, Cut, Paste, SelectAll, Undo, Redo };

struct MenuSpec {
  std::string id;
  std::vector<MenuItemSpec> items;
};

}  // namespace quenora::host
