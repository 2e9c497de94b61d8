// Colours the page sends for windows and web views (background colours,
// backdrop tints). Accepted JSON forms:
//   "#rgb", "#rrggbb", "#rrggbbaa"  hex text; white space around it and one
//                                   leading "#" are dropped, "#abc" is #aabbcc
//   [r, g, b] or [r, g, b, a]       integers 0..255
//   {"red", "green", "blue", "alpha"?}  integers 0..255; other keys are ignored
// Missing alpha means opaque (255).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/expected.hpp"
#include "support/json_decode.hpp"

namespace quenora::shell {

struct Color {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;

  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr std::string_view kHexColorLengthError =
    "Invalid hex color length, must be either 3, 6 or 8, for example: #fff, #ffffff, or "
    "#ffffffff";
inline constexpr std::string_view kColorFormError =
    "data did not match any variant of untagged enum InnerColor";

// The hex text form alone. A wrong digit count fails with kHexColorLengthError,
// a character that is not a hex digit with "invalid digit found in string".
Expected<Color, std::string> parse_hex_color(std::string_view text);

}  // namespace quenora::shell

namespace quenora::json_decode {
template <>
struct Decode<shell::Color> {
  static Expected<shell::Color, Error> from(const Json& value);
};
}  // namespace quenora::json_decode
