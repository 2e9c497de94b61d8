// The "app" command group: what the page may ask about the application as a
// whole (name, versions, identifier, packaging) and the application-wide
// actions (theme, exit, default icon).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/command_table.hpp"
#include "host/host_types.hpp"

namespace quenora::commands {

// The shell's own version, reported by `kavra_version`.
inline constexpr std::string_view kShellVersion = "2.12.1";

// The bundle type for a 27-byte marker "__KAVRA_BUNDLE_TYPE_VAR_<code>", or
// nullopt for a marker of another length or an unknown code.
std::optional<std::string> bundle_type_from_marker(std::string_view marker);
// The marker this program carries, read from its data at run time.
std::string bundle_type_marker();

// What the group needs from the rest of the shell.
struct AppEnvironment {
  std::string name;        // product name
  std::string version;     // package version, canonical text
  std::string identifier;  // application identifier
  // Adds a copy of the default window icon to the web view's resource table;
  // nullopt when the application has no default icon.
  std::function<std::optional<std::uint32_t>(const shell::WebViewRef&)> add_default_icon;
  // Asks the event loop to end with `code`; false when it cannot be reached.
  std::function<bool(int code)> request_exit;
  // Runs the shutdown work and ends the process at once (exit fallback).
  std::function<void(int code)> exit_now;
  // Stores the application theme (nullopt: follow the system) and re-applies it.
  std::function<void(std::optional<host::Theme>)> set_app_theme;
};

class AppCommands final : public bridge::TableGroup<AppCommands> {
 public:
  AppCommands(bridge::CommandRuntime runtime, AppEnvironment environment);

  // The name pages use after "plugin:"; the group list (app/groups.cpp) and
  // everything made from it take it from here.
  static constexpr std::string_view kName = "app";
  std::string_view name() const override { return kName; }
  static const bridge::CommandTable<AppCommands>& commands();

  const AppEnvironment& environment() const { return env_; }

 private:
  AppEnvironment env_;
};

}  // namespace quenora::commands
