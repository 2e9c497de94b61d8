#include "commands/resources_commands.hpp"

#include "bridge/command_args.hpp"

namespace quenora::commands {

ResourcesCommands::ResourcesCommands(ResourceTables& tables,
                                     const bridge::WebViewDirectory& webviews)
    : tables_(tables), webviews_(webviews) {}

bool ResourcesCommands::handle(bridge::Invoke& invoke) {
  if (invoke.command != "close") return false;
  auto args = bridge::decode_args(invoke.command, invoke.body, bridge::Required<ResourceId>{"rid"});
  if (!args) {
    invoke.resolver.reject(args.error());
    return true;
  }
  const ResourceId rid = std::get<0>(*args);

  // A table that does not exist holds nothing: that attempt fails like a miss.
  if (auto table = tables_.find_webview_table(invoke.webview); table && table->close(rid)) {
    invoke.resolver.resolve(nullptr);
    return true;
  }
  if (auto label = webviews_.window_label(invoke.webview)) {
    if (auto table = tables_.find_window_table(*label); table && table->close(rid)) {
      invoke.resolver.resolve(nullptr);
      return true;
    }
  }
  auto closed = tables_.app_table().close(rid);
  if (!closed) {
    invoke.resolver.reject(closed.error());
  } else {
    invoke.resolver.resolve(nullptr);
  }
  return true;
}

void ResourcesCommands::webview_closed(const bridge::WebViewRef& webview) {
  tables_.drop_webview(webview);
}

}  // namespace quenora::commands
