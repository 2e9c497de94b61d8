#include "support/json_decode.hpp"

#include <charconv>
#include <cstdio>
#include <system_error>

namespace quenora::json_decode {
namespace {

// A floating-point value as the page's decoder prints it: the shortest text
// that reads back to the same value, always recognisable as a float.
std::string float_text(double v) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  if (ec != std::errc{}) return "0.0";
  std::string text(buffer, end);
  // Shortest output drops the fraction of a whole number: 5.0 arrives as "5" and leaves as "5.0",
  // so it cannot be mistaken for an integer in the message. Text such as "1e+30" already has a
  // marker and stays as it is.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";  // "n": inf / nan
  return text;
}

void append_utf8_escape(std::string& out, std::uint32_t code_point) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(code_point));
  out += buffer;
}

// The string in double quotes with control characters escaped, so an error
// text always stays one printable line whatever the page sent.
std::string debug_quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there, pass the
    // `c < 0x20` test and be escaped as controls.
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          append_utf8_escape(out, c);
        } else if (c == 0xc2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
          // C1 control characters U+0080..U+009F.
          append_utf8_escape(out, static_cast<unsigned char>(text[i + 1]));
          ++i;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

std::string one_of(std::span<const std::string_view> names) {
  auto tick = [](std::string_view n) {
    std::string out(1, '`');
    out += n;
    out += '`';
    return out;
  };
  if (names.size() == 1) return tick(names[0]);
  if (names.size() == 2) return tick(names[0]) + " or " + tick(names[1]);
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += tick(names[i]);
  }
  return out;
}

}  // namespace

std::string unexpected(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return value.get_ref<const bool&>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get_ref<const Json::number_unsigned_t&>()) + "`";
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(value.get_ref<const Json::number_integer_t&>()) + "`";
    case Json::value_t::number_float:
      return "floating point `" + float_text(value.get_ref<const Json::number_float_t&>()) + "`";
    case Json::value_t::string:
      return "string " + debug_quoted(value.get_ref<const std::string&>());
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    case Json::value_t::binary:
      return "byte array";
    case Json::value_t::discarded:
      break;
  }
  return "unit value";
}

Error invalid_type(const Json& value, std::string_view expected) {
  return "invalid type: " + unexpected(value) + ", expected " + std::string(expected);
}

Error invalid_value(const Json& value, std::string_view expected) {
  return "invalid value: " + unexpected(value) + ", expected " + std::string(expected);
}

Error missing_field(std::string_view field) { return "missing field `" + std::string(field) + "`"; }

Error duplicate_field(std::string_view field) {
  return "duplicate field `" + std::string(field) + "`";
}

Error unknown_field(std::string_view field, std::span<const std::string_view> expected) {
  std::string out = "unknown field `" + std::string(field) + "`, ";
  if (expected.empty()) return out + "there are no fields";
  return out + "expected " + one_of(expected);
}

Error unknown_variant(std::string_view variant, std::span<const std::string_view> expected) {
  std::string out = "unknown variant `" + std::string(variant) + "`, ";
  if (expected.empty()) return out + "there are no variants";
  return out + "expected " + one_of(expected);
}

Error invalid_length(std::size_t length, std::string_view expected) {
  return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

Expected<bool, Error> Decode<bool>::from(const Json& value) {
  if (!value.is_boolean()) return Unexpected(invalid_type(value, "a boolean"));
  return value.get_ref<const bool&>();
}

Expected<std::string, Error> Decode<std::string>::from(const Json& value) {
  if (!value.is_string()) return Unexpected(invalid_type(value, "a string"));
  return value.get_ref<const std::string&>();
}

Expected<double, Error> Decode<double>::from(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_float:
      return value.get_ref<const Json::number_float_t&>();
    case Json::value_t::number_integer:
      // Integers beyond 2^53 in magnitude may be rounded to the nearest double; this is not
      // reported as an error.
      return static_cast<double>(value.get_ref<const Json::number_integer_t&>());
    case Json::value_t::number_unsigned:
      return static_cast<double>(value.get_ref<const Json::number_unsigned_t&>());
    default:
      return Unexpected(invalid_type(value, "f64"));
  }
}

Expected<std::int64_t, Error> decode_signed(const Json& value, std::int64_t min, std::int64_t max,
                                            std::string_view name) {
  // Must come before the signed test: is_number_integer() is also true for unsigned values, and
  // reading one above the int64 maximum as signed would make it negative.
  if (value.is_number_unsigned()) {
    const auto v = value.get_ref<const Json::number_unsigned_t&>();
    // The sign of `max` is tested first because a negative one would turn into a huge unsigned
    // bound and let everything through. For i8, 200 > 127 is refused here.
    if (max < 0 || v > static_cast<std::uint64_t>(max)) {
      return Unexpected(invalid_value(value, name));
    }
    return static_cast<std::int64_t>(v);
  }
  if (value.is_number_integer()) {
    const auto v = value.get_ref<const Json::number_integer_t&>();
    if (v < min || v > max) return Unexpected(invalid_value(value, name));
    return static_cast<std::int64_t>(v);
  }
  // Floats end here even when whole: 5.0 for a u8-like integer reads "invalid type: floating point
  // `5.0`".
  return Unexpected(invalid_type(value, name));
}

Expected<std::uint64_t, Error> decode_unsigned(const Json& value, std::uint64_t max,
                                               std::string_view name) {
  if (value.is_number_unsigned()) {
    const auto v = value.get_ref<const Json::number_unsigned_t&>();
    if (v > max) return Unexpected(invalid_value(value, name));
    return static_cast<std::uint64_t>(v);
  }
  if (value.is_number_integer()) {
    // Only negative numbers are stored signed; any of them is out of range.
    const auto v = value.get_ref<const Json::number_integer_t&>();
    // A Json built in code from a signed int can hold 5 as signed, so non-negative values are
    // range-checked too. The sign test goes first: -5 cast to 64 bits is 18446744073709551611,
    // which would pass a u64 maximum.
    if (v < 0 || static_cast<std::uint64_t>(v) > max) {
      return Unexpected(invalid_value(value, name));
    }
    return static_cast<std::uint64_t>(v);
  }
  return Unexpected(invalid_type(value, name));
}

Expected<std::size_t, Error> decode_unit_variant(const Json& value, std::string_view enum_name,
                                                 std::span<const std::string_view> variants) {
  if (!value.is_string()) return Unexpected(invalid_type(value, "enum " + std::string(enum_name)));
  const auto& text = value.get_ref<const std::string&>();
  for (std::size_t i = 0; i < variants.size(); ++i) {
    // The caller maps the index back to its enum, so the order of `variants` has to match that
    // mapping. With a repeated name the first index wins.
    if (variants[i] == text) return i;
  }
  return Unexpected(unknown_variant(text, variants));
}

}  // namespace quenora::json_decode
