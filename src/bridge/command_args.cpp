/*
 * Finds one named argument in a call's payload, or words the error that ends the call; the pointer
 * returned on success points into the payload, which must outlive it.
 */
#include "bridge/command_args.hpp"

namespace quenora::bridge {

std::string invalid_args(std::string_view key, std::string_view command, std::string_view message) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(message);
  return text;
}

Expected<const Json*, std::string> argument_value(std::string_view command, const InvokeBody& body,
                                                  std::string_view key, bool optional) {
  if (key.empty() && !optional) {
    std::string message = "command ";
    message.append(command).append(" has an argument with no name with a non-optional value");
    return Unexpected(invalid_args(key, command, message));
  }
  // A bytes payload has no keys to search, so even an optional argument fails here instead of
  // counting as absent.
  if (std::holds_alternative<RawBytes>(body)) {
    std::string message = "command ";
    message.append(command)
        .append(" expected a value for key ")
        .append(key)
        .append(" but the IPC call used a bytes payload");
    return Unexpected(invalid_args(key, command, message));
  }
  const Json& payload = std::get<Json>(body);
  if (payload.is_object()) {
    auto it = payload.find(key);
    if (it != payload.end()) {
      // Null counts as absent only for an optional argument; a required one gets the null itself,
      // and decoding decides.
      if (optional && it->is_null()) return static_cast<const Json*>(nullptr);
      return &*it;
    }
  }
  // Reached for a missing key and also for JSON that is not an object, such as an array.
  if (optional) return static_cast<const Json*>(nullptr);
  std::string message = "command ";
  message.append(command).append(" missing required key ").append(key);
  return Unexpected(invalid_args(key, command, message));
}

}  // namespace quenora::bridge
