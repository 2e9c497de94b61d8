#include "commands/resources_commands.hpp"

namespace quenora::commands {

namespace {

using bridge::Call;
using bridge::Reply;

Reply close(ResourcesCommands& group, const Call& call, ResourceId rid) {
  auto& tables = group.tables();
  // A table that does not exist holds nothing: that attempt fails like a miss.
  if (auto table = tables.find_webview_table(call.caller()); table && table->close(rid)) {
    return Reply::null();
  }
  // Without a window label the search goes straight on to the application's table, whose miss
  // supplies the error.
  if (auto label = group.webviews().window_label(call.caller())) {
    if (auto table = tables.find_window_table(*label); table && table->close(rid)) {
      return Reply::null();
    }
  }
  auto closed = tables.app_table().close(rid);
  if (!closed) return Unexpected(std::move(closed).error());
  return Reply::null();
}

}  // namespace

ResourcesCommands::ResourcesCommands(bridge::CommandRuntime runtime, ResourceTables& tables,
                                     const shell::WebViewDirectory& webviews)
    : TableGroup(runtime), tables_(tables), webviews_(webviews) {}

const bridge::CommandTable<ResourcesCommands>& ResourcesCommands::commands() {
  static const bridge::CommandTable<ResourcesCommands> table{
      bridge::command("close", bridge::RunsOn::Caller, &close, bridge::Required<ResourceId>{"rid"})
          .about("Releases a resource (image, menu or item) of the calling page, its window or the "
                 "application.",
                 "null", {std::string(kInvalidResourceId)})
          .example(R"({"rid":"$image"})", "null"),
  };
  return table;
}

void ResourcesCommands::webview_closed(const shell::WebViewRef& webview) {
  tables_.drop_webview(webview);
}

}  // namespace quenora::commands
