// Decoding a command's named arguments from its payload. A command declares
// its parameters once, in order; the first one that fails ends the call with
//   invalid args `<key>` for command `<command>`: <message>
// Keys are the parameter names in lower camel case ("eventId"). Command
// tables (command_table.hpp) declare the parameters of each row with these,
// and the dispatcher decodes them with decode_args before the handler runs:
//
//   command("emit", RunsOn::Pool, &emit, Required<EventName>{"event"}, Optional<Json>{"payload"}),
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

#include "bridge/invoke.hpp"
#include "support/expected.hpp"
#include "support/json_decode.hpp"

namespace quenora::bridge {

template <class T>
struct Required {
  using type = T;
  using value_type = T;  // what the key's value decodes to
  std::string_view key;
  static constexpr bool optional = false;
};

// Absent key and JSON null both give nullopt.
template <class T>
struct Optional {
  using type = std::optional<T>;
  using value_type = T;  // what the key's value decodes to when it is there
  std::string_view key;
  static constexpr bool optional = true;
};

// "invalid args `{key}` for command `{command}`: {message}"
std::string invalid_args(std::string_view key, std::string_view command, std::string_view message);

// Finds the member `key` of the payload, or explains why it cannot be used.
// Returns: the member (or nullptr for an absent optional), or the full error text.
Expected<const Json*, std::string> argument_value(std::string_view command, const InvokeBody& body,
                                                  std::string_view key, bool optional);

template <class Param>
Expected<typename Param::type, std::string> decode_arg(std::string_view command,
                                                       const InvokeBody& body, const Param& param) {
  auto value = argument_value(command, body, param.key, Param::optional);
  if (!value) return Unexpected(std::move(value).error());
  if (*value == nullptr) return typename Param::type{};
  auto decoded = json_decode::decode<typename Param::type>(**value);
  if (!decoded) return Unexpected(invalid_args(param.key, command, decoded.error()));
  return std::move(*decoded);
}

// Decodes every parameter in order; `command` is the bare command name.
template <class... Params>
Expected<std::tuple<typename Params::type...>, std::string> decode_args(std::string_view command,
                                                                        const InvokeBody& body,
                                                                        const Params&... params) {
  std::tuple<std::optional<typename Params::type>...> slots;
  std::optional<std::string> failure;
  auto step = [&](auto& slot, const auto& param) {
    if (failure) return;
    auto decoded = decode_arg(command, body, param);
    if (!decoded) {
      failure = std::move(decoded).error();
    } else {
      slot.emplace(std::move(*decoded));
    }
  };
  std::apply([&](auto&... slot) { (step(slot, params), ...); }, slots);
  if (failure) return Unexpected(std::move(*failure));
  return std::apply(
      [](auto&... slot) { return std::tuple<typename Params::type...>(std::move(*slot)...); },
      slots);
}

}  // namespace quenora::bridge
