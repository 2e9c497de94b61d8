// Native menus from menu snapshots: HMENU menu bars and popups, command ids,
// item bitmaps and the accelerator entries of a menu bar.
#include "host/keys.hpp"
#include "platform/win32/win32_host.hpp"
#include "platform/win32/win32_keys.hpp"
#include "support/utf16.hpp"

namespace quenora::host::win32 {
namespace {

// Picks the items that take a command id. fill() makes the same split on its own, so a change here
// needs a matching one there.
bool chooseable(const MenuItemSpec& item) {
  return item.kind != MenuItemSpec::Kind::Submenu && item.role != PredefinedRole::Separator;
}

// The command ids run 1, 2, ... over the chooseable items in drawing order.
void number(const std::vector<MenuItemSpec>& items, UINT& next, std::map<UINT, std::string>& ids,
            std::vector<ACCEL>& accels) {
  for (const auto& item : items) {
    if (item.kind == MenuItemSpec::Kind::Submenu) {
      // `next` is shared by reference, so the count runs on through submenus: a submenu with Open,
      // a separator and Quit, followed by a top-level About, gives 1, 2 and 3.
      number(item.children, next, ids, accels);
      continue;
    }
    if (!chooseable(item)) continue;
    UINT command = next++;
    ids[command] = item.id;
    // The id is already taken here, so a disabled item keeps its number and only loses its
    // accelerator entry. fill() counts disabled items as well.
    if (!item.accelerator || !item.enabled) continue;
    auto key = Key::from_code(item.accelerator->code);
    // The Windows key cannot be part of an accelerator table: such an item
    // shows its shortcut but is chosen with the mouse only.
    if (!key || virtual_key(*key) == 0 || item.accelerator->super) continue;
    ACCEL accel{};
    // With FVIRTKEY the table matches virtual-key codes, not characters, and the modifier flags
    // apply. Ctrl+S becomes FVIRTKEY | FCONTROL with key 0x53.
    accel.fVirt = FVIRTKEY;
    if (item.accelerator->control) accel.fVirt |= FCONTROL;
    if (item.accelerator->shift) accel.fVirt |= FSHIFT;
    if (item.accelerator->alt) accel.fVirt |= FALT;
    accel.key = virtual_key(*key);
    accel.cmd = static_cast<WORD>(command);
    accels.push_back(accel);
  }
}

// Windows sets the part after the tab apart as the shortcut column. This is display only: disabled
// items and those with the Windows key show a label too, while a code that Key::from_code() does
// not know adds nothing.
std::wstring item_text(const MenuItemSpec& item) {
  std::string text = item.text;
  if (item.accelerator) {
    if (auto key = Key::from_code(item.accelerator->code)) {
      const auto& a = *item.accelerator;
      text += '\t';
      text += accelerator_label(Accelerator{Modifiers{a.shift, a.control, a.alt, a.super}, *key});
    }
  }
  return wide_from_utf8(text);
}

}  // namespace

Win32Menu::Win32Menu(Win32Host& host, MenuSpec spec, MenuEvents& events)
    : host_(host), spec_(std::move(spec)), events_(events) {
  number_items();
}

Win32Menu::~Win32Menu() {
  // The windows let go of the bar before it is destroyed, and the bitmaps go last because
  // DestroyMenu does not free item bitmaps.
  for (Win32Window* window : windows_) {
    window->menu_ = nullptr;
    if (window->hwnd()) SetMenu(window->hwnd(), nullptr);
    window->menu_redrawn();
  }
  if (bar_) DestroyMenu(bar_);
  for (HBITMAP bitmap : bitmaps_) DeleteObject(bitmap);
}

void Win32Menu::number_items() {
  items_.clear();
  accels_.clear();
  UINT next = 1;
  number(spec_.items, next, items_, accels_);
}

void Win32Menu::fill(HMENU menu, const std::vector<MenuItemSpec>& items, UINT& next,
                     std::vector<HBITMAP>& bitmaps) const {
  for (const auto& item : items) {
    if (item.role == PredefinedRole::Separator) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    std::wstring text = item_text(item);
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING | MIIM_STATE | MIIM_ID | MIIM_FTYPE;
    info.fType = MFT_STRING;
    info.dwTypeData = text.data();
    info.fState = (item.enabled ? MFS_ENABLED : MFS_DISABLED) | (item.checked ? MFS_CHECKED : 0);
    if (item.kind == MenuItemSpec::Kind::Submenu) {
      HMENU sub = CreatePopupMenu();
      // Once inserted, the submenu belongs to its parent: destroying the outer menu destroys it as
      // well.
      fill(sub, item.children, next, bitmaps);
      info.fMask |= MIIM_SUBMENU;
      info.hSubMenu = sub;
      info.wID = 0;
    } else {
      // Must advance for the same items in the same order as number(), or a click would look up
      // another item's id in items_.
      info.wID = next++;
      if (item.kind == MenuItemSpec::Kind::Icon && item.icon) {
        if (HBITMAP bitmap = bitmap_from_rgba(*item.icon, true)) {
          info.fMask |= MIIM_BITMAP;
          info.hbmpItem = bitmap;
          // The menu does not own the bitmap, so whoever passed the list deletes it after the menu
          // is gone.
          bitmaps.push_back(bitmap);
        }
      }
    }
    InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &info);
  }
}

// Built on first use and kept until update() or the destructor. If CreateMenu fails, the next call
// tries again.
HMENU Win32Menu::bar() {
  if (bar_ == nullptr) {
    bar_ = CreateMenu();
    if (bar_) {
      UINT next = 1;
      fill(bar_, spec_.items, next, bitmaps_);
    }
  }
  return bar_;
}

// Every call builds a new menu, which the caller destroys along with `bitmaps`. Its ids also start
// at 1, so activate() resolves them just like the bar's.
HMENU Win32Menu::make_popup(std::vector<HBITMAP>& bitmaps) const {
  HMENU popup = CreatePopupMenu();
  if (popup) {
    UINT next = 1;
    fill(popup, spec_.items, next, bitmaps);
  }
  return popup;
}

void Win32Menu::update(const MenuSpec& menu) {
  spec_ = menu;
  number_items();
  // The old bar and its bitmaps stay alive until each window shows the new one, since SetMenu does
  // not destroy the menu it replaces.
  HMENU old = bar_;
  std::vector<HBITMAP> old_bitmaps;
  old_bitmaps.swap(bitmaps_);
  bar_ = nullptr;
  if (!windows_.empty()) bar();
  for (Win32Window* window : windows_) {
    if (!window->hwnd()) continue;
    // Measured before SetMenu, because a bar that appears or wraps differently changes the client
    // area. The size is then restored, except for maximized or minimized windows.
    PhysicalSize inner = window->inner_size();
    SetMenu(window->hwnd(), bar_);
    if (!IsZoomed(window->hwnd()) && !IsIconic(window->hwnd())) window->set_inner_size(inner);
    window->menu_redrawn();
  }
  if (old) DestroyMenu(old);
  for (HBITMAP bitmap : old_bitmaps) DeleteObject(bitmap);
}

// Returns 0 for an unknown id, which no item can have since numbering starts at 1. With duplicate
// ids the lowest command wins, as the map is walked in ascending order.
UINT Win32Menu::command_id(const std::string& item_id) const {
  for (const auto& [command, id] : items_) {
    if (id == item_id) return command;
  }
  return 0;
}

bool Win32Menu::activate(UINT command) {
  auto it = items_.find(command);
  if (it == items_.end()) return false;
  // The listener may change or drop this menu: report with a copy.
  std::string id = it->second;
  events_.activated(id);
  return true;
}

}  // namespace quenora::host::win32
