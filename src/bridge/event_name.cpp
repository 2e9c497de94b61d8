/*
 * Checks event names one code point at a time and applies that check while decoding JSON, so a
 * name decoded from a call has passed it.
 */
#include "bridge/event_name.hpp"

#include "support/unicode_alnum.hpp"
#include "support/utf16.hpp"

namespace quenora::bridge {

bool is_valid_event_name(std::string_view name) {
  for (std::size_t i = 0; i < name.size();) {
    const Utf8CodePoint c = decode_utf8(name, i);
    if (!c.valid) return false;
    // Steps over the whole sequence, not one byte: "é/a" is examined at offsets 0, 2 and 3.
    i += c.length;
    if (c.value == '-' || c.value == '/' || c.value == ':' || c.value == '_') continue;
    if (!is_unicode_alphanumeric(c.value)) return false;
  }
  return true;
}

}  // namespace quenora::bridge

namespace quenora::json_decode {

Expected<bridge::EventName, Error> Decode<bridge::EventName>::from(const Json& value) {
  auto text = Decode<std::string>::from(value);
  if (!text) return Unexpected(std::move(text).error());
  if (!bridge::is_valid_event_name(*text)) {
    return Unexpected(std::string(bridge::kInvalidEventNameMessage));
  }
  // Moved out only now, because the check above still reads the text.
  return bridge::EventName{std::move(*text)};
}

}  // namespace quenora::json_decode
