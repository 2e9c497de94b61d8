#include "commands/menu/menu_payload.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

namespace quenora::commands {
namespace {

constexpr EnumNames<MenuKind> kKindNames{"Menu",    "MenuItem", "Predefined",
                                         "Submenu", "Check",    "Icon"};

using host::PredefinedRole;

// Each predefined item's name and the label it gets when made without one,
// in the order the page's error texts list the names.
struct RoleRow {
  PredefinedRole role;
  std::string_view name;
  std::string_view label;
};
// Rows are found by role or by position in `kRoleNames`, so their order need not follow the enum.
// Moving a row changes only the order in which names are listed.
constexpr RoleRow kRoles[] = {
    {PredefinedRole::Separator, "Separator", ""},
    {PredefinedRole::Copy, "Copy", "&Copy"},
    {PredefinedRole::Cut, "Cut", "Cu&t"},
    {PredefinedRole::Paste, "Paste", "&Paste"},
    {PredefinedRole::SelectAll, "SelectAll", "Select &All"},
    {PredefinedRole::Undo, "Undo", "Undo"},
    {PredefinedRole::Redo, "Redo", "Redo"},
    {PredefinedRole::Minimize, "Minimize", "&Minimize"},
    {PredefinedRole::Maximize, "Maximize", "Ma&ximize"},
    {PredefinedRole::Fullscreen, "Fullscreen", "Toggle Full Screen"},
    {PredefinedRole::Hide, "Hide", "&Hide"},
    {PredefinedRole::HideOthers, "HideOthers", "Hide Others"},
    {PredefinedRole::ShowAll, "ShowAll", "Show All"},
    {PredefinedRole::CloseWindow, "CloseWindow", "Close"},
    {PredefinedRole::Quit, "Quit", "&Exit"},
    {PredefinedRole::Services, "Services", "Services"},
    {PredefinedRole::BringAllToFront, "BringAllToFront", "Bring All to Front"},
    {PredefinedRole::About, "About", "&About"},
};

// Built from `kRoles` so that an index found among the names is also the index of the row; the
// `PredefinedValue` decoder relies on this.
constexpr auto kRoleNames = [] {
  std::array<std::string_view, std::size(kRoles)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kRoles[i].name;
  return names;
}();

// Null for a role without a row, which callers turn into an empty text. It is constexpr so that
// the static_assert below can run it.
constexpr const RoleRow* role_row(PredefinedRole role) {
  for (const auto& row : kRoles) {
    if (row.role == role) return &row;
  }
  return nullptr;
}

constexpr EnumNames<NativeIcon> kNativeIconNames{
    "Add",
    "Advanced",
    "Bluetooth",
    "Bookmarks",
    "Caution",
    "ColorPanel",
    "ColumnView",
    "Computer",
    "EnterFullScreen",
    "Everyone",
    "ExitFullScreen",
    "FlowView",
    "Folder",
    "FolderBurnable",
    "FolderSmart",
    "FollowLinkFreestanding",
    "FontPanel",
    "GoLeft",
    "GoRight",
    "Home",
    "IChatTheater",
    "IconView",
    "Info",
    "InvalidDataFreestanding",
    "LeftFacingTriangle",
    "ListView",
    "LockLocked",
    "LockUnlocked",
    "MenuMixedState",
    "MenuOnState",
    "MobileMe",
    "MultipleDocuments",
    "Network",
    "Path",
    "PreferencesGeneral",
    "QuickLook",
    "RefreshFreestanding",
    "Refresh",
    "Remove",
    "RevealFreestanding",
    "RightFacingTriangle",
    "Share",
    "Slideshow",
    "SmartBadge",
    "StatusAvailable",
    "StatusNone",
    "StatusPartiallyAvailable",
    "StatusUnavailable",
    "StopProgressFreestanding",
    "StopProgress",
    "TrashEmpty",
    "TrashFull",
    "User",
    "UserAccounts",
    "UserGroup",
    "UserGuest",
};
// Every role but `None` has its row.
static_assert([] {
  const auto last = static_cast<int>(PredefinedRole::BringAllToFront);
  for (int role = 0; role <= last; ++role) {
    const bool none = static_cast<PredefinedRole>(role) == PredefinedRole::None;
    if ((role_row(static_cast<PredefinedRole>(role)) == nullptr) != none) return false;
  }
  return std::size(kRoles) == static_cast<std::size_t>(last);
}());

}  // namespace

std::string_view menu_kind_name(MenuKind kind) { return kKindNames[kind]; }

std::string_view predefined_role_name(PredefinedRole role) {
  const RoleRow* row = role_row(role);
  return row != nullptr ? row->name : std::string_view();
}

std::vector<std::string_view> predefined_role_names() {
  std::vector<std::string_view> names;
  for (const auto& row : kRoles) names.push_back(row.name);
  return names;
}

// An empty result does not mean an unknown role: `Separator` has a row with an empty label, while
// `None` has no row.
std::string_view predefined_default_label(PredefinedRole role) {
  const RoleRow* row = role_row(role);
  return row != nullptr ? row->label : std::string_view();
}

std::string_view native_icon_name(NativeIcon icon) { return kNativeIconNames[icon]; }

}  // namespace quenora::commands

namespace quenora::json_decode {
namespace {

using namespace commands;

// Like decode_record, but keys the table does not name are skipped: menu
// options and payload forms tolerate members they do not use.
template <class Record>
Expected<Record, Error> decode_lenient(const Json& value, std::string_view struct_name,
                                       std::span<const RecordField<Record>> fields) {
  if (!value.is_object()) {
    return Unexpected(invalid_type(value, "struct " + std::string(struct_name)));
  }
  Record out{};
  // Marked by table row and not by key, so whichever key a field answers to satisfies its
  // `required` flag.
  std::vector<bool> seen(fields.size(), false);
  for (auto it = value.begin(); it != value.end(); ++it) {
    const auto row = std::find_if(fields.begin(), fields.end(),
                                  [&](const auto& f) { return f.answers_to(it.key()); });
    if (row == fields.end()) continue;
    // Marked before decoding: a member that is present but wrong is reported with its own decode
    // error, not as missing.
    seen[static_cast<std::size_t>(row - fields.begin())] = true;
    auto stored = row->decode(*it, out);
    if (!stored) return Unexpected(std::move(stored).error());
  }
  // Runs after the whole object was read, so a bad value is reported ahead of a missing member.
  // Among several missing members the first in table order is named.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].required && !seen[i]) return Unexpected(missing_field(fields[i].name));
  }
  return out;
}

// The about box's metadata as the page gives it: the host's fields, and the
// icon as an image value, resolved when the item is made.
struct AboutFields {
  host::AboutDialog dialog;
  std::optional<ImageValue> icon;
};

// The member pointer is a template argument, so each instantiation is a plain function that fits a
// row's decode slot, and the member's own type picks the decoder. The target is written only after
// decoding succeeded.
template <auto Member>
Expected<void, Error> about_member(const Json& value, AboutFields& into) {
  using Type = std::remove_reference_t<decltype(into.dialog.*Member)>;
  auto decoded = Decode<Type>::from(value);
  if (!decoded) return Unexpected(std::move(decoded).error());
  into.dialog.*Member = std::move(*decoded);
  return {};
}

// No member is required, so `{"About": {}}` is accepted and yields a dialog with default fields,
// unlike `{"About": null}`, which yields no dialog.
constexpr RecordField<AboutFields> kAboutFields[] = {
    {"name", {}, false, &about_member<&host::AboutDialog::name>},
    {"version", {}, false, &about_member<&host::AboutDialog::version>},
    {"shortVersion", {}, false, &about_member<&host::AboutDialog::short_version>},
    {"authors", {}, false, &about_member<&host::AboutDialog::authors>},
    {"comments", {}, false, &about_member<&host::AboutDialog::comments>},
    {"copyright", {}, false, &about_member<&host::AboutDialog::copyright>},
    {"license", {}, false, &about_member<&host::AboutDialog::license>},
    {"website", {}, false, &about_member<&host::AboutDialog::website>},
    {"websiteLabel", {}, false, &about_member<&host::AboutDialog::website_label>},
    {"credits", {}, false, &about_member<&host::AboutDialog::credits>},
    field<&AboutFields::icon>("icon"),
};

// ---------------------------------------------------------------------------
// Item payloads
// ---------------------------------------------------------------------------

// Every key some payload form uses. A form is ruled out by any of these that
// it does not use itself.
constexpr std::array<std::string_view, 9> kPayloadKeys = {
    "id", "text", "enabled", "checked", "accelerator", "handler", "icon", "items", "item"};

// Presence alone counts, so a key set to null still rules a form out. With `{"item": "Copy",
// "enabled": true}` the key "enabled" is foreign to the predefined form, while a key outside
// `kPayloadKeys` is tolerated. `object` must be a JSON object.
template <class Record>
bool has_foreign_key(const Json& object, std::span<const RecordField<Record>> fields) {
  for (std::string_view key : kPayloadKeys) {
    if (!object.contains(key)) continue;
    const bool own =
        std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return f.answers_to(key); });
    if (!own) return true;
  }
  return false;
}

// Why an element is not a payload. Only `too_deep` stops the search through
// the forms: a submenu nested too deeply must not quietly become a plain item.
enum class Misfit { no_form, too_deep };

// A foreign key, a bad value and a missing member all end as nullopt. The decode error is dropped,
// which is why the struct name passed along can be empty.
template <class Record>
std::optional<Record> fit(const Json& value, std::span<const RecordField<Record>> fields) {
  if (has_foreign_key(value, fields)) return std::nullopt;
  auto decoded = decode_lenient<Record>(value, "", fields);
  if (!decoded) return std::nullopt;
  return std::move(*decoded);
}

// No other payload form lists "item", so an element with that key is a predefined item or nothing;
// adding an "id" to it makes it fit no form.
constexpr RecordField<PredefinedPayload> kPredefinedFields[] = {
    required_field<&PredefinedPayload::item>("item"),
    field<&PredefinedPayload::text>("text"),
};

constexpr RecordField<CheckPayload> kCheckFields[] = {
    field<&CheckPayload::id>("id"),
    required_field<&CheckPayload::text>("text"),
    field<&CheckPayload::enabled>("enabled"),
    required_field<&CheckPayload::checked>("checked"),
    field<&CheckPayload::accelerator>("accelerator"),
    field<&CheckPayload::handler>("handler"),
};

// "icon" is shared with the submenu form, but "items" is not listed here, so an element with both
// can only be a submenu.
constexpr RecordField<IconPayload> kIconFields[] = {
    field<&IconPayload::id>("id"),
    required_field<&IconPayload::text>("text"),
    field<&IconPayload::enabled>("enabled"),
    required_field<&IconPayload::icon>("icon"),
    field<&IconPayload::accelerator>("accelerator"),
    field<&IconPayload::handler>("handler"),
};

// The submenu's own members; its "items" are only located here and decoded
// afterwards, one level deeper.
struct SubmenuFields {
  SubmenuPayload payload;
  // Points into the JSON being decoded and is valid only while that value lives. Because "items"
  // is a required field, it is set whenever `fit` succeeds.
  const Json* items = nullptr;
};

// Decoding the children here would lose the depth count and the `too_deep` result, as a field
// decoder has no way to pass either.
Expected<void, Error> locate_items(const Json& value, SubmenuFields& into) {
  into.items = &value;
  return {};
}

template <auto Member>
Expected<void, Error> submenu_member(const Json& value, SubmenuFields& into) {
  using Type = std::remove_reference_t<decltype(into.payload.*Member)>;
  auto decoded = Decode<Type>::from(value);
  if (!decoded) return Unexpected(std::move(decoded).error());
  into.payload.*Member = std::move(*decoded);
  return {};
}

// "accelerator" and "handler" are not listed, so a submenu element that carries one of them is
// refused.
constexpr RecordField<SubmenuFields> kSubmenuFields[] = {
    {"id", {}, false, &submenu_member<&SubmenuPayload::id>},
    {"text", {}, true, &submenu_member<&SubmenuPayload::text>},
    {"enabled", {}, false, &submenu_member<&SubmenuPayload::enabled>},
    {"items", {}, true, &locate_items},
    {"icon", {}, false, &submenu_member<&SubmenuPayload::icon>},
};

constexpr RecordField<PlainPayload> kPlainFields[] = {
    field<&PlainPayload::id>("id"),           required_field<&PlainPayload::text>("text"),
    field<&PlainPayload::enabled>("enabled"), field<&PlainPayload::accelerator>("accelerator"),
    field<&PlainPayload::handler>("handler"),
};

// `depth`: how many submenus of the payload enclose this element.
Expected<MenuItemPayload, Misfit> decode_payload(const Json& value, int depth) {
  // An array can only be a reference to an existing item, `[rid, "Kind"]`; a malformed one is not
  // tried as another form.
  if (value.is_array()) {
    if (auto ref = Decode<MenuItemRef>::from(value)) return MenuItemPayload{*ref};
    return Unexpected(Misfit::no_form);
  }
  if (!value.is_object()) return Unexpected(Misfit::no_form);

  // At most one form fits an element: "item", "checked" and "items" each belong to a single form,
  // "icon" without "items" means an icon item, and the plain form accepts none of the four. A new
  // form or key has to keep this true, or the order of these attempts starts to matter.
  if (auto p = fit<PredefinedPayload>(value, kPredefinedFields)) return MenuItemPayload{*p};
  if (auto p = fit<CheckPayload>(value, kCheckFields)) return MenuItemPayload{std::move(*p)};
  if (auto p = fit<IconPayload>(value, kIconFields)) return MenuItemPayload{std::move(*p)};

  if (auto s = fit<SubmenuFields>(value, kSubmenuFields); s && s->items->is_array()) {
    // Only submenus are refused at the limit. If the limit were 2, submenus at depths 0 and 1
    // would pass, plain items inside the inner one (depth 2) too, but a third submenu there would
    // not. This also bounds the recursion.
    if (depth >= kMaxMenuDepth) return Unexpected(Misfit::too_deep);
    bool fits = true;
    s->payload.items.reserve(s->items->size());
    for (const Json& element : *s->items) {
      auto item = decode_payload(element, depth + 1);
      if (!item) {
        // Passed up through each enclosing submenu at once, while an ordinary misfit only ends the
        // attempt at this form.
        if (item.error() == Misfit::too_deep) return Unexpected(Misfit::too_deep);
        fits = false;
        break;
      }
      s->payload.items.push_back(std::move(*item));
    }
    if (fits) return MenuItemPayload{std::move(s->payload)};
  }

  // An object whose "items" is not an array or holds a misfit gets here too; "items" is foreign to
  // the plain form, so it ends as `no_form`.
  if (auto p = fit<PlainPayload>(value, kPlainFields)) return MenuItemPayload{std::move(*p)};
  return Unexpected(Misfit::no_form);
}

// Nothing is required and foreign keys are not checked, since the kind is not known here; whether
// a predefined item lacks its "item" is left to the model. "handler" is not an option: `create`
// takes it as a separate argument.
constexpr RecordField<MenuItemOptions> kOptionsFields[] = {
    field<&MenuItemOptions::id>("id"),
    field<&MenuItemOptions::text>("text"),
    field<&MenuItemOptions::enabled>("enabled"),
    field<&MenuItemOptions::checked>("checked"),
    field<&MenuItemOptions::accelerator>("accelerator"),
    field<&MenuItemOptions::item>("item"),
    field<&MenuItemOptions::icon>("icon"),
    field<&MenuItemOptions::items>("items"),
};

}  // namespace

Expected<MenuKind, Error> Decode<MenuKind>::from(const Json& value) {
  return decode_named(value, "ItemKind", commands::kKindNames);
}

// Accepts a bare name or an object with one key: "Copy" and `{"Copy": null}` give the same value,
// and only "About" may carry data.
Expected<PredefinedValue, Error> Decode<PredefinedValue>::from(const Json& value) {
  constexpr std::string_view kEnum = "PredefinedMenuItem";
  if (value.is_string()) {
    auto index = decode_unit_variant(value, kEnum, commands::kRoleNames);
    if (!index) return Unexpected(std::move(index).error());
    return PredefinedValue{commands::kRoles[*index].role, std::nullopt, std::nullopt};
  }
  if (!value.is_object()) return Unexpected(invalid_type(value, "enum " + std::string(kEnum)));
  // Refuses an empty object as well, so `begin()` below has a member to point to.
  if (value.size() != 1) return Unexpected(invalid_value(value, "map with a single key"));
  // {"About": metadata or null}; the other variants carry nothing.
  const auto member = value.begin();
  // The key is wrapped as a JSON string so that both spellings share one name lookup and its error
  // for unknown names.
  auto index = decode_unit_variant(Json(member.key()), kEnum, commands::kRoleNames);
  if (!index) return Unexpected(std::move(index).error());
  PredefinedValue out{commands::kRoles[*index].role, std::nullopt, std::nullopt};
  if (out.role == host::PredefinedRole::About) {
    if (member->is_null()) return out;
    auto about = decode_lenient<AboutFields>(*member, "AboutMetadata", kAboutFields);
    if (!about) return Unexpected(std::move(about).error());
    out.about = std::move(about->dialog);
    out.about_icon = std::move(about->icon);
  } else if (!member->is_null()) {
    return Unexpected(invalid_type(*member, "unit variant"));
  }
  return out;
}

Expected<IconValue, Error> Decode<IconValue>::from(const Json& value) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (auto named = commands::kNativeIconNames.find(text)) return IconValue{*named};
  }
  auto image = Decode<ImageValue>::from(value);
  if (!image) return Unexpected(std::string(commands::kNoIconForm));
  return IconValue{std::move(*image)};
}

Expected<MenuItemRef, Error> Decode<MenuItemRef>::from(const Json& value) {
  constexpr std::string_view kExpected = "a tuple of size 2";
  if (!value.is_array()) return Unexpected(invalid_type(value, kExpected));
  // The length is settled before the elements are read, so `value[0]` and `value[1]` exist below.
  // `[7, "Submenu"]` gives resource id 7 with kind `Submenu`.
  if (value.size() < 2) return Unexpected(invalid_length(value.size(), kExpected));
  if (value.size() > 2) return Unexpected(invalid_length(value.size(), "fewer elements in array"));
  auto rid = Decode<std::uint32_t>::from(value[0]);
  if (!rid) return Unexpected(std::move(rid).error());
  auto kind = Decode<MenuKind>::from(value[1]);
  if (!kind) return Unexpected(std::move(kind).error());
  return MenuItemRef{*rid, *kind};
}

// Counting starts at 0 for the element itself, so submenus already above it in the menu it will
// join are not included. Both misfits reach the page as the same text.
Expected<MenuItemPayload, Error> Decode<MenuItemPayload>::from(const Json& value) {
  auto payload = decode_payload(value, 0);
  if (!payload) return Unexpected(std::string(commands::kNoPayloadForm));
  return std::move(*payload);
}

Expected<MenuItemOptions, Error> Decode<MenuItemOptions>::from(const Json& value) {
  return decode_lenient<MenuItemOptions>(value, "MenuItemOptions", kOptionsFields);
}

}  // namespace quenora::json_decode
