// The "window" command group: what the page may ask of and do to native
// top-level windows (geometry, state flags, monitors, the cursor, the
// taskbar button, appearance) and the creation of further windows.
//
// Every row that names a window runs on the main thread with the window
// resolved by the dispatcher; queries answer what the native window reports
// at that moment.
#pragma once

#include <string>
#include <string_view>

#include "bridge/command_table.hpp"

namespace quenora::shell {
class Shell;
struct WindowConfig;
}  // namespace quenora::shell

namespace quenora::commands {

class ResourceTables;

class WindowCommands final : public bridge::TableGroup<WindowCommands> {
 public:
  WindowCommands(bridge::CommandRuntime runtime, shell::Shell& shell, ResourceTables& resources);

  // The name pages use after "plugin:"; the group list (app/groups.cpp) and
  // everything made from it take it from here.
  static constexpr std::string_view kName = "window";
  std::string_view name() const override { return kName; }
  // The drag-region behaviour of custom title bars.
  std::string page_script() const override;
  static const bridge::CommandTable<WindowCommands>& commands();

  shell::Shell& shell() const { return shell_; }
  ResourceTables& resources() const { return resources_; }

 private:
  shell::Shell& shell_;
  ResourceTables& resources_;
};

// Makes a window, with its web view, from a window record; called from a
// worker, it waits for the main thread to make it.
bridge::Reply create_window(shell::Shell& shell, const shell::WindowConfig& record);

}  // namespace quenora::commands
