#include "commands/app_commands.hpp"

#include <array>
#include <cstring>

#include "shell/window_config.hpp"

// The volatile qualifier forces real reads at run time, so the compiler cannot fold the marker's
// initial value into the code.
extern "C" const volatile char quenora_bundle_type_marker[28];

namespace quenora::commands {

std::optional<std::string> bundle_type_from_marker(std::string_view marker) {
  constexpr std::string_view kPrefix = "__KAVRA_BUNDLE_TYPE_VAR_";
  // The prefix has 24 characters and the code 3. Checking for 27 first also keeps substr(24) below
  // from throwing on a short marker.
  if (marker.size() != 27) return std::nullopt;
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kTypes{
      {{"DEB", "deb"}, {"RPM", "rpm"}, {"APP", "appimage"}, {"MSI", "msi"}, {"NSS", "nsis"}}};
  // Matching is exact, so a marker ending in "DEB" gives "deb", while an ending outside the table
  // gives no type.
  for (const auto& [code, type] : kTypes) {
    if (marker.substr(0, kPrefix.size()) == kPrefix && marker.substr(kPrefix.size()) == code) {
      return std::string(type);
    }
  }
  return std::nullopt;
}

std::string bundle_type_marker() {
  std::string marker;
  // Stops at the zero byte or after 28 bytes, whichever comes first, so a marker without a
  // terminator is not read past its end.
  for (std::size_t i = 0; i < sizeof(quenora_bundle_type_marker) && quenora_bundle_type_marker[i];
       ++i) {
    marker.push_back(quenora_bundle_type_marker[i]);
  }
  return marker;
}

namespace {

using bridge::Call;
using bridge::command;
using bridge::Optional;
using bridge::Reply;
using bridge::Required;
using bridge::RunsOn;

// `remove_data_store`'s identifier: exactly 16 byte values.
using DataStoreId = std::array<std::uint8_t, 16>;

Reply version(AppCommands& group, const Call&) { return Json(group.environment().version); }
Reply app_name(AppCommands& group, const Call&) { return Json(group.environment().name); }
Reply kavra_version(AppCommands&, const Call&) { return Json(std::string(kShellVersion)); }
Reply identifier(AppCommands& group, const Call&) { return Json(group.environment().identifier); }

Reply bundle_type(AppCommands&, const Call&) {
  auto type = bundle_type_from_marker(bundle_type_marker());
  return type ? Json(*type) : Json(nullptr);
}

Reply supports_multiple_windows(AppCommands&, const Call&) { return Json(true); }

// Accepted without effect on this system.
Reply nothing(AppCommands&, const Call&) { return Reply::null(); }

Reply exit_app(AppCommands& group, const Call&, std::int32_t code) {
  const auto& env = group.environment();
  // An unset callback and a false result are treated alike: both fall through to exit_now.
  if (env.request_exit && env.request_exit(code)) return Reply::null();
  // The loop cannot be reached: the process ends here, unanswered.
  if (env.exit_now) env.exit_now(code);
  return Reply::later();
}

Reply default_window_icon(AppCommands& group, const Call& call) {
  std::optional<std::uint32_t> id;
  if (group.environment().add_default_icon)
    id = group.environment().add_default_icon(call.caller());
  // Tests whether an id exists, not its value, so an id of 0 is still sent as a number. Null means
  // that no callback is set or that it gave no id.
  return id ? Json(*id) : Json(nullptr);
}

// A string ("dark" in any case is dark, other text light), or null / absent
// to follow the system.
Reply set_app_theme(AppCommands& group, const Call&, std::optional<host::Theme> theme) {
  if (group.environment().set_app_theme) group.environment().set_app_theme(theme);
  return Reply::null();
}

Reply fetch_data_store_identifiers(AppCommands&, const Call&) { return Json::array(); }
Reply remove_data_store(AppCommands&, const Call&, DataStoreId) { return Reply::null(); }
Reply set_dock_visibility(AppCommands&, const Call&, bool) { return Reply::null(); }

}  // namespace

AppCommands::AppCommands(bridge::CommandRuntime runtime, AppEnvironment environment)
    : TableGroup(runtime), env_(std::move(environment)) {}

const bridge::CommandTable<AppCommands>& AppCommands::commands() {
  static const bridge::CommandTable<AppCommands> table{
      command("version", RunsOn::Caller, &version)
          .about("The package version, in semantic-version text.", "string")
          .example("{}", R"("1.0.0")"),
      command("name", RunsOn::Caller, &app_name)
          .about("The product name.", "string")
          .example("{}", R"("Quenora")"),
      command("kavra_version", RunsOn::Caller, &kavra_version)
          .about("The version of the shell the bridge follows.", "string")
          .example("{}", R"("2.12.1")"),
      command("identifier", RunsOn::Caller, &identifier)
          .about("The application identifier.", "string")
          .example("{}", R"("py.brevalon.escritorio")"),
      command("bundle_type", RunsOn::Caller, &bundle_type)
          .about(
              "How the program was packaged (\"nsis\" for the NSIS installer, \"msi\" for the MSI, "
              "\"deb\" for the Debian package), or null for a build that was never packaged.",
              "BundleType | null"),
      command("supports_multiple_windows", RunsOn::Caller, &supports_multiple_windows)
          .about("Always true.", "boolean")
          .example("{}", R"(true)"),
      command("app_show", RunsOn::Caller, &nothing)
          .about("Accepted; no effect on Windows.", "null")
          .example("{}", "null"),
      command("app_hide", RunsOn::Caller, &nothing)
          .about("Accepted; no effect on Windows.", "null")
          .example("{}", "null"),
      command("exit", RunsOn::Caller, &exit_app, Required<std::int32_t>{"code"})
          .about("Ends the application with exit code `code`.", "null")
          .example(R"({"code":0})", "null"),
      command("default_window_icon", RunsOn::Caller, &default_window_icon)
          .about("A copy of the default window icon as a new image resource of the calling page, "
                 "or null.",
                 "number | null"),
      command("set_app_theme", RunsOn::Pool, &set_app_theme, Optional<host::Theme>{"theme"})
          .about("Sets the application theme of every window; null follows the system.", "null")
          .example(R"({"theme":"dark"})", "null"),
      command("fetch_data_store_identifiers", RunsOn::Pool, &fetch_data_store_identifiers)
          .about("Always an empty array on Windows.", "never[]")
          .example("{}", R"([])"),
      command("remove_data_store", RunsOn::Pool, &remove_data_store, Required<DataStoreId>{"uuid"})
          .about("Accepted; no effect on Windows.", "null")
          .example(R"({"uuid":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]})", "null"),
      command("set_dock_visibility", RunsOn::Pool, &set_dock_visibility, Required<bool>{"visible"})
          .about("Accepted; no effect on Windows.", "null")
          .example(R"({"visible":true})", "null"),
  };
  return table;
}

}  // namespace quenora::commands
