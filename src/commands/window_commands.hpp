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

namespace quenora::app {
struct WindowConfig;
}  // namespace quenora::app

namespace quenora::host {
class Shell;
}  // namespace quenora::host

namespace quenora::commands {

class ResourceTables;

class WindowCommands final : public bridge::TableGroup<WindowCommands> {
 public:
  WindowCommands(bridge::CommandRuntime runtime, host::Shell& shell, ResourceTables& resources);

  std::string_view name() const override { return "window"; }
  // The drag-region behaviour of custom title bars.
  std::string page_script() const override;
  static const bridge::CommandTable<WindowCommands>& commands();

  host::Shell& shell() const { return shell_; }
  ResourceTables& resources() const { return resources_; }

 private:
  host::Shell& shell_;
  ResourceTables& resources_;
};

// Makes a window, with its web view, from a window record; called from a
// worker, it waits for the main thread to make it.
bridge::Reply create_window(host::Shell& shell, const app::WindowConfig& record);

}  // namespace quenora::commands
