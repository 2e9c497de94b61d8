#include "bridge/event_name.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace quenora::bridge {

namespace {

bool is_unicode_alphanumeric(UChar32 c) {
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  switch (u_charType(c)) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool is_valid_event_name(std::string_view name) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
  const auto length = static_cast<std::int32_t>(name.size());
  if (static_cast<std::size_t>(length) != name.size()) return false;  // beyond any sane name
  std::int32_t i = 0;
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;
    if (c == '-' || c == '/' || c == ':' || c == '_') continue;
    if (!is_unicode_alphanumeric(c)) return false;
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
  return bridge::EventName{std::move(*text)};
}

}  // namespace quenora::json_decode
