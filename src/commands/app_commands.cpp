#include "commands/app_commands.hpp"

#include <array>
#include <cstring>

#include "bridge/command_args.hpp"
#include "support/text.hpp"

extern "C" const volatile char quenora_bundle_type_marker[28];

namespace quenora::commands {

namespace {

// `set_app_theme`'s argument: a string (lower-cased: "dark" is dark, any
// other text light) or null / absent (follow the system).
struct ThemeChoice {
  host::Theme theme = host::Theme::Light;
};

// `remove_data_store`'s identifier: exactly 16 byte values.
struct DataStoreId {
  std::array<std::uint8_t, 16> bytes{};
};

}  // namespace
}  // namespace quenora::commands

namespace quenora::json_decode {
template <>
struct Decode<commands::ThemeChoice> {
  static Expected<commands::ThemeChoice, Error> from(const Json& value) {
    auto text = decode<std::string>(value);
    if (!text) return Unexpected(invalid_type(value, "a string"));
    return commands::ThemeChoice{ascii_lower(*text) == "dark" ? host::Theme::Dark
                                                              : host::Theme::Light};
  }
};
template <>
struct Decode<commands::DataStoreId> {
  static Expected<commands::DataStoreId, Error> from(const Json& value) {
    constexpr std::string_view kExpected = "an array of length 16";
    if (!value.is_array()) return Unexpected(invalid_type(value, kExpected));
    commands::DataStoreId id;
    std::size_t index = 0;
    for (const auto& item : value) {
      if (index == id.bytes.size()) {
        return Unexpected(invalid_length(value.size(), "fewer elements in array"));
      }
      auto byte = decode<std::uint8_t>(item);
      if (!byte) return Unexpected(std::move(byte).error());
      id.bytes[index++] = *byte;
    }
    if (index != id.bytes.size()) return Unexpected(invalid_length(index, kExpected));
    return id;
  }
};
}  // namespace quenora::json_decode

namespace quenora::commands {

std::optional<std::string> bundle_type_from_marker(std::string_view marker) {
  constexpr std::string_view kPrefix = "__KAVRA_BUNDLE_TYPE_VAR_";
  if (marker.size() != 27) return std::nullopt;
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kTypes{
      {{"DEB", "deb"}, {"RPM", "rpm"}, {"APP", "appimage"}, {"MSI", "msi"}, {"NSS", "nsis"}}};
  for (const auto& [code, type] : kTypes) {
    if (marker.substr(0, kPrefix.size()) == kPrefix && marker.substr(kPrefix.size()) == code) {
      return std::string(type);
    }
  }
  return std::nullopt;
}

std::string bundle_type_marker() {
  std::string marker;
  for (std::size_t i = 0; i < sizeof(quenora_bundle_type_marker) && quenora_bundle_type_marker[i];
       ++i) {
    marker.push_back(quenora_bundle_type_marker[i]);
  }
  return marker;
}

AppCommands::AppCommands(AppEnvironment environment) : env_(std::move(environment)) {}

bool AppCommands::handle(bridge::Invoke& invoke) {
  using bridge::Optional;
  using bridge::Required;
  const std::string& command = invoke.command;
  const auto& resolver = invoke.resolver;

  if (command == "version") {
    resolver.resolve(env_.version);
  } else if (command == "name") {
    resolver.resolve(env_.name);
  } else if (command == "kavra_version") {
    resolver.resolve(std::string(kShellVersion));
  } else if (command == "identifier") {
    resolver.resolve(env_.identifier);
  } else if (command == "bundle_type") {
    auto type = bundle_type_from_marker(bundle_type_marker());
    resolver.resolve(type ? Json(*type) : Json(nullptr));
  } else if (command == "supports_multiple_windows") {
    resolver.resolve(true);
  } else if (command == "app_show" || command == "app_hide") {
    resolver.resolve(nullptr);
  } else if (command == "exit") {
    auto args = bridge::decode_args(command, invoke.body, Required<std::int32_t>{"code"});
    if (!args) return resolver.reject(args.error()), true;
    int code = std::get<0>(*args);
    if (env_.request_exit && env_.request_exit(code)) {
      resolver.resolve(nullptr);
    } else if (env_.exit_now) {
      env_.exit_now(code);
    }
  } else if (command == "default_window_icon") {
    std::optional<std::uint32_t> id;
    if (env_.add_default_icon) id = env_.add_default_icon(invoke.webview);
    resolver.resolve(id ? Json(*id) : Json(nullptr));
  } else if (command == "set_app_theme" || command == "fetch_data_store_identifiers" ||
             command == "remove_data_store" || command == "set_dock_visibility") {
    // These run as tasks on the pool.
    auto run = [this](bridge::Invoke& call) {
      const std::string& name = call.command;
      if (name == "set_app_theme") {
        auto args = bridge::decode_args(name, call.body, Optional<ThemeChoice>{"theme"});
        if (!args) return call.resolver.reject(args.error());
        std::optional<host::Theme> theme;
        if (auto& choice = std::get<0>(*args)) theme = choice->theme;
        if (env_.set_app_theme) env_.set_app_theme(theme);
        call.resolver.resolve(nullptr);
      } else if (name == "fetch_data_store_identifiers") {
        call.resolver.resolve(Json::array());
      } else if (name == "remove_data_store") {
        auto args = bridge::decode_args(name, call.body, Required<DataStoreId>{"uuid"});
        if (!args) return call.resolver.reject(args.error());
        call.resolver.resolve(nullptr);
      } else {
        auto args = bridge::decode_args(name, call.body, Required<bool>{"visible"});
        if (!args) return call.resolver.reject(args.error());
        call.resolver.resolve(nullptr);
      }
    };
    if (env_.pool != nullptr) {
      bridge::spawn_command(*env_.pool, invoke, run);
    } else {
      run(invoke);
    }
  } else {
    return false;
  }
  return true;
}

}  // namespace quenora::commands
