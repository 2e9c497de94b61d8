/*
 * Keeps a menu's description in memory and reports a chosen item to the listener by its id.
 * Choosing by id and choosing by key search the same item tree and differ only in what they match.
 * The menu lists itself with the host from construction to destruction, so the host must outlive
 * it.
 */
#include "platform/headless/headless_menu.hpp"

#include <algorithm>
#include <functional>

#include "platform/headless/headless_host.hpp"

namespace quenora::host::headless {

HeadlessMenu::HeadlessMenu(HeadlessHost& host, MenuSpec spec, MenuEvents& events)
    : host_(host), spec_(std::move(spec)), events_(events) {
  host_.menus_.push_back(this);
}

HeadlessMenu::~HeadlessMenu() {
  auto& menus = host_.menus_;
  menus.erase(std::remove(menus.begin(), menus.end(), this), menus.end());
  // Windows hold the menu by raw pointer, so those still showing it must forget it here.
  for (auto* window : host_.windows()) {
    if (window->menu_ == this) window->menu_ = nullptr;
  }
}

namespace {
// Searches depth first and returns the first match. A disabled item is skipped with all its
// children; a submenu is never a match itself, but its children are searched.
const MenuItemSpec* find_item(const std::vector<MenuItemSpec>& items,
                              const std::function<bool(const MenuItemSpec&)>& match) {
  for (const auto& item : items) {
    if (!item.enabled) continue;
    if (item.kind != MenuItemSpec::Kind::Submenu && match(item)) return &item;
    if (const auto* found = find_item(item.children, match)) return found;
  }
  return nullptr;
}
}  // namespace

bool HeadlessMenu::activate(const std::string& item_id) {
  const auto* item = find_item(
      spec_.items, [&](const MenuItemSpec& candidate) { return candidate.id == item_id; });
  if (item == nullptr) return false;
  events_.activated(item->id);
  return true;
}

bool HeadlessMenu::press(const MenuAccelerator& accelerator) {
  const auto* item = find_item(spec_.items, [&](const MenuItemSpec& candidate) {
    return candidate.accelerator && *candidate.accelerator == accelerator;
  });
  if (item == nullptr) return false;
  events_.activated(item->id);
  return true;
}

}  // namespace quenora::host::headless
