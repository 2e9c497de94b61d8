// Event names as pages and the shell use them: every character a Unicode
// letter or digit, or one of "-", "/", ":", "_". The empty name passes.
//
// The rule matters beyond tidiness: event names are inserted unescaped, inside
// single quotes, into the scripts that register and deliver events.
#pragma once

#include <string>
#include <string_view>

#include "support/json_decode.hpp"

namespace quenora::bridge {

inline constexpr std::string_view kInvalidEventNameMessage =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

// Reads `name` as UTF-8 code points; "alphanumeric" is the Unicode Alphabetic
// property or a numeric general category (Nd, Nl, No). Ill-formed UTF-8 fails.
bool is_valid_event_name(std::string_view name);

// A command argument that has passed the rule.
struct EventName {
  std::string value;
  friend bool operator==(const EventName&, const EventName&) = default;
};

}  // namespace quenora::bridge

namespace quenora::json_decode {

// A JSON string ("invalid type: ..., expected a string" otherwise) that obeys
// the rule (kInvalidEventNameMessage otherwise).
template <>
struct Decode<bridge::EventName> {
  static Expected<bridge::EventName, Error> from(const Json& value);
};

}  // namespace quenora::json_decode
