// Small text facilities shared by the transports and the schemes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quenora {

// Percent-decodes `text` into bytes ("%zz" that is not two hex digits stays as is).
std::string percent_decode(std::string_view text);
// Reads bytes as UTF-8, replacing every invalid sequence with U+FFFD.
std::string utf8_lossy(std::string_view bytes);
// True when every byte is visible ASCII (0x21..0x7e) or a space; `allow_tab` also admits tab.
bool is_visible_ascii(std::string_view text, bool allow_tab = false);
// A decimal u32 with an optional leading "+"; nothing else.
std::optional<std::uint32_t> parse_decimal_u32(std::string_view text);
// ASCII lower-casing.
std::string ascii_lower(std::string_view text);
// Whether two texts are equal with ASCII letters compared without case;
// every other byte compares as it is.
constexpr bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}
// Z85 (ZeroMQ RFC 32) encoding of a byte run whose length is a multiple of 4;
// any other length gives the empty string.
std::string z85_encode(std::span<const std::uint8_t> bytes);

}  // namespace quenora
