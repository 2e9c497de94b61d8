// Typed decoding of JSON values with the error texts the page sees, e.g.
//   invalid type: string "x", expected u32
//   invalid value: integer `-5`, expected u32
//   missing field `label`
// One facility serves every reader of page JSON: command arguments, window
// records and every nested option type. Decoding is a pure function of the
// value; it never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/expected.hpp"
#include "support/json.hpp"

namespace quenora::json_decode {

using Error = std::string;

// How a value is named after "invalid type: " / "invalid value: ":
// null, boolean `true`, integer `5`, floating point `1.5`, string "x", sequence, map.
std::string unexpected(const Json& value);

Error invalid_type(const Json& value, std::string_view expected);
Error invalid_value(const Json& value, std::string_view expected);
Error missing_field(std::string_view field);
Error duplicate_field(std::string_view field);
// "unknown field `x`, expected `a`", "... expected `a` or `b`", "... expected one of `a`, `b`, `c`",
// "... there are no fields".
Error unknown_field(std::string_view field, std::span<const std::string_view> expected);
Error unknown_variant(std::string_view variant, std::span<const std::string_view> expected);
Error invalid_length(std::size_t length, std::string_view expected);

// Decode<T>::from(value) -> Expected<T, Error>. Provided for bool ("a boolean"),
// std::string ("a string"), u8/u16/u32/u64 ("u8".. "u64"), i8/i16/i32/i64, double ("f64"),
// std::optional<T> (null -> nullopt), std::vector<T> ("a sequence") and Json (anything).
// Other types specialize Decode in their own headers.
template <class T>
struct Decode;

template <class T>
Expected<T, Error> decode(const Json& value) {
  return Decode<T>::from(value);
}

template <>
struct Decode<bool> {
  static Expected<bool, Error> from(const Json& value);
};
template <>
struct Decode<std::string> {
  static Expected<std::string, Error> from(const Json& value);
};
template <>
struct Decode<double> {
  static Expected<double, Error> from(const Json& value);
};
template <>
struct Decode<Json> {
  static Expected<Json, Error> from(const Json& value) { return value; }
};

// Integers: accepts JSON integers in range; floats are an invalid type,
// out-of-range integers an invalid value.
Expected<std::int64_t, Error> decode_signed(const Json& value, std::int64_t min, std::int64_t max,
                                            std::string_view name);
Expected<std::uint64_t, Error> decode_unsigned(const Json& value, std::uint64_t max,
                                               std::string_view name);

#define QUENORA_DECODE_INT(T, NAME, SIGNED)                                                    \
  template <>                                                                                  \
  struct Decode<T> {                                                                           \
    static Expected<T, Error> from(const Json& value) {                                        \
      if constexpr (SIGNED) {                                                                  \
        auto r = decode_signed(value, std::numeric_limits<T>::min(),                           \
                               std::numeric_limits<T>::max(), NAME);                           \
        if (!r) return Unexpected(std::move(r).error());                                       \
        return static_cast<T>(*r);                                                             \
      } else {                                                                                 \
        auto r = decode_unsigned(value, std::numeric_limits<T>::max(), NAME);                  \
        if (!r) return Unexpected(std::move(r).error());                                       \
        return static_cast<T>(*r);                                                             \
      }                                                                                        \
    }                                                                                          \
  };
QUENORA_DECODE_INT(std::uint8_t, "u8", false)
QUENORA_DECODE_INT(std::uint16_t, "u16", false)
QUENORA_DECODE_INT(std::uint32_t, "u32", false)
QUENORA_DECODE_INT(std::uint64_t, "u64", false)
QUENORA_DECODE_INT(std::int8_t, "i8", true)
QUENORA_DECODE_INT(std::int16_t, "i16", true)
QUENORA_DECODE_INT(std::int32_t, "i32", true)
QUENORA_DECODE_INT(std::int64_t, "i64", true)
#undef QUENORA_DECODE_INT

template <class T>
struct Decode<std::optional<T>> {
  static Expected<std::optional<T>, Error> from(const Json& value) {
    if (value.is_null()) return std::optional<T>{};
    auto r = Decode<T>::from(value);
    if (!r) return Unexpected(std::move(r).error());
    return std::optional<T>(std::move(*r));
  }
};

template <class T>
struct Decode<std::vector<T>> {
  static Expected<std::vector<T>, Error> from(const Json& value) {
    if (!value.is_array()) return Unexpected(invalid_type(value, "a sequence"));
    std::vector<T> out;
    out.reserve(value.size());
    for (const auto& item : value) {
      auto r = Decode<T>::from(item);
      if (!r) return Unexpected(std::move(r).error());
      out.push_back(std::move(*r));
    }
    return out;
  }
};

}  // namespace quenora::json_decode
