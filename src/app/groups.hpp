// The command groups: the one list of them, how each is made (every factory
// takes the one shared context of start-up), and the permission catalogue
// made from their rows and grants. Adding a group is its own files plus its
// entry in the list (and, when it is granted anything, its grants and its
// place in the "core" default set).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "acl/permission_catalogue.hpp"
#include "app/context.hpp"
#include "bridge/channel.hpp"
#include "bridge/command_table.hpp"
#include "bridge/event_bus.hpp"
#include "commands/resource_table.hpp"
#include "host/host.hpp"
#include "shell/shell.hpp"

namespace quenora::app {

// What the groups are made from.
struct GroupContext {
  host::Host& host;
  shell::Shell& shell;
  const Context& context;
  bridge::CommandRuntime runtime;
  bridge::EventBus& events;
  bridge::DataQueue& queue;
  commands::ResourceTables& resources;
  // Ends the process at once (the exit command's fallback).
  std::function<void(int code)> exit_now;
};

using GroupFactory = std::function<std::unique_ptr<bridge::CommandGroup>(GroupContext&)>;

// One command group, listed once: everything that names a group (the
// router's registration, the page API, the permission catalogue and its
// default sets) takes it from here.
struct GroupEntry {
  std::string_view name;  // the group's own kName
  // Makes the group; none for a group the catalogue lists but the shell does
  // not have: every call that passes the access check is answered "plugin {}
  // not found".
  GroupFactory make;
  // The rows of its table (names, parameters, documentation); none without
  // a group.
  std::vector<bridge::CommandInfo> (*rows)() = nullptr;
  // Commands catalogued on purpose without a row: a page's call passes the
  // access check and routing answers "Command {} not found" (all of them for
  // a group the shell does not have).
  std::vector<std::string_view> without_handler;
  // Whether the permission catalogue lists the group (not the channel group,
  // whose fetch every page may call).
  bool catalogued = true;
  // The grants, written by hand because they are the security decision: the
  // commands of the group's default set, which the compiled-in capability
  // grants to the main window, in the order the set lists them.
  std::vector<std::string_view> grants;
};

// Every group: the ones the shell registers, in registration order (their
// page scripts are installed in the same order) with the channel group last,
// then the ones it only catalogues.
const std::vector<GroupEntry>& command_groups();
const GroupEntry* find_group_entry(std::string_view name);

// The permission catalogue: for every catalogued group, its rows and its
// commands without a handler (each with its allow- and deny-permission) and
// its default set from its grants; and the "core" manifest, whose default set
// gathers the group default sets in the order the capability's expansion
// visits them.
acl::PermissionCatalogue application_catalogue();

// The full names ("plugin:image|rgba") of the commands whose result is raw
// bytes (documented as an ArrayBuffer), for the invoke transport's script.
std::vector<std::string> byte_result_commands();

}  // namespace quenora::app
