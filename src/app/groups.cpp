/*
 * Holds the static list of command groups and derives the permission catalogue and the names of
 * the byte-result commands from it. Each entry pairs a factory, which needs the live GroupContext,
 * with a row function that needs no group object, so the catalogue can be built without a shell.
 * Data flows one way: rows and commands without a handler become a manifest's commands, grants
 * become its default set, and the "core" manifest then refers to those sets. A group without rows
 * still reaches the catalogue through its other lists.
 */
#include "app/groups.hpp"

#include <algorithm>

#include "acl/capability.hpp"
#include "bridge/event_group.hpp"
#include "commands/app_commands.hpp"
#include "commands/image_commands.hpp"
#include "commands/image_value.hpp"
#include "commands/menu/menu_commands.hpp"
#include "commands/path_commands.hpp"
#include "commands/resources_commands.hpp"
#include "commands/webview_commands.hpp"
#include "commands/window_commands.hpp"

namespace quenora::app {

namespace {

// The identifier is passed along because the application folders end with it.
std::unique_ptr<bridge::CommandGroup> make_path_group(GroupContext& c) {
  return std::make_unique<commands::PathCommands>(
      c.runtime,
      commands::PathEnvironment::of_system(c.host.system(), c.context.config.identifier));
}

std::unique_ptr<bridge::CommandGroup> make_event_group(GroupContext& c) {
  return std::make_unique<bridge::EventGroup>(c.runtime, c.events);
}

std::unique_ptr<bridge::CommandGroup> make_window_group(GroupContext& c) {
  return std::make_unique<commands::WindowCommands>(c.runtime, c.shell, c.resources);
}

std::unique_ptr<bridge::CommandGroup> make_webview_group(GroupContext& c) {
  return std::make_unique<commands::WebViewCommands>(c.runtime, c.shell);
}

std::unique_ptr<bridge::CommandGroup> make_app_group(GroupContext& c) {
  commands::AppEnvironment env;
  env.name = c.context.package.name;
  env.version = c.context.package.version.to_string();
  env.identifier = c.context.config.identifier;
  // The captures bind to the context and the resource tables themselves, not to the GroupContext
  // `c`, so the callback does not depend on that struct staying alive. The context and the tables
  // must outlive the group. Inside the lambda `c` means the Context.
  env.add_default_icon = [&c = c.context, &resources = c.resources](
                             const shell::WebViewRef& webview) -> std::optional<std::uint32_t> {
    // Without a default icon there is no resource to make, and the caller gets nullopt instead of
    // an id.
    if (!c.default_window_icon) return std::nullopt;
    // A fresh copy of the pixels for every call.
    auto image = std::make_shared<commands::Image>(*c.default_window_icon);
    return resources.webview_table(webview)->add(std::move(image));
  };
  // As above, this holds the shell by reference, so the shell must outlive the group.
  env.request_exit = [&shell = c.shell](int code) { return shell.request_exit(code); };
  env.exit_now = c.exit_now;
  env.set_app_theme = [&shell = c.shell](std::optional<host::Theme> theme) {
    shell.set_app_theme(theme);
  };
  return std::make_unique<commands::AppCommands>(c.runtime, std::move(env));
}

std::unique_ptr<bridge::CommandGroup> make_resources_group(GroupContext& c) {
  return std::make_unique<commands::ResourcesCommands>(c.runtime, c.resources, c.shell);
}

std::unique_ptr<bridge::CommandGroup> make_image_group(GroupContext& c) {
  return std::make_unique<commands::ImageCommands>(c.runtime, c.resources);
}

std::unique_ptr<bridge::CommandGroup> make_menu_group(GroupContext& c) {
  const auto& config = c.context.config;
  auto about =
      commands::application_about(c.context.package.name, c.context.package.version.to_string(),
                                  config.bundle.copyright, config.bundle.publisher);
  return std::make_unique<commands::MenuCommands>(c.runtime, c.resources, c.queue,
                                                  std::move(about));
}

std::unique_ptr<bridge::CommandGroup> make_channel_group(GroupContext& c) {
  return std::make_unique<bridge::ChannelGroup>(c.runtime, c.queue, &c.shell);
}

// One instance per group type gives a plain function whose address fits GroupEntry::rows. It
// relies on a static `commands()`, so no group has to exist. Each call builds a new vector.
template <class Group>
std::vector<bridge::CommandInfo> rows_of() {
  return bridge::describe(Group::commands());
}

// A group the catalogue lists and the shell does not have.
constexpr std::string_view kTrayGroup = "tray";

// The "core" default set: the group default sets the capability reaches, in
// the order its expansion visits them. A grant too.
constexpr std::string_view kCoreDefaultOrder[] = {
    commands::PathCommands::kName,
    bridge::EventGroup::kName,
    commands::WindowCommands::kName,
    commands::WebViewCommands::kName,
    commands::AppCommands::kName,
    commands::ImageCommands::kName,
    commands::ResourcesCommands::kName,
    commands::MenuCommands::kName,
    kTrayGroup,
};

}  // namespace

// The list is built on the first call and lives until the program ends, so references to it and
// pointers to its entries stay valid. Entries are filled by position, in the order of GroupEntry's
// fields: name, factory, rows, commands without a handler, catalogued, grants. Those last lists
// are independent: the window group's "activity_name" is in both, while "set_badge_label" is
// catalogued without a handler but not part of the default set.
const std::vector<GroupEntry>& command_groups() {
  static const std::vector<GroupEntry> groups{
      {commands::PathCommands::kName,
       &make_path_group,
       &rows_of<commands::PathCommands>,
       {},
       true,
       {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
        "is_absolute"}},
      {bridge::EventGroup::kName,
       &make_event_group,
       &rows_of<bridge::EventGroup>,
       {},
       true,
       {"listen", "unlisten", "emit", "emit_to"}},
      {commands::WindowCommands::kName,
       &make_window_group,
       &rows_of<commands::WindowCommands>,
       // Commands of other systems' windows.
       {"activity_name", "scene_identifier", "set_badge_label"},
       true,
       // The queries, and the toggle a double click on a drag region sends.
       {"get_all_windows",    "scale_factor",
        "inner_position",     "outer_position",
        "inner_size",         "outer_size",
        "is_fullscreen",      "is_minimized",
        "is_maximized",       "is_focused",
        "is_decorated",       "is_resizable",
        "is_maximizable",     "is_minimizable",
        "is_closable",        "is_visible",
        "is_enabled",         "title",
        "current_monitor",    "primary_monitor",
        "monitor_from_point", "available_monitors",
        "cursor_position",    "theme",
        "is_always_on_top",   "activity_name",
        "scene_identifier",   "internal_toggle_maximize"}},
      {commands::WebViewCommands::kName,
       &make_webview_group,
       &rows_of<commands::WebViewCommands>,
       // The developer tools, which a page of this program cannot open.
       {"internal_toggle_devtools"},
       true,
       {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
      {commands::AppCommands::kName,
       &make_app_group,
       &rows_of<commands::AppCommands>,
       // Listener hooks of other systems' application objects.
       {"register_listener", "remove_listener"},
       true,
       {"version", "name", "kavra_version", "identifier", "bundle_type", "register_listener",
        "remove_listener", "supports_multiple_windows"}},
      {commands::ResourcesCommands::kName,
       &make_resources_group,
       &rows_of<commands::ResourcesCommands>,
       {},
       true,
       {"close"}},
      {commands::ImageCommands::kName,
       &make_image_group,
       &rows_of<commands::ImageCommands>,
       {},
       true,
       {"new", "from_bytes", "from_path", "rgba", "size"}},
      {commands::MenuCommands::kName,
       &make_menu_group,
       &rows_of<commands::MenuCommands>,
       {},
       true,
       {"new",
        "append",
        "prepend",
        "insert",
        "remove",
        "remove_at",
        "items",
        "get",
        "popup",
        "create_default",
        "set_as_app_menu",
        "set_as_window_menu",
        "text",
        "set_text",
        "is_enabled",
        "set_enabled",
        "set_accelerator",
        "set_as_windows_menu_for_nsapp",
        "set_as_help_menu_for_nsapp",
        "is_checked",
        "set_checked",
        "set_icon"}},
      {bridge::kChannelGroup, &make_channel_group, &rows_of<bridge::ChannelGroup>, {}, false, {}},
      // This program has no tray.
      {kTrayGroup,
       nullptr,
       nullptr,
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
        "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
        "set_title", "set_tooltip", "set_visible"},
       true,
       {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
        "set_visible", "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template",
        "set_show_menu_on_left_click"}},
  };
  return groups;
}

// A linear search by exact name. The result points into the static list and must not be freed; an
// unknown name gives nullptr.
const GroupEntry* find_group_entry(std::string_view name) {
  for (const auto& group : command_groups()) {
    if (group.name == name) return &group;
  }
  return nullptr;
}

// Makes one manifest per catalogued group, then the "core" manifest. A new group needs its place
// in kCoreDefaultOrder as well as its entry in the list: without it the group gets its own
// manifest, but its grants stay outside the "core" default set.
acl::PermissionCatalogue application_catalogue() {
  acl::PermissionCatalogue catalogue;
  for (const auto& group : command_groups()) {
    if (!group.catalogued) continue;
    // A copy, because the rows are added to it and it is then sorted, while the entry in the
    // static list has to stay as it is.
    std::vector<std::string_view> commands(group.without_handler);
    // The tray entry has no row function, so its commands come from `without_handler` alone.
    if (group.rows != nullptr) {
      for (const auto& row : group.rows()) commands.push_back(row.name);
    }
    // Command lists in byte order.
    std::sort(commands.begin(), commands.end());
    std::vector<std::string> members;
    // Unlike the commands, the grants are not sorted: the default set keeps the order in which the
    // entry lists them. The names become allow-permission identifiers, so a grant has to be
    // spelled exactly like the command it means.
    for (auto command : group.grants) members.push_back(acl::allow_permission_identifier(command));
    catalogue.emplace(acl::group_manifest_key(group.name),
                      acl::make_group_manifest(commands, members));
  }
  // These members name whole sets, not single permissions: a group's manifest key, a colon and the
  // default set's identifier. Their order comes from kCoreDefaultOrder and differs from the group
  // list, which has resources before image where this one has image first.
  std::vector<std::string> core;
  for (auto name : kCoreDefaultOrder) {
    core.push_back(acl::group_manifest_key(name) + ":" + std::string(acl::kDefaultSetIdentifier));
  }
  // The command list is empty because "core" has no commands of its own and only gathers the sets
  // of the groups.
  catalogue.emplace(std::string(acl::kCoreManifestKey), acl::make_group_manifest({}, core));
  return catalogue;
}

std::vector<std::string> byte_result_commands() {
  std::vector<std::string> names;
  for (const auto& group : command_groups()) {
    if (group.rows == nullptr) continue;
    for (const auto& row : group.rows()) {
      // The choice rests on the documented result type, compared as a whole: a row documented as
      // `ArrayBuffer | null` would not be listed. Changing that text in a row's documentation
      // therefore changes what this function returns.
      if (row.doc.result != "ArrayBuffer") continue;
      names.push_back(acl::command_table_key(acl::group_manifest_key(group.name), row.name));
    }
  }
  return names;
}

}  // namespace quenora::app
