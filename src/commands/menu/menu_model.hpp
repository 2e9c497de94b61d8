// The menus a page builds: menu bars, context menus, submenus and their items,
// the application menu and each window's menu, and the handlers that hear
// when the user activates an item.
//
// This is the portable model behind the menu commands. It holds no native
// menu: the menu group has a host draw a `MenuSnapshot` (host_menu.hpp) and
// passes on the menu id the user activated (`activate`). Every operation is
// safe from any thread. The tree itself (nodes, ids, cycle and depth checks)
// is menu_tree.hpp; this file's operations work on it.
//
// The page names a menu or item by a resource id of its web view's table and
// says what kind it is; the model checks the kind against what the operation
// accepts ("Unexpected menu kind") before it looks the id up ("The resource
// id {} is invalid."). Items the model hands back to the page (`items`, `get`,
// `remove_at`, the replaced menu of a slot) are added to the caller's table
// afresh on every answer, so asking twice gives two resource ids for one item.
//
// How a menu command uses it: the group's table row decodes the arguments,
// the handler names the calling web view and answers with the model's result
// (menu_commands.cpp):
//   Reply create(MenuCommands& group, const Call& call, MenuKind kind,
//                std::optional<MenuItemOptions> options, ChannelRef handler) {
//     auto table = group.tables().webview_table(call.caller());
//     MenuCaller caller{*table, call.caller()};
//     auto made = group.model().create(caller, kind, std::move(options).value_or({}), handler);
//     if (!made) return Unexpected(std::move(made).error());
//     return made->to_json();                                      // [rid, "id"]
//   }
//
// Lifetime: a menu or item lives while anything holds it: a page's resource
// id, the application or a window slot, or a parent menu. Closing its
// resource only lets go of the page's handle. An item's handler channel lives
// exactly as long as its item, so the page hears the channel's end when the
// item is finally gone.
//
// Locks: one tree lock guards every menu's state and the slots; one id lock
// guards the ids of living items and is held only for a lookup or an update.
// The tree lock is never held while a resource table's lock is taken or while
// a handler message or the change notification goes out.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bridge/channel.hpp"
#include "commands/menu/menu_payload.hpp"
#include "commands/resource_table.hpp"
#include "shell/webview_directory.hpp"
#include "support/expected.hpp"
#include "support/json.hpp"
#include "support/rgba_image.hpp"

namespace quenora::commands {

// A failure of the native menus (an accelerator's among them) reaches the
// page inside kMenuError.
inline constexpr std::string_view kMenuError = "menu error: {}";
inline constexpr std::string_view kUnexpectedMenuKind = "Unexpected menu kind";
inline constexpr std::string_view kPredefinedItemRequired =
    "the `item` option is required for a `Predefined` menu item";
inline constexpr std::string_view kNotAChild =
    "menu error: This menu item is not a child of this `Menu` or `Submenu`";
inline constexpr std::string_view kSubmenuCycle =
    "menu error: Adding this submenu would create a cycle; a submenu cannot contain itself";
// Deeper menus are refused: nobody can use them, and every walk of a menu
// tree (drawing it, dropping it) stays shallow.
std::string menu_too_deep();  // "menu error: ... more than 64 levels deep"

// The fixed ids of the default menu's "Window" and "Help" submenus.
inline constexpr std::string_view kWindowMenuId = "__kavra_window_menu__";
inline constexpr std::string_view kHelpMenuId = "__kavra_help_menu__";

// Checks an accelerator text ("CmdOrCtrl+Shift+S"); the error is the reason,
// which the model reports as "menu error: <reason>". The model keeps the text
// it accepted; a host turns it into keys with the accelerator parser.
using AcceleratorCheck = std::function<Expected<void, std::string>(std::string_view text)>;

// An item's icon as a host draws it: a stock icon, or RGBA pixels (shared,
// never copied per snapshot).
using MenuIcon = std::variant<NativeIcon, std::shared_ptr<const RgbaImage>>;

// A predefined item's action, and for the about item what its box shows.
struct PredefinedItem {
  host::PredefinedRole role = host::PredefinedRole::Separator;
  std::optional<host::AboutDialog> about;
};

// One menu or item as it is now, with everything under it: what a host draws.
struct MenuSnapshot {
  MenuKind kind = MenuKind::Menu;
  std::string id;
  std::string text;  // "&" marks the next letter as the access key
  bool enabled = true;
  bool checked = false;                      // Check items
  std::optional<std::string> accelerator;    // accepted text; MenuItem, Check, Icon
  std::optional<MenuIcon> icon;              // Icon items and submenus
  std::optional<PredefinedItem> predefined;  // Predefined items
  std::vector<MenuSnapshot> items;           // a Menu's or Submenu's children, in order
};

// Where a menu is shown as a menu bar: the application menu (shown by every
// window without a menu of its own), or one window's menu.
struct MenuPlace {
  std::optional<std::string> window;  // nullopt: the application menu
  friend bool operator==(const MenuPlace&, const MenuPlace&) = default;
};

// [rid, "id", "Kind"]: an item handed to the page.
struct ItemDescriptor {
  ResourceId rid = 0;
  std::string id;
  MenuKind kind = MenuKind::MenuItem;
  Json to_json() const;
};
Json to_json(const std::vector<ItemDescriptor>& items);
Json to_json(const std::optional<ItemDescriptor>& item);  // null when absent

// [rid, "id"]: a menu or item made by `create`, and the menu a slot held.
struct MenuDescriptor {
  ResourceId rid = 0;
  std::string id;
  Json to_json() const;
};
Json to_json(const std::optional<MenuDescriptor>& menu);  // null when absent

// The web view a call came from: where its resource ids live and where the
// handler channels it passes deliver.
struct MenuCaller {
  NativeResourceTable& table;
  shell::WebViewRef webview;
};

struct MenuEnvironment {
  shell::WebViewDirectory& webviews;
  bridge::DataQueue& queue;
  // Empty: any accelerator text is taken as it is.
  AcceleratorCheck check_accelerator;
  // Called, outside every lock, after what a place shows may have changed (an
  // item of its menu changed, or the slot got another menu); the menu group
  // then redraws the menu bars that show it (`shown_menu`).
  std::function<void(const MenuPlace&)> shown_menu_changed;
};

// The about box of the default menu: the product name and version, the
// copyright when one is configured and the publisher as the only author.
host::AboutDialog application_about(std::string name, std::string version,
                                    std::optional<std::string> copyright,
                                    std::optional<std::string> publisher);

class MenuNode;
struct MenuTree;

class MenuModel {
 public:
  explicit MenuModel(MenuEnvironment environment);
  ~MenuModel();
  MenuModel(const MenuModel&) = delete;
  MenuModel& operator=(const MenuModel&) = delete;

  // --- making menus ---------------------------------------------------------

  // A new menu or item of `kind` with `options` (absent keys take their
  // defaults; keys that do not apply to the kind are ignored), added to the
  // caller's table. `handler` hears the activations of its menu id. A menu
  // id the page chooses need not be unique: an activation goes to the handler
  // of the newest living item with that id. Generated ids are unique among
  // living menus and items. On failure nothing is added to the table; items
  // already made from `options.items` go with the new object.
  Expected<MenuDescriptor, std::string> create(const MenuCaller& caller, MenuKind kind,
                                               MenuItemOptions options, bridge::ChannelRef handler);
  // The default menu: "File", "Edit", "Window" and "Help" submenus of
  // predefined items with their default labels; the about item shows `about`.
  Expected<MenuDescriptor, std::string> create_default(const MenuCaller& caller,
                                                       host::AboutDialog about);

  // --- a Menu's or Submenu's children ---------------------------------------
  // Each element is made (or looked up) and added in turn; when one fails,
  // the ones before it stay added.

  Expected<void, std::string> append(const MenuCaller& caller, ResourceId rid, MenuKind kind,
                                     std::vector<MenuItemPayload> items);
  // Each element goes to the front in turn: [A, B] ends up B, A, ...
  Expected<void, std::string> prepend(const MenuCaller& caller, ResourceId rid, MenuKind kind,
                                      std::vector<MenuItemPayload> items);
  // Elements go to `position`, `position` + 1, ...; a position past the end
  // appends.
  Expected<void, std::string> insert(const MenuCaller& caller, ResourceId rid, MenuKind kind,
                                     std::vector<MenuItemPayload> items, std::size_t position);
  // The first occurrence of `item` among the direct children.
  Expected<void, std::string> remove(const MenuCaller& caller, ResourceId rid, MenuKind kind,
                                     MenuItemRef item);
  // The removed child, or nullopt when there is none at `position`.
  Expected<std::optional<ItemDescriptor>, std::string> remove_at(const MenuCaller& caller,
                                                                 ResourceId rid, MenuKind kind,
                                                                 std::size_t position);
  // The direct children, in order.
  Expected<std::vector<ItemDescriptor>, std::string> items(const MenuCaller& caller, ResourceId rid,
                                                           MenuKind kind);
  // The first direct child with menu id `id`; submenus are not searched.
  Expected<std::optional<ItemDescriptor>, std::string> get(const MenuCaller& caller, ResourceId rid,
                                                           MenuKind kind, std::string_view id);

  // --- item state -------------------------------------------------------------

  Expected<std::string, std::string> text(const MenuCaller& caller, ResourceId rid,
                                          MenuKind kind) const;
  Expected<void, std::string> set_text(const MenuCaller& caller, ResourceId rid, MenuKind kind,
                                       std::string text);
  Expected<bool, std::string> is_enabled(const MenuCaller& caller, ResourceId rid,
                                         MenuKind kind) const;
  Expected<void, std::string> set_enabled(const MenuCaller& caller, ResourceId rid, MenuKind kind,
                                          bool enabled);
  // nullopt removes the shortcut.
  Expected<void, std::string> set_accelerator(const MenuCaller& caller, ResourceId rid,
                                              MenuKind kind,
                                              std::optional<std::string> accelerator);
  // `rid` must be a Check item.
  Expected<bool, std::string> is_checked(const MenuCaller& caller, ResourceId rid) const;
  Expected<void, std::string> set_checked(const MenuCaller& caller, ResourceId rid, bool checked);
  // nullopt removes the icon.
  Expected<void, std::string> set_icon(const MenuCaller& caller, ResourceId rid, MenuKind kind,
                                       std::optional<IconValue> icon);

  // --- where menus are shown --------------------------------------------------
  // `rid` must be a Menu. Each answers the menu the slot held before, added
  // to the caller's table afresh, or nullopt.

  Expected<std::optional<MenuDescriptor>, std::string> set_as_app_menu(const MenuCaller& caller,
                                                                       ResourceId rid);
  Expected<std::optional<MenuDescriptor>, std::string> set_as_window_menu(const MenuCaller& caller,
                                                                          ResourceId rid,
                                                                          std::string_view window);
  // The window is gone: its slot lets go of its menu.
  void forget_window(std::string_view window);

  std::optional<MenuSnapshot> app_menu() const;
  // The window's own menu.
  std::optional<MenuSnapshot> window_menu(std::string_view window) const;
  // What the window shows as its menu bar: its own menu, else the
  // application menu.
  std::optional<MenuSnapshot> shown_menu(std::string_view window) const;
  // A Menu or Submenu to pop up as a context menu.
  Expected<MenuSnapshot, std::string> snapshot(const MenuCaller& caller, ResourceId rid,
                                               MenuKind kind) const;

  // --- the user's side ----------------------------------------------------------

  // The user activated the item with `menu_id`. A check item flips its mark
  // (as a native check item does when clicked) and then the handler of the
  // newest living item with that id, if any, gets the id as a JSON string.
  void activate(std::string_view menu_id);

 private:
  Expected<std::shared_ptr<MenuNode>, std::string> build(const MenuCaller& caller,
                                                         MenuItemPayload payload);
  Expected<std::shared_ptr<MenuNode>, std::string> build_node(
      const MenuCaller& caller, MenuKind kind, MenuItemOptions options,
      std::optional<bridge::Channel> handler);
  std::optional<bridge::Channel> open_handler(const MenuCaller& caller,
                                              const std::optional<bridge::ChannelRef>& handler);
  Expected<void, std::string> check_accelerator(const std::optional<std::string>& text) const;

  enum class Where { back, front, at };
  Expected<void, std::string> add_items(const MenuCaller& caller, ResourceId rid, MenuKind kind,
                                        std::vector<MenuItemPayload> items, Where where,
                                        std::size_t position);
  Expected<void, std::string> fill(const MenuCaller& caller, MenuNode& parent,
                                   std::vector<MenuItemPayload> items);
  Expected<std::optional<MenuDescriptor>, std::string> set_slot(
      const MenuCaller& caller, ResourceId rid, const std::optional<std::string>& window);

  // Tells the shell about each place that shows `node`.
  void changed(const MenuNode& node);
  void notify(const std::vector<MenuPlace>& places);

  MenuEnvironment env_;
  std::unique_ptr<MenuTree> tree_;
};

}  // namespace quenora::commands
