// Typed decoding of JSON values with the error texts the page sees, e.g.
//   invalid type: string "x", expected u32
//   invalid value: integer `-5`, expected u32
//   missing field `label`
// One facility serves every reader of page JSON: command arguments, window
// records and every nested option type. Decoding is a pure function of the
// value; it never throws.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/enum_names.hpp"
#include "support/expected.hpp"
#include "support/json.hpp"
#include "support/url.hpp"

namespace quenora::json_decode {

using Error = std::string;

// How a value is named after "invalid type: " / "invalid value: ":
// null, boolean `true`, integer `5`, floating point `1.5`, string "x", sequence, map.
std::string unexpected(const Json& value);

Error invalid_type(const Json& value, std::string_view expected);
Error invalid_value(const Json& value, std::string_view expected);
Error missing_field(std::string_view field);
Error duplicate_field(std::string_view field);
// "unknown field `x`, expected `a`", "... expected `a` or `b`",
// "... expected one of `a`, `b`, `c`",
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

#define QUENORA_DECODE_INT(T, NAME, SIGNED)                                   \
  template <>                                                                 \
  struct Decode<T> {                                                          \
    static Expected<T, Error> from(const Json& value) {                       \
      if constexpr (SIGNED) {                                                 \
        auto r = decode_signed(value, std::numeric_limits<T>::min(),          \
                               std::numeric_limits<T>::max(), NAME);          \
        if (!r) return Unexpected(std::move(r).error());                      \
        return static_cast<T>(*r);                                            \
      } else {                                                                \
        auto r = decode_unsigned(value, std::numeric_limits<T>::max(), NAME); \
        if (!r) return Unexpected(std::move(r).error());                      \
        return static_cast<T>(*r);                                            \
      }                                                                       \
    }                                                                         \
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

// Whether Decode<T> reads a JSON binary value as the array of integers 0..255
// it stands for (a byte array a transport read straight into bytes); such a
// decoder says so with `static constexpr bool kAcceptsPackedBytes = true`.
template <class T>
inline constexpr bool accepts_packed_bytes = requires {
  requires Decode<T>::kAcceptsPackedBytes;
};
template <class T>
inline constexpr bool accepts_packed_bytes<std::optional<T>> = accepts_packed_bytes<T>;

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

// Fixed-size arrays ("an array of length N"): a shorter sequence fails with
// "invalid length n, expected an array of length N", a longer one with
// "invalid length n, expected fewer elements in array".
template <class T, std::size_t N>
struct Decode<std::array<T, N>> {
  static Expected<std::array<T, N>, Error> from(const Json& value) {
    std::string expected = "an array of length ";
    expected += std::to_string(N);
    if (!value.is_array()) return Unexpected(invalid_type(value, expected));
    std::array<T, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
      if (i == value.size()) return Unexpected(invalid_length(i, expected));
      auto r = Decode<T>::from(value[i]);
      if (!r) return Unexpected(std::move(r).error());
      out[i] = std::move(*r);
    }
    if (value.size() > N)
      return Unexpected(invalid_length(value.size(), "fewer elements in array"));
    return out;
  }
};

// Absolute URLs given as text. A non-string is "invalid type: ..., expected a
// string representing an URL"; a text that does not parse is "invalid value:
// string \"...\", expected <the parser's reason>".
// Defined here so that only its users link the URL parser.
template <>
struct Decode<Url> {
  static Expected<Url, Error> from(const Json& value) {
    if (!value.is_string()) return Unexpected(invalid_type(value, "a string representing an URL"));
    auto parsed = Url::parse(value.get_ref<const std::string&>());
    if (!parsed) return Unexpected(invalid_value(value, parsed.error()));
    return std::move(*parsed);
  }
};

// Unit-only enumerations given as the variant's name, compared exactly:
// the index of `value` in `variants`, "unknown variant `x`, expected ..." for
// another name and "invalid type: ..., expected enum <Name>" for a non-string.
Expected<std::size_t, Error> decode_unit_variant(const Json& value, std::string_view enum_name,
                                                 std::span<const std::string_view> variants);
// The same, for an enumeration's table of names: the enumerator named.
template <ScopedEnum Enum>
Expected<Enum, Error> decode_named(const Json& value, std::string_view enum_name,
                                   const EnumNames<Enum>& names) {
  auto index = decode_unit_variant(value, enum_name, names);
  if (!index) return Unexpected(std::move(index).error());
  return static_cast<Enum>(*index);
}

// ---------------------------------------------------------------------------
// Records: JSON objects read field by field from a table.
//
// Each table row names one field, up to two alternative keys with the same
// meaning (a hyphenated form, for example), whether the record is refused
// without it, and how its value is stored. Decoding starts from a
// default-constructed record, so absent optional fields keep the defaults of
// the record's member initializers; a present key always goes through the
// field's decoder (JSON null is only accepted by std::optional members).
//
// Members are visited in the object's order; the first problem wins:
//   non-object (or an array, unless the positional form is accepted)
//                      -> "invalid type: ..., expected struct <Name>"
//   unknown key        -> "unknown field `k`, expected one of ..." listing every
//                         accepted key, main names and alternatives, in table order
//   key and alternative both present
//                      -> "duplicate field `<main name>`"
//   bad value          -> the field decoder's message
//   required field absent -> "missing field `<main name>`"
//
// A table for struct Margin { std::uint32_t width = 0, height = 0; }:
//   constexpr RecordField<Margin> kMarginFields[] = {
//       required_field<&Margin::width>("width"),
//       required_field<&Margin::height>("height"),
//   };
//   auto margin = decode_record<Margin>(value, "Margin", kMarginFields);
// A field that needs its own conversion gives a plain function instead:
//   RecordField<Margin>{"width", {"w"}, true, &decode_width}
// ---------------------------------------------------------------------------

template <class Record>
struct RecordField {
  std::string_view name;
  std::array<std::string_view, 2> aliases{};  // empty entries are unused
  bool required = false;
  Expected<void, Error> (*decode)(const Json& value, Record& into) = nullptr;

  constexpr bool answers_to(std::string_view key) const {
    return key == name || (!aliases[0].empty() && key == aliases[0]) ||
           (!aliases[1].empty() && key == aliases[1]);
  }
};

namespace detail {
template <class>
struct MemberOf;
template <class R, class T>
struct MemberOf<T R::*> {
  using Record = R;
  using Type = T;
};

template <auto Member>
Expected<void, Error> assign_member(const Json& value,
                                    typename MemberOf<decltype(Member)>::Record& into) {
  auto decoded = Decode<typename MemberOf<decltype(Member)>::Type>::from(value);
  if (!decoded) return Unexpected(std::move(decoded).error());
  into.*Member = std::move(*decoded);
  return {};
}
}  // namespace detail

// A row that stores the value in `Member` through its Decode specialization.
template <auto Member>
constexpr RecordField<typename detail::MemberOf<decltype(Member)>::Record> field(
    std::string_view name, std::string_view alias = {}, std::string_view alias2 = {}) {
  return {name, {alias, alias2}, false, &detail::assign_member<Member>};
}
template <auto Member>
constexpr RecordField<typename detail::MemberOf<decltype(Member)>::Record> required_field(
    std::string_view name, std::string_view alias = {}, std::string_view alias2 = {}) {
  return {name, {alias, alias2}, true, &detail::assign_member<Member>};
}

// Every key a table accepts, in table order: the expected list of "unknown field".
template <class Record>
std::vector<std::string_view> accepted_keys(std::span<const RecordField<Record>> fields) {
  std::vector<std::string_view> keys;
  for (const auto& f : fields) {
    keys.push_back(f.name);
    for (auto alias : f.aliases) {
      if (!alias.empty()) keys.push_back(alias);
    }
  }
  return keys;
}

// Whether an array is also read as the record, element i going to row i
// (as a size may be sent as [width, height]). Then a shorter array fails with
// "invalid length n, expected struct <Name> with N elements" and a longer one
// with "invalid length n, expected fewer elements in array".
enum class SequenceForm { refused, positional };

template <class Record>
Expected<Record, Error> decode_record(const Json& value, std::string_view struct_name,
                                      std::span<const RecordField<Record>> fields,
                                      SequenceForm sequence = SequenceForm::refused) {
  Record out{};
  if (value.is_array() && sequence == SequenceForm::positional) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i == value.size()) {
        return Unexpected(invalid_length(i, "struct " + std::string(struct_name) + " with " +
                                                std::to_string(fields.size()) +
                                                (fields.size() == 1 ? " element" : " elements")));
      }
      auto stored = fields[i].decode(value[i], out);
      if (!stored) return Unexpected(std::move(stored).error());
    }
    if (value.size() > fields.size()) {
      return Unexpected(invalid_length(value.size(), "fewer elements in array"));
    }
    return out;
  }
  if (!value.is_object()) {
    return Unexpected(invalid_type(value, "struct " + std::string(struct_name)));
  }
  std::vector<bool> seen(fields.size(), false);
  for (auto it = value.begin(); it != value.end(); ++it) {
    const std::string& key = it.key();
    std::size_t index = 0;
    while (index < fields.size() && !fields[index].answers_to(key)) ++index;
    if (index == fields.size()) {
      const auto keys = accepted_keys(fields);
      return Unexpected(unknown_field(key, keys));
    }
    if (seen[index]) return Unexpected(duplicate_field(fields[index].name));
    seen[index] = true;
    auto stored = fields[index].decode(*it, out);
    if (!stored) return Unexpected(std::move(stored).error());
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].required && !seen[i]) return Unexpected(missing_field(fields[i].name));
  }
  return out;
}

}  // namespace quenora::json_decode
