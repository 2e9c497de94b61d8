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
  std::string out;
  for (auto name : names) {
    if (!out.empty()) out += " | ";
    out += quoted(name);
  }
  return out;
}

// The names of the enumerators first ... last, by their wire-name function.
template <class Enum>
std::string union_of_enum(Enum first, Enum last, std::string_view (*name)(Enum)) {
  std::vector<std::string_view> names;
  for (auto i = static_cast<int>(first); i <= static_cast<int>(last); ++i) {
    names.push_back(name(static_cast<Enum>(i)));
  }
  return union_of(names);
}

std::string base_directory_codes() {
  std::string out;
  for (auto i = static_cast<int>(BaseDirectory::Audio);
       i <= static_cast<int>(BaseDirectory::Template); ++i) {
    if (!out.empty()) out += " | ";
    out += std::to_string(i);
  }
  return out;
}

std::string event_target_union() {
  using Kind = bridge::EventTarget::Kind;
  std::string out;
  for (auto kind :
       {Kind::Any, Kind::AnyLabel, Kind::App, Kind::Window, Kind::Webview, Kind::WebviewWindow}) {
    if (!out.empty()) out += " | ";
    const bool labelled = kind != Kind::Any && kind != Kind::App;
    out += "{ kind: " + quoted(bridge::kind_name(kind)) + (labelled ? "; label: string }" : " }");
  }
  return out;
}

}  // namespace

const std::vector<CommandDoc>& command_docs() {
  const std::string no_resource = "The resource id {} is invalid.";
  // The one decoding failure worth naming: the event-name rule.
  const std::string bad_event_name =
      "invalid args `event` for command `{}`: " + std::string(bridge::kInvalidEventNameMessage);
  const std::string label_rule =
      "runtime error: Window labels must only include alphanumeric characters, `-`, `/`, `:` "
      "and `_`.";
  static const std::vector<CommandDoc> docs{
      // --- path -------------------------------------------------------------
      {"path",
       "resolve_directory",
       "The folder a base-directory code stands for, with `path` appended by the Windows rules "
       "(an absolute `path` replaces the folder).",
       "string",
       {"unknown path"}},
      {"path",
       "resolve",
       "The paths appended one after the other to the current directory, normalized: an "
       "absolute path.",
       "string",
       {"failed to read current dir: {}"}},
      {"path",
       "normalize",
       "The path with `.` and `..` steps worked out, by the Windows rules.",
       "string",
       {}},
      {"path",
       "join",
       "The paths joined with `\\`; a later element never restarts the path. `.` for no "
       "elements.",
       "string",
       {}},
      {"path",
       "dirname",
       "The path without its last component.",
       "string",
       {"path does not have a parent"}},
      {"path",
       "extname",
       "The extension of the path's file name, without the dot.",
       "string",
       {"path does not have an extension"}},
      {"path",
       "basename",
       "The path's file name, without `ext` when the name ends with it.",
       "string",
       {"path does not have a basename"}},
      {"path",
       "is_absolute",
       "Whether the path is absolute (`C:\\a`, `\\\\server\\share\\a`).",
       "boolean",
       {}},

      // --- event ------------------------------------------------------------
      {"event",
       "listen",
       "Registers a listener of `event` for the calling page: `handler` is a callback id from "
       "`transformCallback`, called with the event object `{ event, id, payload }` for every "
       "emission that `target` matches. Answers the new event id.",
       "number",
       {bad_event_name}},
      {"event",
       "unlisten",
       "Removes the listener `eventId` of `event` (nothing happens when there is none). The page "
       "drops its callback itself (`__KAVRA_EVENT_PLUGIN_INTERNALS__.unregisterListener`).",
       "null",
       {bad_event_name}},
      {"event",
       "emit",
       "Emits `event` with `payload` (absent: null) to every listener. Object members of the "
       "payload arrive sorted by name.",
       "null",
       {bad_event_name}},
      {"event",
       "emit_to",
       "Emits `event` with `payload` to the listeners whose target `target` matches (an Any "
       "listener hears every emission).",
       "null",
       {bad_event_name}},

      // --- window: queries ----------------------------------------------------
      {"window",
       "scale_factor",
       "The window's scale factor (device pixels per logical pixel).",
       "number",
       {}},
      {"window",
       "inner_position",
       "Where the client area's top-left corner is, in screen device pixels.",
       "PhysicalPosition",
       {}},
      {"window",
       "outer_position",
       "Where the window frame's top-left corner is.",
       "PhysicalPosition",
       {}},
      {"window", "inner_size", "The size of the client area, device pixels.", "PhysicalSize", {}},
      {"window",
       "outer_size",
       "The size of the whole window frame, device pixels.",
       "PhysicalSize",
       {}},
      {"window", "is_fullscreen", "Whether the window is full screen.", "boolean", {}},
      {"window", "is_minimized", "Whether the window is minimized.", "boolean", {}},
      {"window", "is_maximized", "Whether the window is maximized.", "boolean", {}},
      {"window", "is_focused", "Whether the window has the input focus.", "boolean", {}},
      {"window", "is_decorated", "Whether the window has its title bar and frame.", "boolean", {}},
      {"window", "is_resizable", "Whether the user may resize the window.", "boolean", {}},
      {"window", "is_maximizable", "Whether the maximize button is enabled.", "boolean", {}},
      {"window", "is_minimizable", "Whether the minimize button is enabled.", "boolean", {}},
      {"window", "is_closable", "Whether the close button is enabled.", "boolean", {}},
      {"window", "is_visible", "Whether the window is shown.", "boolean", {}},
      {"window", "is_enabled", "Whether the window accepts input.", "boolean", {}},
      {"window",
       "is_always_on_top",
       "Whether the window stays above ordinary windows.",
       "boolean",
       {}},
      {"window", "title", "The window's title.", "string", {}},
      {"window", "theme", "The theme the window shows now.", "ThemeName", {}},
      {"window",
       "current_monitor",
       "The monitor the window lies on, or null.",
       "Monitor | null",
       {}},
      {"window", "primary_monitor", "The primary monitor, or null.", "Monitor | null", {}},
      {"window",
       "monitor_from_point",
       "The monitor that contains the point (`x`, `y`: screen device pixels), or null.",
       "Monitor | null",
       {}},
      {"window",
       "available_monitors",
       "Every monitor, in the order the system lists them.",
       "Monitor[]",
       {}},
      {"window",
       "cursor_position",
       "Where the cursor is, in screen device pixels.",
       "CursorPosition",
       {"runtime error: failed to get cursor position"}},
      {"window",
       "get_all_windows",
       "The labels of all open windows, in no particular order.",
       "string[]",
       {}},

      // --- window: actions ----------------------------------------------------
      {"window", "show", "Shows the window.", "null", {}},
      {"window", "hide", "Hides the window.", "null", {}},
      {"window",
       "close",
       "Asks the window to close, as its close button does (\"kavra://close-requested\" first).",
       "null",
       {}},
      {"window", "destroy", "Closes the window at once, without the close request.", "null", {}},
      {"window", "center", "Moves the window to the centre of its monitor.", "null", {}},
      {"window", "maximize", "Maximizes the window.", "null", {}},
      {"window", "unmaximize", "Restores the maximized window.", "null", {}},
      {"window", "minimize", "Minimizes the window.", "null", {}},
      {"window", "unminimize", "Restores the minimized window.", "null", {}},
      {"window",
       "toggle_maximize",
       "Restores the window when it is maximized, else maximizes it.",
       "null",
       {}},
      {"window",
       "internal_toggle_maximize",
       "As `toggle_maximize`, for a resizable window only, and maximizing only a maximizable "
       "one (what a double click on a drag region does).",
       "null",
       {}},
      {"window",
       "set_focus",
       "Brings the window to the front and gives it the input focus.",
       "null",
       {}},
      {"window",
       "start_dragging",
       "Starts moving the window with the mouse, as a press on the title bar does.",
       "null",
       {}},

      // --- window: boolean setters --------------------------------------------
      {"window", "set_resizable", "Allows or forbids resizing by the user.", "null", {}},
      {"window", "set_maximizable", "Enables or disables the maximize button.", "null", {}},
      {"window", "set_minimizable", "Enables or disables the minimize button.", "null", {}},
      {"window", "set_closable", "Enables or disables the close button.", "null", {}},
      {"window", "set_decorations", "Shows or removes the title bar and frame.", "null", {}},
      {"window", "set_shadow", "Gives an undecorated window a shadow, or removes it.", "null", {}},
      {"window",
       "set_always_on_top",
       "Keeps the window above ordinary windows, or stops.",
       "null",
       {}},
      {"window",
       "set_always_on_bottom",
       "Keeps the window below ordinary windows, or stops.",
       "null",
       {}},
      {"window",
       "set_content_protected",
       "Keeps the window's content out of screen captures, or lets it in again.",
       "null",
       {}},
      {"window",
       "set_fullscreen",
       "Enters or leaves full screen on the window's monitor.",
       "null",
       {}},
      {"window", "set_simple_fullscreen", "The same as `set_fullscreen` on Windows.", "null", {}},
      {"window",
       "set_skip_taskbar",
       "Removes the window's taskbar button, or shows it again.",
       "null",
       {}},
      {"window",
       "set_cursor_grab",
       "Confines the cursor to the window, or releases it.",
       "null",
       {}},
      {"window", "set_cursor_visible", "Shows or hides the cursor over the window.", "null", {}},
      {"window",
       "set_ignore_cursor_events",
       "Lets mouse input pass through the window, or stops doing so.",
       "null",
       {}},
      {"window", "set_focusable", "Allows or forbids the window to take the focus.", "null", {}},
      {"window", "set_enabled", "Enables or disables input to the window.", "null", {}},
      {"window", "set_visible_on_all_workspaces", "Accepted; no effect on Windows.", "null", {}},

      // --- window: geometry ---------------------------------------------------
      {"window", "set_size", "Sets the size of the client area.", "null", {}},
      {"window", "set_min_size", "Sets the smallest size; null removes the limit.", "null", {}},
      {"window", "set_max_size", "Sets the largest size; null removes the limit.", "null", {}},
      {"window", "set_size_constraints", "Replaces all four size limits at once.", "null", {}},
      {"window", "set_position", "Moves the window's outer top-left corner.", "null", {}},
      {"window",
       "set_cursor_position",
       "Moves the cursor to a position relative to the client area.",
       "null",
       {}},
      {"window",
       "set_fullscreen_on_monitor",
       "Enters full screen on the first monitor that contains the point (nothing when none "
       "does).",
       "null",
       {}},

      // --- window: appearance and attention -----------------------------------
      {"window", "set_title", "Sets the window's title.", "null", {}},
      {"window",
       "set_icon",
       "Sets the window's icon.",
       "null",
       {no_resource, std::string(kImageFromPathRefused), std::string(kImageFromBytesRefused),
        "runtime error: invalid icon: {}"}},
      {"window",
       "set_theme",
       "Sets the window's own theme; null follows the application theme or the system.",
       "null",
       {}},
      {"window", "set_background_color", "Sets the window's background colour.", "null", {}},
      {"window",
       "set_effects",
       "Applies the first backdrop effect Windows supports (mica, tabbed, blur, acrylic); null "
       "removes every backdrop.",
       "null",
       {}},
      {"window", "set_title_bar_style", "Accepted; no effect on Windows.", "null", {}},
      {"window", "set_cursor_icon", "Shows the cursor of that shape over the window.", "null", {}},
      {"window", "set_badge_count", "Accepted; no effect on Windows.", "null", {}},
      {"window",
       "set_overlay_icon",
       "Sets the small overlay icon of the window's taskbar button; null removes it.",
       "null",
       {no_resource, std::string(kImageFromPathRefused), std::string(kImageFromBytesRefused),
        "runtime error: invalid icon: {}"}},
      {"window",
       "set_progress_bar",
       "Drives the progress indicator of the taskbar button.",
       "null",
       {}},
      {"window",
       "request_user_attention",
       "Flashes the window (Critical: until it comes to the front; Informational: four times); "
       "null stops.",
       "null",
       {}},
      {"window",
       "start_resize_dragging",
       "Starts resizing the window with the mouse from that edge or corner.",
       "null",
       {}},
      {"window",
       "create",
       "Opens a new window with its web view, made from a window record (keys of the "
       "configuration's window records; no \"title\" gives \"Kavra App\").",
       "null",
       {"a window with label `{}` already exists", "a webview with label `{}` already exists",
        label_rule}},

      // --- webview ------------------------------------------------------------
      {"webview",
       "get_all_webviews",
       "One reference per open web view, in no particular order.",
       "WebviewRef[]",
       {}},
      {"webview",
       "webview_position",
       "Where the web view lies inside its window's client area, device pixels.",
       "PhysicalPosition",
       {}},
      {"webview", "webview_size", "The web view's size, device pixels.", "PhysicalSize", {}},
      {"webview", "set_webview_size", "Resizes the web view inside its window.", "null", {}},
      {"webview", "set_webview_position", "Moves the web view inside its window.", "null", {}},
      {"webview", "set_webview_focus", "Gives the web view the input focus.", "null", {}},
      {"webview",
       "set_webview_auto_resize",
       "Makes the web view follow its window's size, or stops it.",
       "null",
       {}},
      {"webview",
       "set_webview_background_color",
       "Sets the colour the web view shows behind the page.",
       "null",
       {}},
      {"webview", "set_webview_zoom", "Sets the page zoom factor (1 is 100 per cent).", "null", {}},
      {"webview", "webview_show", "Shows the web view.", "null", {}},
      {"webview", "webview_hide", "Hides the web view.", "null", {}},
      {"webview", "webview_close", "Closes the web view.", "null", {}},
      {"webview", "print", "Opens the print dialog for the page.", "null", {}},
      {"webview",
       "clear_all_browsing_data",
       "Clears the browsing data (cookies, cache, storage) of the web view's profile.",
       "null",
       {}},
      {"webview",
       "reparent",
       "Moves the web view into the window `window`; a window's only web view cannot move.",
       "null",
       {"window not found", "cannot reparent when using a WebviewWindow"}},
      {"webview",
       "create_webview_window",
       "Opens a new window with one web view, made from a window record.",
       "null",
       {"a window with label `{}` already exists", "a webview with label `{}` already exists",
        label_rule}},
      {"webview",
       "create_webview",
       "Always fails: a second web view in a window is not built in.",
       "never",
       {std::string(kMultiWebViewDisabled)}},

      // --- app ----------------------------------------------------------------
      {"app", "version", "The package version, in semantic-version text.", "string", {}},
      {"app", "name", "The product name.", "string", {}},
      {"app", "kavra_version", "The version of the shell the bridge follows.", "string", {}},
      {"app", "identifier", "The application identifier.", "string", {}},
      {"app",
       "bundle_type",
       "How the program was packaged (\"nsis\" for the NSIS installer, \"msi\" for the MSI, "
       "\"deb\" for the Debian package), or null for a build that was never packaged.",
       "BundleType | null",
       {}},
      {"app", "supports_multiple_windows", "Always true.", "boolean", {}},
      {"app", "app_show", "Accepted; no effect on Windows.", "null", {}},
      {"app", "app_hide", "Accepted; no effect on Windows.", "null", {}},
      {"app", "exit", "Ends the application with exit code `code`.", "null", {}},
      {"app",
       "default_window_icon",
       "A copy of the default window icon as a new image resource of the calling page, or null.",
       "number | null",
       {}},
      {"app",
       "set_app_theme",
       "Sets the application theme of every window; null follows the system.",
       "null",
       {}},
      {"app", "fetch_data_store_identifiers", "Always an empty array on Windows.", "never[]", {}},
      {"app", "remove_data_store", "Accepted; no effect on Windows.", "null", {}},
      {"app", "set_dock_visibility", "Accepted; no effect on Windows.", "null", {}},

      // --- resources ------------------------------------------------------------
      {"resources",
       "close",
       "Releases a resource (image, menu or item) of the calling page, its window or the "
       "application.",
       "null",
       {no_resource}},

      // --- image --------------------------------------------------------------
      {"image",
       "new",
       "Makes an image resource from RGBA bytes (4 a pixel, rows top to bottom); the byte count "
       "is not checked. Answers its resource id.",
       "number",
       {}},
      {"image", "rgba", "A copy of the image's RGBA bytes.", "ArrayBuffer", {no_resource}},
      {"image", "size", "The image's width and height.", "ImageSize", {no_resource}},
      {"image",
       "from_bytes",
       "Always fails: no image decoder is built in.",
       "never",
       {std::string(kFromBytesUnsupported)}},
      {"image",
       "from_path",
       "Always fails: no image decoder is built in.",
       "never",
       {std::string(kFromPathUnsupported)}},

      // --- menu ---------------------------------------------------------------
      {"menu",
       "new",
       "Makes a menu or item of kind `kind` from `options`, as a resource of the calling page, "
       "and registers `handler` for its menu id: the handler's channel gets the menu id (a "
       "string) each time the user activates the item. Answers [resource id, menu id].",
       "MenuRef",
       {std::string(kPredefinedItemRequired)}},
      {"menu",
       "create_default",
       "Makes the default menu: File, Edit, Window and Help submenus (shown only once set as a "
       "menu). Answers [resource id, menu id].",
       "MenuRef",
       {}},
      {"menu",
       "append",
       "Adds the items at the end. Kinds: Menu, Submenu.",
       "null",
       {std::string(kUnexpectedMenuKind), no_resource, std::string(kSubmenuCycle)}},
      {"menu",
       "prepend",
       "Puts each item at the front in turn (several end up reversed). Kinds: Menu, Submenu.",
       "null",
       {std::string(kUnexpectedMenuKind), no_resource, std::string(kSubmenuCycle)}},
      {"menu",
       "insert",
       "Inserts the items at `position`, `position` + 1, ... Kinds: Menu, Submenu.",
       "null",
       {std::string(kUnexpectedMenuKind), no_resource, std::string(kSubmenuCycle)}},
      {"menu",
       "remove",
       "Removes the child `item`. Kinds: Menu, Submenu.",
       "null",
       {std::string(kUnexpectedMenuKind), no_resource, std::string(kNotAChild)}},
      {"menu",
       "remove_at",
       "Removes the child at `position`; answers its descriptor, or null when there is none. "
       "Kinds: "
       "Menu, Submenu.",
       "MenuItemDescriptor | null",
       {std::string(kUnexpectedMenuKind), no_resource}},
      {"menu",
       "items",
       "The direct children, in menu order (each call registers them as new resources). Kinds: "
       "Menu, Submenu.",
       "MenuItemDescriptor[]",
       {std::string(kUnexpectedMenuKind), no_resource}},
      {"menu",
       "get",
       "The first direct child with menu id `id`, or null (submenus are not searched). Kinds: "
       "Menu, "
       "Submenu.",
       "MenuItemDescriptor | null",
       {std::string(kUnexpectedMenuKind), no_resource}},
      {"menu",
       "popup",
       "Shows the menu as a context menu of `window` (absent: the calling page's), at `at` in "
       "its client area or at the cursor. Kinds: Menu, Submenu.",
       "null",
       {std::string(kUnexpectedMenuKind), no_resource}},
      {"menu",
       "set_as_app_menu",
       "Makes the menu the application menu, the menu bar of every window without one of its "
       "own. Answers the menu it replaces, or null.",
       "MenuRef | null",
       {no_resource}},
      {"menu",
       "set_as_window_menu",
       "Makes the menu the menu bar of `window` (absent: the calling page's). Answers the menu "
       "it replaces, or null.",
       "MenuRef | null",
       {no_resource}},
      {"menu",
       "text",
       "The item's label. Kinds: MenuItem, Predefined, Submenu, Check, Icon.",
       "string",
       {std::string(kUnexpectedMenuKind), no_resource}},
      {"menu",
       "set_text",
       "Sets the item's label. Kinds: MenuItem, Predefined, Submenu, Check, Icon.",
       "null",
       {std::string(kUnexpectedMenuKind), no_resource}},
      {"menu",
       "is_enabled",
       "Whether the item is enabled. Kinds: MenuItem, Submenu, Check, Icon.",
       "boolean",
       {std::string(kUnexpectedMenuKind), no_resource}},
      {"menu",
       "set_enabled",
       "Enables the item or greys it out. Kinds: MenuItem, Submenu, Check, Icon.",
       "null",
       {std::string(kUnexpectedMenuKind), no_resource}},
      {"menu",
       "set_accelerator",
       "Sets the item's keyboard shortcut (\"CmdOrCtrl+Shift+S\"); null removes it. Kinds: "
       "MenuItem, Check, Icon.",
       "null",
       {std::string(kUnexpectedMenuKind), no_resource,
        "menu error: Found empty token while parsing accelerator: {}"}},
      {"menu", "is_checked", "Whether the Check item is checked.", "boolean", {no_resource}},
      {"menu",
       "set_checked",
       "Sets or clears the check mark of a Check item.",
       "null",
       {no_resource}},
      {"menu",
       "set_icon",
       "Sets the item's icon; null removes it. Kinds: Icon, Submenu.",
       "null",
       {std::string(kUnexpectedMenuKind), no_resource}},
      {"menu", "set_as_windows_menu_for_nsapp", "Accepted; no effect on Windows.", "null", {}},
      {"menu", "set_as_help_menu_for_nsapp", "Accepted; no effect on Windows.", "null", {}},

      // --- the channel group ----------------------------------------------------
      {std::string_view(bridge::kChannelGroup),
       "fetch",
       "Hands over a message the shell parked for the calling page (the `Kavra-Channel-Id` "
       "request header names it). The shell's own scripts call it; a page need not.",
       "unknown",
       {"missing channel id header", "data not found"}},
  };
  return docs;
}

const CommandDoc* find_command_doc(std::string_view group, std::string_view command) {
  for (const auto& doc : command_docs()) {
    if (doc.group == group && doc.command == command) return &doc;
  }
  return nullptr;
}

std::vector<std::string> byte_result_commands() {
  std::vector<std::string> names;
  for (const auto& doc : command_docs()) {
    if (doc.result != "ArrayBuffer") continue;
    std::string name = "plugin:";
    name.append(doc.group).append("|").append(doc.command);
    names.push_back(std::move(name));
  }
  return names;
}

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
      {typeid(shell::WindowEffects), "WindowEffects"},
      {typeid(shell::WindowConfig), "WindowRecord"},
  };
  return types;
}

std::optional<std::string> parameter_type(std::type_index type) {
  for (const auto& entry : parameter_types()) {
    if (entry.type == type) return entry.ts;
  }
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
       "The kinds of menus and items."},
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

const std::vector<EventDoc>& event_docs() {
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
  return events;
}

}  // namespace quenora::commands::docs
