#include "commands/command_docs.hpp"

#include <array>
#include <cstdint>
#include <span>

#include "bridge/channel.hpp"
#include "bridge/command_table.hpp"
#include "bridge/event_bus.hpp"
#include "bridge/event_name.hpp"
#include "commands/image_commands.hpp"
#include "commands/image_value.hpp"
#include "commands/menu/menu_model.hpp"
#include "commands/menu/menu_payload.hpp"
#include "commands/path_commands.hpp"
#include "commands/resource_table.hpp"
#include "commands/webview_commands.hpp"
#include "commands/window_values.hpp"
#include "shell/color.hpp"
#include "shell/window_config.hpp"
#include "support/json.hpp"

namespace quenora::commands::docs {

namespace {

std::string quoted(std::string_view name) {
  std::string out(1, '"');
  out += name;
  out += '"';
  return out;
}

// "A" | "B" | ... of a list of names.
std::string union_of(std::span<const std::string_view> names) {
  // The result starts empty, and an empty list of names leaves it so; a caller that puts it inside
  // a larger type would then get a gap such as "{ type:  }". The names light and dark give "light"
  // | "dark", each with its quotes.
  std::string out;
  // The order of the list is kept and duplicates are not removed, so the printed type shows the
  // names just as the list in the header has them.
  for (auto name : names) {
    // An empty result means this is the first name. The test holds even for an empty name, because
    // its two quotes already make the text non-empty, so no separator is lost or doubled.
    if (!out.empty()) out += " | ";
    // The quotes make the name a literal type. Without them TypeScript would read the word as the
    // name of some other type.
    out += quoted(name);
  }
  // The text has no parentheses round it. A caller that makes an array of the union must add them,
  // as the WindowEffects entry does, because [] would otherwise bind to the last name alone.
  return out;
}

// The names of the enumerators first ... last, by their wire-name function.
template <class Enum>
std::string union_of_enum(Enum first, Enum last, std::string_view (*name)(Enum)) {
  // Only views are collected here, so the text behind each one must live until union_of has copied
  // it. A name function that returned a view of its own local string would leave dangling entries.
  std::vector<std::string_view> names;
  // Counts in int because enumerators have no built-in ++. Both ends are included and every
  // integer between them is visited, so the enumeration must have no gaps from first to last. With
  // first equal to last there is one name; with first above last the result is empty.
  for (auto i = static_cast<int>(first); i <= static_cast<int>(last); ++i) {
    // The cast back happens for each integer in the range, whether or not an enumerator has that
    // value, so the name function has to give a usable name for all of them.
    names.push_back(name(static_cast<Enum>(i)));
  }
  // The vector converts to a span over its elements, which is valid because the vector outlives
  // the call. The names come out in the order of the enumerators' values, not alphabetically.
  return union_of(names);
}

// Builds the union of number literals that defines BaseDirectory in named_types. The codes come
// from the enumeration itself, so renumbering it changes the documented type without an edit here,
// as long as Audio stays the lowest value and Template the highest.
std::string base_directory_codes() {
  // Gathers the codes in the same way as union_of does the names, but as digits. That function
  // cannot be reused because it puts quotes round every entry.
  std::string out;
  // The range takes in both end values. A directory added above Template would be left out until
  // this bound is moved, and a number skipped inside the range would still be listed as a code.
  for (auto i = static_cast<int>(BaseDirectory::Audio);
       i <= static_cast<int>(BaseDirectory::Template); ++i) {
    // std::to_string gives at least one digit, so the test fails only in the first round. Codes 4
    // and 5 would come out as 4 | 5.
    if (!out.empty()) out += " | ";
    // The digits stay bare because the page passes the code as a number; in TypeScript the literal
    // 4 and the literal "4" are different types.
    out += std::to_string(i);
  }
  // The finished text is copied into the BaseDirectory entry once, when that table is first built.
  return out;
}

// Writes EventTarget as a discriminated union: one object type for each kind, told apart by the
// kind member, with a label member only where the kind needs one. TypeScript can then reject a
// labelled target that lacks its label.
std::string event_target_union() {
  using Kind = bridge::EventTarget::Kind;
  // Starts empty so that the loop can tell the first object type from the later ones, which need a
  // separator before them.
  std::string out;
  // The kinds are listed by hand rather than counted from first to last, so this does not depend
  // on their numeric values. In return, a new kind shows up in the type only after it is added to
  // this list.
  for (auto kind :
       {Kind::Any, Kind::AnyLabel, Kind::App, Kind::Window, Kind::Webview, Kind::WebviewWindow}) {
    // Each kind adds at least its braces, so the result is empty only before the first one. The
    // bar thus falls between a closing brace and the next opening one, never at either end.
    if (!out.empty()) out += " | ";
    // Any and App are the two kinds that go without a label. The test names the exceptions, so a
    // kind newly added to the list above counts as labelled unless it is excluded here as well.
    const bool labelled = kind != Kind::Any && kind != Kind::App;
    // The tag text comes from bridge::kind_name, so the documented spelling follows that function.
    // If it gives "App" and "Window", the two pieces are { kind: "App" } and { kind: "Window";
    // label: string }. The parentheses are needed because + binds tighter than the conditional
    // operator.
    out += "{ kind: " + quoted(bridge::kind_name(kind)) + (labelled ? "; label: string }" : " }");
  }
  // Six object types joined by five bars, in the order of the list in the loop, ready to stand as
  // the whole definition of EventTarget.
  return out;
}

}  // namespace

const std::vector<ParamTypeDoc>& parameter_types() {
  static const std::vector<ParamTypeDoc> types{
      {typeid(bool), "boolean"},
      {typeid(std::string), "string"},
      {typeid(double), "number"},
      {typeid(std::int32_t), "number"},
      {typeid(std::int64_t), "number"},
      {typeid(std::uint32_t), "number"},
      {typeid(std::uint64_t), "number"},
      {typeid(Json), "unknown"},
      {typeid(std::vector<std::string>), "string[]"},
      {typeid(std::array<std::uint8_t, 16>), "DataStoreId"},
      {typeid(BaseDirectory), "BaseDirectory"},
      {typeid(ByteArray), "number[]"},
      {typeid(bridge::ChannelRef), "ChannelRef"},
      {typeid(bridge::EventName), "string"},
      {typeid(bridge::EventTarget), "EventTarget"},
      {typeid(CursorIcon), "string"},
      {typeid(ImageValue), "ImageValue"},
      {typeid(IconValue), "IconValue"},
      {typeid(MenuKind), "MenuKind"},
      {typeid(MenuItemRef), "MenuItemRef"},
      {typeid(MenuItemOptions), "MenuItemOptions"},
      {typeid(std::vector<MenuItemPayload>), "MenuItemPayload[]"},
      {typeid(Size), "Size"},
      {typeid(Position), "Position"},
      {typeid(SizeConstraints), "SizeConstraints"},
      {typeid(ProgressState), "ProgressState"},
      {typeid(ResizeDirection), "ResizeDirection"},
      {typeid(ScreenCoordinate), "number"},
      {typeid(ScreenPoint), "ScreenPoint"},
      {typeid(UserAttention), "UserAttention"},
      {typeid(host::Theme), "string"},
      {typeid(shell::Color), "Color"},
      {typeid(shell::TitleBarStyle), "string"},
      {typeid(shell::WindowEffectsConfig), "WindowEffects"},
      {typeid(shell::WindowConfig), "WindowRecord"},
  };
  return types;
}

// Finds the TypeScript text for one C++ type. The type is compared as it is given, without
// unwrapping: bool has a row, but std::optional<bool> is a different type, so a caller has to pass
// the inner type itself.
std::optional<std::string> parameter_type(std::type_index type) {
  // A linear search is enough for a few dozen rows, and it works on the same table that
  // parameter_types shows to other callers, so the two cannot disagree.
  for (const auto& entry : parameter_types()) {
    // The text is returned as a std::string of its own, so the caller may extend it, for instance
    // with " | null", without touching the table.
    if (entry.type == type) return entry.ts;
  }
  // No value means the type has no row. That is kept apart from "unknown", which is the documented
  // text for a Json parameter, so a missing row can be noticed rather than passed off as a real
  // type.
  return std::nullopt;
}

const std::vector<NamedType>& named_types() {
  static const std::vector<NamedType> types{
      {"Json", "null | boolean | number | string | Json[] | { [key: string]: Json }",
       "Any JSON value."},
      {"PhysicalSize", "{ width: number; height: number }", "A size in device pixels."},
      {"PhysicalPosition", "{ x: number; y: number }",
       "A position in device pixels (screen coordinates for windows)."},
      {"CursorPosition", "{ x: number; y: number }",
       "The cursor in screen device pixels (fractions possible)."},
      {"Size",
       "{ Physical: PhysicalSize | [number, number] } | { Logical: { width: number; height: "
       "number } | [number, number] }",
       "A size in device pixels (`Physical`, whole numbers) or logical pixels (`Logical`: "
       "device pixels divided by the scale factor)."},
      {"Position",
       "{ Physical: PhysicalPosition | [number, number] } | { Logical: { x: number; y: number } | "
       "[number, number] }",
       "A position in device or logical pixels."},
      {"PixelUnit", "{ Physical: number } | { Logical: number }", "One length."},
      {"SizeConstraints",
       "{ minWidth?: PixelUnit | null; minHeight?: PixelUnit | null; maxWidth?: PixelUnit | "
       "null; maxHeight?: PixelUnit | null } | [PixelUnit | null, PixelUnit | null, PixelUnit | "
       "null, PixelUnit | null]",
       "Size limits; null or absent means no limit on that side."},
      {"ScreenPoint", "{ x: number; y: number } | [number, number]",
       "A point in screen device pixels."},
      {"Color",
       "string | [number, number, number] | [number, number, number, number] | { red: number; "
       "green: number; blue: number; alpha?: number }",
       "A colour: hex text (\"#rgb\", \"#rrggbb\", \"#rrggbbaa\"), or red, green, blue and "
       "alpha as integers 0 to 255 (alpha 255 when left out)."},
      {"ThemeName", "\"light\" | \"dark\"", "A theme."},
      {"Monitor",
       "{ name: string | null; size: PhysicalSize; position: PhysicalPosition; workArea: { "
       "position: PhysicalPosition; size: PhysicalSize }; scaleFactor: number }",
       "A monitor: its rectangle and work area (not covered by the taskbar) in device pixels."},
      {"UserAttention", "{ type: " + union_of(kUserAttentionNames) + " }",
       "How a window asks for attention."},
      {"ProgressState",
       "{ status?: " + union_of(kProgressStatusNames) + " | null; progress?: number | null }",
       "The taskbar progress indicator: a missing member leaves that part as it is; `progress` "
       "is a percentage."},
      {"ResizeDirection", union_of(kResizeDirectionNames), "An edge or corner of a window."},
      {"WindowEffects",
       "{ effects: (" + union_of(shell::kEffectNames) +
           ")[]; state?: " + union_of(shell::kEffectStateNames) +
           "; radius?: number; color?: Color; interactive?: boolean }",
       "Backdrop effects; on Windows only mica, tabbed, blur and acrylic (and their variants) "
       "do anything."},
      {"WindowRecord", "{ [key: string]: unknown }",
       "A window record: the keys of the configuration's window records (\"label\", \"title\", "
       "\"width\", ...)."},
      {"WebviewRef", "{ window_label: string; label: string }",
       "A web view and the window that holds it."},
      {"BaseDirectory", base_directory_codes(),
       "A base-directory code of `resolve_directory` (the table below)."},
      {"DataStoreId", "number[]", "Exactly 16 integers 0 to 255."},
      {"BundleType", "\"deb\" | \"rpm\" | \"appimage\" | \"msi\" | \"nsis\" | \"app\" | \"dmg\"",
       "A package format."},
      {"EventTarget", event_target_union(),
       "Whose events a listener hears, or whom an emission is for."},
      {"ChannelRef", "`__CHANNEL__:${number}`",
       "A channel: the text \"__CHANNEL__:\" and a callback id from `transformCallback`, whose "
       "callback then gets `ChannelMessage`s."},
      {"ChannelMessage<T>", "{ message: T; index: number } | { end: true; index: number }",
       "What a channel's callback gets: messages numbered from 0, then the end marker whose "
       "index is the number of messages. Large messages may arrive out of order."},
      {"RgbaImage", "{ rgba: number[]; width: number; height: number }",
       "Raw pixels: width × height × 4 bytes, rows top to bottom, red, green, blue, alpha."},
      {"ImageValue", "number | RgbaImage",
       "An image: the resource id of an image of the calling page, or raw pixels. (A file path "
       "or encoded bytes are refused: no image decoder is built in.)"},
      {"ImageSize", "{ width: number; height: number }", "An image's size in pixels."},
      {"MenuKind", union_of_enum(MenuKind::Menu, MenuKind::Icon, &menu_kind_name),
       "The kinds of menus and items. A command that takes `rid` and `kind` needs the kind "
       "the resource was made as: the `kind` given to `plugin:menu|new`, \"Menu\" for "
       "`create_default`, the third element of a descriptor from `items`, `get` or `remove_at`. "
       "With another kind the id names nothing and the call fails with \"" +
           std::string(kInvalidResourceId) + "\"."},
      {"MenuRef", "[number, string]", "A menu or item: [resource id, menu id]."},
      {"MenuItemRef", "[number, MenuKind]", "An item the page holds: [resource id, kind]."},
      {"MenuItemDescriptor", "[number, string, MenuKind]",
       "An item: [resource id, menu id, kind]."},
      {"NativeIcon", union_of_enum(NativeIcon::Add, NativeIcon::UserGuest, &native_icon_name),
       "The stock icons an item may name."},
      {"IconValue", "NativeIcon | ImageValue", "An item's icon."},
      {"AboutMetadata",
       "{ name?: string; version?: string; shortVersion?: string; authors?: string[]; "
       "comments?: string; copyright?: string; license?: string; website?: string; "
       "websiteLabel?: string; credits?: string; icon?: ImageValue }",
       "What an about box shows."},
      {"PredefinedItem", union_of(predefined_role_names()) + " | { About: AboutMetadata | null }",
       "The system action of a predefined item."},
      {"MenuItemPayload",
       "MenuItemRef | { item: PredefinedItem; text?: string | null } | { id?: string; text: "
       "string; enabled?: boolean; checked: boolean; accelerator?: string; handler?: ChannelRef "
       "} | { id?: string; text: string; enabled?: boolean; icon: IconValue; accelerator?: "
       "string; handler?: ChannelRef } | { id?: string; text: string; enabled?: boolean; items: "
       "MenuItemPayload[]; icon?: IconValue } | { id?: string; text: string; enabled?: boolean; "
       "accelerator?: string; handler?: ChannelRef }",
       "One element of an `items` array, the first form it fits: an item the page holds, a "
       "predefined item, a check item, an icon item, a submenu, a plain item."},
      {"MenuItemOptions",
       "{ id?: string; text?: string; enabled?: boolean; checked?: boolean; accelerator?: "
       "string; item?: PredefinedItem; icon?: IconValue; items?: MenuItemPayload[] }",
       "The options of a new menu or item; keys that do not apply to the kind are ignored."},
  };
  return types;
}

// Describes the events the shell itself sends: name, whom it is addressed to, payload type, a
// sample payload as JSON text, and when it occurs. The payload types use the names defined in
// named_types, so a sample has to fit the definition given there.
const std::vector<EventDoc>& event_docs() {
  // The samples are raw strings, so what stands between the parentheses is the exact JSON. The two
  // backslashes in the report.pdf path stay two, which JSON reads as one, and the quotes round
  // dark belong to the value. Sizes are device pixels: in the scale-change sample 2560 by 1600 at
  // a factor of 2.0 is 1280 by 800 logical pixels. For events without data, "null" appears twice,
  // once as the type and once as the sample.
  static const std::vector<EventDoc> events{
      {"kavra://resize", "the window", "PhysicalSize", R"({"width":1280,"height":800})",
       "The client area's new size, device pixels."},
      {"kavra://move", "the window", "PhysicalPosition", R"({"x":10,"y":20})",
       "The window frame's new position, device pixels."},
      {"kavra://close-requested", "the window", "null", "null",
       "The user or the system asks the window to close. While a page listens for it with a "
       "target carrying the window's label, the window stays open."},
      {"kavra://destroyed", "the window", "null", "null", "The window is gone."},
      {"kavra://focus", "the window", "null", "null", "The window got the input focus."},
      {"kavra://blur", "the window", "null", "null", "The window lost the input focus."},
      {"kavra://scale-change", "the window", "{ scaleFactor: number; size: PhysicalSize }",
       R"({"scaleFactor":2.0,"size":{"width":2560,"height":1600}})",
       "The display scale changed; `size` is the new client size."},
      {"kavra://theme-changed", "the window", "ThemeName", R"("dark")",
       "The system theme changed."},
      {"kavra://drag-enter", "the label (the window when the drag is not over its web view)",
       "{ paths: string[]; position: CursorPosition }",
       R"({"paths":["C:\\report.pdf"],"position":{"x":1.5,"y":2.5}})",
       "Files are dragged in from the system; `position` is in the window's client area."},
      {"kavra://drag-over", "the label (the window when the drag is not over its web view)",
       "{ position: CursorPosition }", R"({"position":{"x":1.5,"y":2.5}})",
       "Files are dragged over the window."},
      {"kavra://drag-drop", "the label (the window when the drag is not over its web view)",
       "{ paths: string[]; position: CursorPosition }",
       R"({"paths":["C:\\report.pdf"],"position":{"x":1.5,"y":2.5}})",
       "Files were dropped (the page's own drop handlers never see them)."},
      {"kavra://drag-leave", "the label (the window when the drag is not over its web view)",
       "null", "null", "The drag left the window."},
      {"kavra://window-created", "everyone", "{ label: string }", R"({"label":"main"})",
       "A window was made."},
      {"kavra://webview-created", "everyone", "{ label: string }", R"({"label":"main"})",
       "A web view was made."},
  };
  // As with the other tables, the caller gets a read-only view of the one shared list, with the
  // events in the order written above.
  return events;
}

}  // namespace quenora::commands::docs
