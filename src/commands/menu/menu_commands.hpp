// The "menu" command group: the page builds menus and items (`new`,
// `create_default`), arranges and edits them, pops them up as context menus
// and shows them as the application's or a window's menu bar. The menus
// themselves live in the `MenuModel`; this group turns the page's calls into
// model operations and keeps the native menus the host draws in step with it.
//
// Threads: `popup`, `set_as_app_menu` and `set_as_window_menu` run on the task
// pool (`popup` and `set_as_window_menu` then on the main thread, with the
// window their "window" key names), every other command on the thread that
// delivered the call. The model
// is safe from any thread; every native menu is made, redrawn, shown and
// dropped on the main thread (through `Shell::run_on_main`).
//
// What the user does: an activation reported by a native menu goes to the
// model (a check item flips, the item's handler channel gets the menu id) and
// then, for a predefined item, its action runs on the window the menu belongs
// to: editing commands in the window's web view, minimise, maximise, full
// screen, hide, close (through the close handshake, so a page may hold the
// window open), quit (exit code 0) and the about box.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "bridge/channel.hpp"
#include "bridge/command_table.hpp"
#include "commands/menu/menu_model.hpp"
#include "commands/menu/menu_payload.hpp"
#include "commands/resource_table.hpp"
#include "host/menu_spec.hpp"
#include "shell/shell.hpp"
#include "support/expected.hpp"

namespace quenora::commands {

// The model's accelerator check: the accelerator parser's verdict.
Expected<void, std::string> check_accelerator(std::string_view text);

class MenuCommands final : public bridge::TableGroup<MenuCommands> {
 public:
  // `runtime.shell` and `runtime.pool` must be set; everything must outlive
  // the group. `about` is what the default menu's about item shows.
  MenuCommands(bridge::CommandRuntime runtime, ResourceTables& tables, bridge::DataQueue& queue,
               host::AboutDialog about);
  ~MenuCommands() override;

  // The name pages use after "plugin:"; the group list (app/groups.cpp) and
  // everything made from it take it from here.
  static constexpr std::string_view kName = "menu";
  std::string_view name() const override { return kName; }
  static const bridge::CommandTable<MenuCommands>& commands();
  void window_closed(const std::string& window_label) override;

  MenuModel& model() { return *model_; }
  ResourceTables& tables() { return tables_; }
  shell::Shell& shell() { return *runtime().shell; }
  const host::AboutDialog& about() const { return about_; }

  // Main thread: pops `menu` up over `window`.
  Expected<void, std::string> popup(shell::ShellWindow& window, const MenuSnapshot& menu,
                                    std::optional<host::PhysicalPosition> at);

 private:
  class NativeMenus;
  // Main thread: redraws every menu bar that shows what `place` holds.
  void redraw(const MenuPlace& place);

  ResourceTables& tables_;
  host::AboutDialog about_;
  std::unique_ptr<NativeMenus> natives_;  // main thread only
  std::unique_ptr<MenuModel> model_;
};

}  // namespace quenora::commands
