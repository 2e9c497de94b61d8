// The "webview" command group: what the page may ask of and do to the web
// views inside the windows (bounds, visibility, focus, zoom, background,
// printing, browsing data) and the creation of further windows with one.
#pragma once

#include <string_view>

#include "bridge/command_table.hpp"

namespace quenora::shell {
class Shell;
}  // namespace quenora::shell

namespace quenora::commands {

// What `create_webview` answers: a second web view in one window is not
// part of this build.
inline constexpr std::string_view kMultiWebViewDisabled =
    "adding a web view to an existing window is not enabled in this build (it needs the "
    "`unstable` build option)";

// What `reparent` answers: every web view here is the one web view of its
// window.
inline constexpr std::string_view kCannotReparent = "cannot reparent when using a WebviewWindow";

class WebViewCommands final : public bridge::TableGroup<WebViewCommands> {
 public:
  WebViewCommands(bridge::CommandRuntime runtime, shell::Shell& shell);

  // The name pages use after "plugin:"; the group list (app/groups.cpp) and
  // everything made from it take it from here.
  static constexpr std::string_view kName = "webview";
  std::string_view name() const override { return kName; }
  static const bridge::CommandTable<WebViewCommands>& commands();

  shell::Shell& shell() const { return shell_; }

 private:
  shell::Shell& shell_;
};

}  // namespace quenora::commands
