/*
 * Makes the command groups from the GroupContext that is handed to each factory. A factory passes
 * on only the services its group needs, and the groups given `c.resources` work on the same
 * resource tables. builtin_groups() fixes the order of eight factories; make_channel_group() stays
 * outside that list so that its group can be added last. The table of commands without a handler
 * is plain data, kept beside the factories it has to agree with.
 */
#include "app/groups.hpp"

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

// The path environment is made once, together with the group, from the host's system facts and the
// configured identifier.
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
  // PackageInfo holds no identifier, so this one comes from the configuration.
  env.identifier = c.context.config.identifier;
  // Inside the lambda `c` is the Context, not the GroupContext. Both captures are references to
  // the objects behind the GroupContext, so the lambda may outlive the GroupContext itself but not
  // the Context or the resource tables.
  env.add_default_icon = [&c = c.context, &resources = c.resources](
                             const shell::WebViewRef& webview) -> std::optional<std::uint32_t> {
    if (!c.default_window_icon) return std::nullopt;
    // A fresh copy of the pixels for every call.
    auto image = std::make_shared<commands::Image>(*c.default_window_icon);
    return resources.webview_table(webview)->add(std::move(image));
  };
  env.request_exit = [&shell = c.shell](int code) { return shell.request_exit(code); };
  // This is a copy of the function, so it does not depend on the GroupContext staying alive.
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

}  // namespace

const std::vector<GroupFactory>& builtin_groups() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // returned reference.
  static const std::vector<GroupFactory> groups{
      &make_path_group, &make_event_group,     &make_window_group, &make_webview_group,
      &make_app_group,  &make_resources_group, &make_image_group,  &make_menu_group,
  };
  return groups;
}

const std::map<std::string_view, std::vector<std::string_view>>& catalogued_without_handler() {
  // The page reference looks up each registered group here and reports the listed commands as not
  // found. "tray" is not registered there, so its commands are taken from the catalogue instead.
  static const std::map<std::string_view, std::vector<std::string_view>> commands{
      // Listener hooks of other systems' application objects.
      {"app", {"register_listener", "remove_listener"}},
      // This program has no tray.
      {"tray", {}},
      // Commands of other systems' windows, and the developer tools, which a
      // page of this program cannot open.
      {"window", {"activity_name", "scene_identifier", "set_badge_label"}},
      {"webview", {"internal_toggle_devtools"}},
  };
  return commands;
}

std::unique_ptr<bridge::CommandGroup> make_channel_group(GroupContext& c) {
  // The menu group is given this same queue, so both groups must be made from one GroupContext.
  return std::make_unique<bridge::ChannelGroup>(c.runtime, c.queue, &c.shell);
}

}  // namespace quenora::app
