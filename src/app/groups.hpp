// The built-in command groups and how each is made. Every factory takes the
// one shared context of start-up; adding a group is its own files plus one
// line in the registration list.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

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

// The built-in groups in registration order (their page scripts are
// installed in the same order), without the channel group, which always
// comes last.
const std::vector<GroupFactory>& builtin_groups();
std::unique_ptr<bridge::CommandGroup> make_channel_group(GroupContext& context);

// The one list of catalogued commands that no group handles, on purpose: a
// page's call passes the access check and routing answers "Command {} not
// found". A catalogued group missing from the registered groups is answered
// "plugin {} not found"; those are listed with an empty command list.
// Everything else the catalogue lists is a row of its group's table (a unit
// test holds the two to each other).
const std::map<std::string_view, std::vector<std::string_view>>& catalogued_without_handler();

}  // namespace quenora::app
