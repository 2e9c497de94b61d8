/*
 * Turns a JSON value into an RGBA colour. The decoder at the end picks a path by JSON type: a
 * string goes to the hex parser, whose own error messages pass through, while arrays and objects
 * go to helpers that return nothing on failure. Those failures, and the other JSON types, share
 * one form error.
 */
#include "shell/color.hpp"

#include <optional>

#include "support/text.hpp"

namespace quenora::shell {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The decoder's own error is dropped here, because the callers report only that the form did not
// match.
std::optional<std::uint8_t> channel(const Json& value) {
  auto decoded = json_decode::decode<std::uint8_t>(value);
  if (!decoded) return std::nullopt;
  return *decoded;
}

std::optional<Color> from_array(const Json& value) {
  // This check also keeps the loop within parts, whose last entry stays 255 when only three values
  // are given.
  if (value.size() != 3 && value.size() != 4) return std::nullopt;
  std::uint8_t parts[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < value.size(); ++i) {
    auto c = channel(value[i]);
    if (!c) return std::nullopt;
    parts[i] = *c;
  }
  return Color{parts[0], parts[1], parts[2], parts[3]};
}

std::optional<Color> from_object(const Json& value) {
  Color color;
  const std::pair<const char*, std::uint8_t Color::*> required[] = {
      {"red", &Color::red}, {"green", &Color::green}, {"blue", &Color::blue}};
  for (const auto& [key, member] : required) {
    auto it = value.find(key);
    if (it == value.end()) return std::nullopt;
    auto c = channel(*it);
    if (!c) return std::nullopt;
    color.*member = *c;
  }
  // A missing alpha keeps the struct's 255, but one that fails to decode rejects the whole object.
  if (auto it = value.find("alpha"); it != value.end()) {
    auto c = channel(*it);
    if (!c) return std::nullopt;
    color.alpha = *c;
  }
  return color;
}

}  // namespace

Expected<Color, std::string> parse_hex_color(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  // Just one # goes, after the trimming: "##fff" leaves four characters and fails the length
  // check.
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 3 && text.size() != 6 && text.size() != 8) {
    return Unexpected(std::string(kHexColorLengthError));
  }
  std::uint8_t digits[8] = {};
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int d = hex_digit_value(text[i]);
    if (d < 0) return Unexpected(std::string("invalid digit found in string"));
    digits[i] = static_cast<std::uint8_t>(d);
  }
  if (text.size() == 3) {
    // Times 17 repeats the digit: a is 10, and 10 * 17 = 170 = 0xaa.
    return Color{static_cast<std::uint8_t>(digits[0] * 17),
                 static_cast<std::uint8_t>(digits[1] * 17),
                 static_cast<std::uint8_t>(digits[2] * 17), 255};
  }
  auto byte = [&](std::size_t i) {
    // Joins digit pair i, high digit first: "80" gives 8 * 16 + 0 = 128.
    return static_cast<std::uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1]);
  };
  return Color{byte(0), byte(1), byte(2), text.size() == 8 ? byte(3) : std::uint8_t{255}};
}

}  // namespace quenora::shell

namespace quenora::json_decode {

Expected<shell::Color, Error> Decode<shell::Color>::from(const Json& value) {
  if (value.is_string()) return shell::parse_hex_color(value.get_ref<const std::string&>());
  std::optional<shell::Color> color;
  if (value.is_array()) color = shell::from_array(value);
  if (value.is_object()) color = shell::from_object(value);
  if (!color) return Unexpected(std::string(shell::kColorFormError));
  return *color;
}

}  // namespace quenora::json_decode
