/*
 * Holds the compiled-in catalogue of command groups, with the permissions and default set of each.
 * Each group function passes its command names and default members to make_group_manifest, which
 * derives an allow and a deny permission per command. The "core" manifest has no permissions of
 * its own, and its default set only points to those of the other groups.
 * build_permission_catalogue files each manifest under the key that qualified references use.
 * Member names are not checked here: a misspelt one shows up only when an expansion reaches it and
 * fails.
 */
#include "acl/permission_catalogue.hpp"

#include <algorithm>
#include <utility>

namespace quenora::acl {
namespace {

// Joins the prefix and the command, with underscores in the command turned into hyphens: "allow-"
// and "is_enabled" give "allow-is-enabled". The change cannot be reversed reliably, so each
// permission also stores the command name as it is called.
std::string permission_identifier(std::string_view prefix, std::string_view command) {
  std::string id(prefix);
  id += command;
  std::replace(id.begin() + static_cast<std::ptrdiff_t>(prefix.size()), id.end(), '_', '-');
  return id;
}

// Copies the member names into owned strings and keeps their order. No check is made that a member
// exists in the manifest the set will belong to.
PermissionBundle default_bundle(const std::vector<std::string_view>& members) {
  PermissionBundle bundle;
  bundle.identifier = std::string(kDefaultSetIdentifier);
  bundle.members.assign(members.begin(), members.end());
  return bundle;
}

// Command lists are in byte order; default sets are in the order the group
// publishes them, which is also the order the expansion visits them.

GroupManifest app_manifest() {
  // The default set covers 8 of the 16 commands: the queries about the application, plus adding
  // and removing listeners. Commands such as "exit", "app_hide" and "remove_data_store" have
  // permissions too, but a capability must name those explicitly.
  return make_group_manifest(
      {"app_hide", "app_show", "bundle_type", "default_window_icon", "exit",
       "fetch_data_store_identifiers", "identifier", "kavra_version", "name", "register_listener",
       "remove_data_store", "remove_listener", "set_app_theme", "set_dock_visibility",
       "supports_multiple_windows", "version"},
      {"allow-version", "allow-name", "allow-kavra-version", "allow-identifier",
       "allow-bundle-type", "allow-register-listener", "allow-remove-listener",
       "allow-supports-multiple-windows"});
}

// The default set allows all four commands, so a page granted it can both send and receive events.
// A command added to the first list stays out of the default until its "allow-" name joins the
// second.
GroupManifest event_manifest() {
  return make_group_manifest({"emit", "emit_to", "listen", "unlisten"},
                             {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"});
}

// All five commands are in the default set, including "from_path".
GroupManifest image_manifest() {
  return make_group_manifest(
      {"from_bytes", "from_path", "new", "rgba", "size"},
      {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"});
}

// All 22 commands are in the default set, in a different order from the command list. Take care
// with "set_as_window_menu" and "set_as_windows_menu_for_nsapp": they are separate commands, each
// with its own permission.
GroupManifest menu_manifest() {
  return make_group_manifest({"append",
                              "create_default",
                              "get",
                              "insert",
                              "is_checked",
                              "is_enabled",
                              "items",
                              "new",
                              "popup",
                              "prepend",
                              "remove",
                              "remove_at",
                              "set_accelerator",
                              "set_as_app_menu",
                              "set_as_help_menu_for_nsapp",
                              "set_as_window_menu",
                              "set_as_windows_menu_for_nsapp",
                              "set_checked",
                              "set_enabled",
                              "set_icon",
                              "set_text",
                              "text"},
                             {"allow-new",
                              "allow-append",
                              "allow-prepend",
                              "allow-insert",
                              "allow-remove",
                              "allow-remove-at",
                              "allow-items",
                              "allow-get",
                              "allow-popup",
                              "allow-create-default",
                              "allow-set-as-app-menu",
                              "allow-set-as-window-menu",
                              "allow-text",
                              "allow-set-text",
                              "allow-is-enabled",
                              "allow-set-enabled",
                              "allow-set-accelerator",
                              "allow-set-as-windows-menu-for-nsapp",
                              "allow-set-as-help-menu-for-nsapp",
                              "allow-is-checked",
                              "allow-set-checked",
                              "allow-set-icon"});
}

// All eight commands are in the default set. "resolve" and "resolve_directory" are separate
// permissions, and since identifiers are matched whole, allowing one does not allow the other.
GroupManifest path_manifest() {
  return make_group_manifest(
      {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
       "resolve_directory"},
      {"allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join", "allow-dirname",
       "allow-extname", "allow-basename", "allow-is-absolute"});
}

// The window group has a "close" command as well. The manifest key keeps them apart in the tables:
// this one becomes "plugin:resources|close", the other "plugin:window|close", and only this one is
// in a default set.
GroupManifest resources_manifest() { return make_group_manifest({"close"}, {"allow-close"}); }

// All twelve commands are in the default set. The three icon commands share a beginning but need
// three separate permissions, because no identifier stands for a family of names.
GroupManifest tray_manifest() {
  return make_group_manifest(
      {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
       "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
       "set_title", "set_tooltip", "set_visible"},
      {"allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon", "allow-set-menu",
       "allow-set-tooltip", "allow-set-title", "allow-set-visible", "allow-set-temp-dir-path",
       "allow-set-icon-as-template", "allow-set-icon-with-as-template",
       "allow-set-show-menu-on-left-click"});
}

// Only 4 of the 18 commands are in the default set: the three that report web views, their
// position and their size, and the devtools toggle. Creating, closing, moving or resizing a web
// view takes an explicit permission. "webview_position" reads while "set_webview_position"
// changes, so the two names must not be swapped in the default list.
GroupManifest webview_manifest() {
  return make_group_manifest(
      {"clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
       "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize",
       "set_webview_background_color", "set_webview_focus", "set_webview_position",
       "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide", "webview_position",
       "webview_show", "webview_size"},
      {"allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
       "allow-internal-toggle-devtools"});
}

// The default set is made up of queries, with "internal_toggle_maximize" as the one exception.
// Commands that change a window, such as "close", "set_title" and "start_dragging", are left out.
// The plain "toggle_maximize" is left out too, so adding or dropping the "internal_" part of a
// name changes what pages may do by default.
GroupManifest window_manifest() {
  return make_group_manifest({"activity_name",
                              "available_monitors",
                              "center",
                              "close",
                              "create",
                              "current_monitor",
                              "cursor_position",
                              "destroy",
                              "get_all_windows",
                              "hide",
                              "inner_position",
                              "inner_size",
                              "internal_toggle_maximize",
                              "is_always_on_top",
                              "is_closable",
                              "is_decorated",
                              "is_enabled",
                              "is_focused",
                              "is_fullscreen",
                              "is_maximizable",
                              "is_maximized",
                              "is_minimizable",
                              "is_minimized",
                              "is_resizable",
                              "is_visible",
                              "maximize",
                              "minimize",
                              "monitor_from_point",
                              "outer_position",
                              "outer_size",
                              "primary_monitor",
                              "request_user_attention",
                              "scale_factor",
                              "scene_identifier",
                              "set_always_on_bottom",
                              "set_always_on_top",
                              "set_background_color",
                              "set_badge_count",
                              "set_badge_label",
                              "set_closable",
                              "set_content_protected",
                              "set_cursor_grab",
                              "set_cursor_icon",
                              "set_cursor_position",
                              "set_cursor_visible",
                              "set_decorations",
                              "set_effects",
                              "set_enabled",
                              "set_focus",
                              "set_focusable",
                              "set_fullscreen",
                              "set_fullscreen_on_monitor",
                              "set_icon",
                              "set_ignore_cursor_events",
                              "set_max_size",
                              "set_maximizable",
                              "set_min_size",
                              "set_minimizable",
                              "set_overlay_icon",
                              "set_position",
                              "set_progress_bar",
                              "set_resizable",
                              "set_shadow",
                              "set_simple_fullscreen",
                              "set_size",
                              "set_size_constraints",
                              "set_skip_taskbar",
                              "set_theme",
                              "set_title",
                              "set_title_bar_style",
                              "set_visible_on_all_workspaces",
                              "show",
                              "start_dragging",
                              "start_resize_dragging",
                              "theme",
                              "title",
                              "toggle_maximize",
                              "unmaximize",
                              "unminimize"},
                             {"allow-get-all-windows",    "allow-scale-factor",
                              "allow-inner-position",     "allow-outer-position",
                              "allow-inner-size",         "allow-outer-size",
                              "allow-is-fullscreen",      "allow-is-minimized",
                              "allow-is-maximized",       "allow-is-focused",
                              "allow-is-decorated",       "allow-is-resizable",
                              "allow-is-maximizable",     "allow-is-minimizable",
                              "allow-is-closable",        "allow-is-visible",
                              "allow-is-enabled",         "allow-title",
                              "allow-current-monitor",    "allow-primary-monitor",
                              "allow-monitor-from-point", "allow-available-monitors",
                              "allow-cursor-position",    "allow-theme",
                              "allow-is-always-on-top",   "allow-activity-name",
                              "allow-scene-identifier",   "allow-internal-toggle-maximize"});
}

// Built by hand rather than through make_group_manifest because it has no commands. Its members
// are qualified, since a bare name would be looked up in "core" itself. Their order sets the order
// in which the groups are expanded. A new group needs a line here to be granted by "core:default",
// as well as an entry in build_permission_catalogue.
GroupManifest core_manifest() {
  GroupManifest manifest;
  manifest.default_set =
      default_bundle({"core:path:default", "core:event:default", "core:window:default",
                      "core:webview:default", "core:app:default", "core:image:default",
                      "core:resources:default", "core:menu:default", "core:tray:default"});
  return manifest;
}

}  // namespace

// The identifier must be the bare part, such as "allow-join", without a manifest key. The pointer
// leads into this manifest and must not outlive it.
const CommandPermission* GroupManifest::find_permission(std::string_view identifier) const {
  auto it = permissions.find(identifier);
  return it == permissions.end() ? nullptr : &it->second;
}

// The default set is kept apart from the named ones and is tried first, so it hides a named set
// with the same identifier. If there is no default set, the identifier is still looked up among
// the named sets. The manifests built here fill in only the default set.
const PermissionBundle* GroupManifest::find_set(std::string_view identifier) const {
  if (identifier == kDefaultSetIdentifier && default_set) return &*default_set;
  auto it = named_sets.find(identifier);
  return it == named_sets.end() ? nullptr : &it->second;
}

// The default lists above spell these identifiers out by hand, so a change to the prefix or the
// hyphen rule must be made in those lists too.
std::string allow_permission_identifier(std::string_view command) {
  return permission_identifier("allow-", command);
}

// No default set here lists a "deny-" identifier, so the application capability produces an empty
// denied table. A denial takes effect in the tables only when a capability or a set names it.
std::string deny_permission_identifier(std::string_view command) {
  return permission_identifier("deny-", command);
}

// Gives each command two permissions, so one command in the list yields two map entries: "emit_to"
// becomes "allow-emit-to" and "deny-emit-to". An empty command list gives a manifest with no
// permissions but still with a default set. The views need to last only for the call, because the
// names are copied into strings.
GroupManifest make_group_manifest(const std::vector<std::string_view>& commands,
                                  const std::vector<std::string_view>& default_members) {
  GroupManifest manifest;
  for (std::string_view command : commands) {
    CommandPermission allow;
    allow.identifier = allow_permission_identifier(command);
    allow.commands_allowed.emplace_back(command);
    // The map key needs its own copy, because the identifier inside the permission moves into the
    // map along with the rest of the value.
    std::string allow_id = allow.identifier;
    // emplace keeps the first entry for a key, so repeating a command in the list has no further
    // effect. Two names that differ only in "_" and "-" would share an identifier, and the second
    // would be dropped.
    manifest.permissions.emplace(std::move(allow_id), std::move(allow));

    // The command goes into the denied list alone. The expansion reads both lists of a permission,
    // and this is what sends the command to the denied table only.
    CommandPermission deny;
    deny.identifier = deny_permission_identifier(command);
    deny.commands_denied.emplace_back(command);
    std::string deny_id = deny.identifier;
    manifest.permissions.emplace(std::move(deny_id), std::move(deny));
  }
  manifest.default_set = default_bundle(default_members);
  return manifest;
}

// Each key must match the text before the last colon in a reference: "core:path:default" looks for
// "core:path". The nine group keys are the ones the "core" default set refers to, and a missing
// one would make the expansion of "core:default" fail. The order of these calls does not affect
// the expansion, which finds manifests by key.
PermissionCatalogue build_permission_catalogue() {
  PermissionCatalogue catalogue;
  catalogue.emplace("core", core_manifest());
  catalogue.emplace("core:app", app_manifest());
  catalogue.emplace("core:event", event_manifest());
  catalogue.emplace("core:image", image_manifest());
  catalogue.emplace("core:menu", menu_manifest());
  catalogue.emplace("core:path", path_manifest());
  catalogue.emplace("core:resources", resources_manifest());
  catalogue.emplace("core:tray", tray_manifest());
  catalogue.emplace("core:webview", webview_manifest());
  catalogue.emplace("core:window", window_manifest());
  return catalogue;
}

// The key is the full one, such as "core:window", not the shortened "window" that appears in
// command table keys. The result is null for an unknown key, and otherwise points into the
// catalogue passed in.
const GroupManifest* find_manifest(const PermissionCatalogue& catalogue, std::string_view key) {
  auto it = catalogue.find(key);
  return it == catalogue.end() ? nullptr : &it->second;
}

}  // namespace quenora::acl
