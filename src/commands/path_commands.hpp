// The "path" command group: Windows path arithmetic for the page, and the
// locations of the user's and the application's well-known folders.
//
//   resolve_directory {directory: 1..23, path?}   the folder, with `path` appended
//   resolve {paths}                                an absolute normalized path
//   normalize {path}   join {paths}   dirname {path}   extname {path}
//   basename {path, ext?}   is_absolute {path}
//
// The commands only compute text: apart from the four system facts of
// PathEnvironment they touch nothing, and they answer on the delivering thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/command_table.hpp"
#include "host/host.hpp"
#include "support/expected.hpp"
#include "support/json_decode.hpp"

namespace quenora::commands {

// The `directory` codes of resolve_directory.
enum class BaseDirectory : std::uint16_t {
  Audio = 1,
  Cache,
  Config,
  Data,
  LocalData,
  Document,
  Download,
  Picture,
  Public,
  Video,
  Resource,
  Temp,
  AppConfig,
  AppData,
  AppLocalData,
  AppCache,
  AppLog,
  Desktop,
  Executable,
  Font,
  Home,
  Runtime,
  Template,
};

// "$AUDIO", "$CACHE", ...: how configuration text names the folder.
std::string_view variable_name(BaseDirectory directory);

// The system facts the group reads. Any member left empty reads as failed.
struct PathEnvironment {
  std::function<std::optional<std::string>(host::KnownFolder)> known_folder;
  // With the trailing separator the system gives.
  std::function<std::string()> temp_directory;
  std::function<Expected<std::string, std::string>()> program_path;
  // The error is the system's text, shown after "failed to read current dir: ".
  std::function<Expected<std::string, std::string>()> current_directory;
  // Appended to the application folders ("py.brevalon.escritorio").
  std::string identifier;

  // Reads everything from `system`, which must outlive the environment.
  static PathEnvironment of_system(host::SystemFacts& system, std::string identifier);
};

class PathCommands final : public bridge::TableGroup<PathCommands> {
 public:
  PathCommands(bridge::CommandRuntime runtime, PathEnvironment environment);

  // The name pages use after "plugin:"; the group list (app/groups.cpp) and
  // everything made from it take it from here.
  static constexpr std::string_view kName = "path";
  std::string_view name() const override { return kName; }
  // Publishes sep "\" and delimiter ";" as window.__KAVRA_INTERNALS__.plugins.path.
  std::string page_script() const override;
  static const bridge::CommandTable<PathCommands>& commands();
  const PathEnvironment& environment() const { return environment_; }

 private:
  PathEnvironment environment_;
};

}  // namespace quenora::commands

namespace quenora::json_decode {

// A u16 first ("invalid type: ..., expected u16"), then a known code:
// "invalid value: 0, expected one of: 1, 2, ..., 23".
template <>
struct Decode<commands::BaseDirectory> {
  static Expected<commands::BaseDirectory, Error> from(const Json& value);
};

}  // namespace quenora::json_decode
