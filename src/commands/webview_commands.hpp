// The "webview" command group: what the page may ask of and do to the web
// views inside the windows (bounds, visibility, focus, zoom, background,
// printing, browsing data) and the creation of further windows with one.
#pragma once

#include <string_view>

#include "bridge/command_table.hpp"

namespace quenora::host {
class Shell;
}  // namespace quenora::host

namespace quenora::commands {

// What `create_webview` answers: a second web view in one window is not
// part of this build.
inline constexpr std::string_view kMultiWebViewDisabled =
    "adding a web view to an existing window is not enabled in this build (it needs the "
    "`unstable` build option)";

class WebViewCommands final : public bridge::TableGroup<WebViewCommands> {
 public:
  WebViewCommands(bridge::CommandRuntime runtime, host::Shell& shell);

  std::string_view name() const override { return "webview"; }
  static const bridge::CommandTable<WebViewCommands>& commands();

  host::Shell& shell() const { return shell_; }

 private:
  host::Shell& shell_;
};

}  // namespace quenora::commands
