// What a page sends to build menus: item kinds, the options of a new menu or
// item, the elements of an `items` array, predefined items and icons.
//
// These are plain decoded values; nothing here touches a menu or a resource
// table. The menu model (menu_model.hpp) turns them into menus and items.
//
// An element of an `items` array is taken as the first of six forms it fits:
//   1. [rid, "Kind"]                                 an existing item
//   2. {"item", "text"?}                             a predefined item
//   3. {"id"?, "text", "enabled"?, "checked", "accelerator"?, "handler"?}   check item
//   4. {"id"?, "text", "enabled"?, "icon", "accelerator"?, "handler"?}      icon item
//   5. {"id"?, "text", "enabled"?, "items", "icon"?}                        submenu
//   6. {"id"?, "text", "enabled"?, "accelerator"?, "handler"?}              plain item
// An object fits a form when the form's required keys are there, every key of
// the form that is there has the right type, and it has no key that belongs
// only to other forms ("checked", "icon", "items", "item"...). Keys no form
// knows are ignored. So {"text", "items", "icon"} is a submenu with an icon
// and not an icon item that drops its items, and a check item whose "checked"
// is not a boolean is refused instead of turning into a plain item.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bridge/channel.hpp"
#include "commands/image_value.hpp"
#include "commands/resource_table.hpp"
#include "host/menu_spec.hpp"
#include "support/json_decode.hpp"

namespace quenora::commands {

// The kinds of menus and items, named on the wire exactly as here.
enum class MenuKind : std::uint8_t { Menu, MenuItem, Predefined, Submenu, Check, Icon };
std::string_view menu_kind_name(MenuKind kind);

// The system action of a predefined item is the host's `PredefinedRole`
// (never `None` in a value the page sent).
// The name a predefined item has on the wire ("Copy"); empty for `None`.
std::string_view predefined_role_name(host::PredefinedRole role);
// The label a predefined item gets when it is made without one ("&Copy");
// empty for the separator.
std::string_view predefined_default_label(host::PredefinedRole role);

// "Copy", or "About" / {"About": metadata or null}. The about box's icon
// arrives as an image value (`about_icon`) and is resolved against the
// caller's resource table into `about->icon` when the item is made.
struct PredefinedValue {
  host::PredefinedRole role = host::PredefinedRole::Separator;
  std::optional<host::AboutDialog> about;
  std::optional<ImageValue> about_icon;
};

// The stock icons an item may name instead of giving pixels.
enum class NativeIcon : std::uint8_t {
  Add,
  Advanced,
  Bluetooth,
  Bookmarks,
  Caution,
  ColorPanel,
  ColumnView,
  Computer,
  EnterFullScreen,
  Everyone,
  ExitFullScreen,
  FlowView,
  Folder,
  FolderBurnable,
  FolderSmart,
  FollowLinkFreestanding,
  FontPanel,
  GoLeft,
  GoRight,
  Home,
  IChatTheater,
  IconView,
  Info,
  InvalidDataFreestanding,
  LeftFacingTriangle,
  ListView,
  LockLocked,
  LockUnlocked,
  MenuMixedState,
  MenuOnState,
  MobileMe,
  MultipleDocuments,
  Network,
  Path,
  PreferencesGeneral,
  QuickLook,
  RefreshFreestanding,
  Refresh,
  Remove,
  RevealFreestanding,
  RightFacingTriangle,
  Share,
  Slideshow,
  SmartBadge,
  StatusAvailable,
  StatusNone,
  StatusPartiallyAvailable,
  StatusUnavailable,
  StopProgressFreestanding,
  StopProgress,
  TrashEmpty,
  TrashFull,
  User,
  UserAccounts,
  UserGroup,
  UserGuest,
};
std::string_view native_icon_name(NativeIcon icon);

// An icon as the page gives it: a stock icon name, else an image value (so a
// string that names no stock icon is an image path, refused when resolved).
struct IconValue {
  std::variant<NativeIcon, ImageValue> form;
};

// [rid, "Kind"]: an item the page already holds.
struct MenuItemRef {
  ResourceId rid = 0;
  MenuKind kind = MenuKind::MenuItem;
  friend bool operator==(const MenuItemRef&, const MenuItemRef&) = default;
};

struct PredefinedPayload {
  PredefinedValue item;
  std::optional<std::string> text;
};

struct CheckPayload {
  std::optional<std::string> id;
  std::string text;
  std::optional<bool> enabled;
  bool checked = false;
  std::optional<std::string> accelerator;
  std::optional<bridge::ChannelRef> handler;
};

struct IconPayload {
  std::optional<std::string> id;
  std::string text;
  std::optional<bool> enabled;
  IconValue icon;
  std::optional<std::string> accelerator;
  std::optional<bridge::ChannelRef> handler;
};

struct MenuItemPayload;

struct SubmenuPayload {
  std::optional<std::string> id;
  std::string text;
  std::optional<bool> enabled;
  std::vector<MenuItemPayload> items;
  std::optional<IconValue> icon;
};

struct PlainPayload {
  std::optional<std::string> id;
  std::string text;
  std::optional<bool> enabled;
  std::optional<std::string> accelerator;
  std::optional<bridge::ChannelRef> handler;
};

// One element of an `items` array; the alternatives are the six forms in the
// order they are tried.
struct MenuItemPayload {
  std::variant<MenuItemRef, PredefinedPayload, CheckPayload, IconPayload, SubmenuPayload,
               PlainPayload>
      form;
};

// The `options` of a new menu or item. Every key is optional and keys that do
// not apply to the kind being made are ignored, as are unknown keys.
struct MenuItemOptions {
  std::optional<std::string> id;
  std::optional<std::string> text;
  std::optional<bool> enabled;
  std::optional<bool> checked;
  std::optional<std::string> accelerator;
  std::optional<PredefinedValue> item;
  std::optional<IconValue> icon;
  std::optional<std::vector<MenuItemPayload>> items;
};

// Submenus in a payload may nest this deep at most (and menus in the model
// too); deeper nesting is refused rather than walked.
inline constexpr int kMaxMenuDepth = 64;

inline constexpr std::string_view kNoPayloadForm =
    "data did not match any variant of untagged enum MenuItemPayloadKind";
inline constexpr std::string_view kNoIconForm =
    "data did not match any variant of untagged enum Icon";

}  // namespace quenora::commands

namespace quenora::json_decode {

// "Menu", "MenuItem", ... ("unknown variant" otherwise).
template <>
struct Decode<commands::MenuKind> {
  static Expected<commands::MenuKind, Error> from(const Json& value);
};
template <>
struct Decode<commands::PredefinedValue> {
  static Expected<commands::PredefinedValue, Error> from(const Json& value);
};
template <>
struct Decode<commands::IconValue> {
  static Expected<commands::IconValue, Error> from(const Json& value);
};
// A two-element array [u32, kind name].
template <>
struct Decode<commands::MenuItemRef> {
  static Expected<commands::MenuItemRef, Error> from(const Json& value);
};
template <>
struct Decode<commands::MenuItemPayload> {
  static Expected<commands::MenuItemPayload, Error> from(const Json& value);
};
template <>
struct Decode<commands::MenuItemOptions> {
  static Expected<commands::MenuItemOptions, Error> from(const Json& value);
};

}  // namespace quenora::json_decode
