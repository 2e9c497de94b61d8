// The "resources" command group: `close` (rid) releases a resource of any
// kind. It looks in the calling web view's table, then in the table of the
// window hosting it, then in the application's table, taking one table's
// lock at a time; the first that holds the id closes it and the answer is
// null. When none does, the error of the last attempt ("The resource id {} is
// invalid.") is the answer.
#pragma once

#include <string_view>

#include "bridge/command_table.hpp"
#include "commands/resource_table.hpp"
#include "shell/webview_directory.hpp"

namespace quenora::commands {

class ResourcesCommands final : public bridge::TableGroup<ResourcesCommands> {
 public:
  // Both must outlive the group; `webviews` names the window of a web view.
  ResourcesCommands(bridge::CommandRuntime runtime, ResourceTables& tables,
                    const shell::WebViewDirectory& webviews);

  // The name pages use after "plugin:"; the group list (app/groups.cpp) and
  // everything made from it take it from here.
  static constexpr std::string_view kName = "resources";
  std::string_view name() const override { return kName; }
  static const bridge::CommandTable<ResourcesCommands>& commands();
  // Drops the web view's resource table.
  void webview_closed(const shell::WebViewRef& webview) override;

  ResourceTables& tables() { return tables_; }
  const shell::WebViewDirectory& webviews() const { return webviews_; }

 private:
  ResourceTables& tables_;
  const shell::WebViewDirectory& webviews_;
};

}  // namespace quenora::commands
