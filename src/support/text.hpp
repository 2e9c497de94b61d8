// Small text facilities shared by the transports and the schemes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quenora {

// Percent-decodes `text` into bytes ("%zz" that is not two hex digits stays as is).
std::string percent_decode(std::string_view text);
// Reads bytes as UTF-8, replacing every invalid sequence with U+FFFD.
std::string utf8_lossy(std::string_view bytes);
// True when every byte is visible ASCII (0x21..0x7e) or a space; `allow_tab` also admits tab.
bool is_visible_ascii(std::string_view text, bool allow_tab = false);
// A decimal u32 with an optional leading "+"; nothing else.
std::optional<std::uint32_t> parse_decimal_u32(std::string_view text);
// The value of a hexadecimal digit (0-9, a-f, A-F), or -1 for any other byte.
constexpr int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
// ASCII lower-casing: A-Z become a-z, every other byte stays as it is.
constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string ascii_lower(std::string_view text);
// Whether two texts are equal with ASCII letters compared without case;
// every other byte compares as it is.
constexpr bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}
// Whether `text` begins with `prefix`, compared as ascii_iequals does.
constexpr bool ascii_istarts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && ascii_iequals(text.substr(0, prefix.size()), prefix);
}
// The pieces of `text` between the occurrences of `separator`, empty pieces
// kept: n separators give n + 1 pieces ("a..b" gives "a", "", "b"; "" gives "").
std::vector<std::string_view> split(std::string_view text, char separator);
// RFC 4648 base64 (with "+" and "/"): white space between the characters
// is skipped, "=" may only end the text; nullopt for anything else.
std::optional<std::string> base64_decode(std::string_view text);
// Z85 (ZeroMQ RFC 32) encoding of a byte run whose length is a multiple of 4;
// any other length gives the empty string.
std::string z85_encode(std::span<const std::uint8_t> bytes);

}  // namespace quenora
