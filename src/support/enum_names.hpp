// Tables indexed by a scoped enumeration: one entry per enumerator, in the
// enumeration's order (its names on the wire, or a platform's word for each).
//
// The number of entries is checked against the enumeration itself while
// compiling: a table with an entry too few or too many does not compile, so
// adding an enumerator without its entry cannot go unnoticed. The count is
// read from the compiler's own name of each value (a named enumerator prints
// as `E::name`, any other value as `(E)7`), probing 0, 1, 2, ... in turn; the
// enumerations these tables serve run from 0 without gaps, which is checked
// too.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

namespace quenora {
namespace enum_names_detail {

// How far enumerators are looked for: enumerations with more values need a
// larger bound.
inline constexpr std::size_t kProbeLimit = 256;
// Values probed past the last enumerator found, to see that none follows a gap.
inline constexpr std::size_t kGapProbes = 8;

// Whether V is one of its enumeration's enumerators. The compiler spells the
// function "... probe() [with auto V = ns::E::name]" (gcc) or
// "... probe() [V = ns::E::name]" (clang), and a value no enumerator has as
// "(ns::E)7": the text ends in ")" and a number only then.
template <auto V>
consteval bool is_enumerator() {
  std::string_view text = __PRETTY_FUNCTION__;
  text.remove_suffix(1);  // "]"
  while (!text.empty() && text.back() >= '0' && text.back() <= '9') text.remove_suffix(1);
  if (!text.empty() && text.back() == '-') text.remove_suffix(1);
  return !text.empty() && text.back() != ')';
}

// The first value from I on that is no enumerator.
template <class Enum, std::size_t I>
consteval std::size_t first_non_enumerator() {
  if constexpr (I >= kProbeLimit) {
    return I;
  } else if constexpr (is_enumerator<static_cast<Enum>(I)>()) {
    return first_non_enumerator<Enum, I + 1>();
  } else {
    return I;
  }
}

// Whether none of From, From + 1, ... is an enumerator.
template <class Enum, std::size_t From, std::size_t... I>
consteval bool none_from(std::index_sequence<I...>) {
  return !(is_enumerator<static_cast<Enum>(From + I)>() || ...);
}

}  // namespace enum_names_detail

template <class Enum>
concept ScopedEnum =
    std::is_enum_v<Enum> && !std::is_convertible_v<Enum, std::underlying_type_t<Enum>>;

// The number of enumerators of `Enum`, whose values run 0, 1, ... count - 1.
template <ScopedEnum Enum>
inline constexpr std::size_t enum_count = [] {
  constexpr std::size_t count = enum_names_detail::first_non_enumerator<Enum, 0>();
  static_assert(count > 0 && count < enum_names_detail::kProbeLimit,
                "no enumerators found below the probe limit");
  static_assert(enum_names_detail::none_from<Enum, count + 1>(
                    std::make_index_sequence<enum_names_detail::kGapProbes>()),
                "the enumerators must run 0, 1, 2, ... without gaps");
  return count;
}();

// One `Value` per enumerator of `Enum`, written in the enumeration's order:
//   constexpr EnumTable<Colour, const char*> kCss{"red", "green", "blue"};
template <ScopedEnum Enum, class Value>
class EnumTable {
 public:
  static constexpr std::size_t kSize = enum_count<Enum>;

  template <class... Values>
  consteval EnumTable(Values... values) : values_{Value(values)...} {
    static_assert(sizeof...(Values) == kSize,
                  "an enum table needs exactly one entry per enumerator, in the enumeration's "
                  "order");
  }

  constexpr const Value& operator[](Enum value) const {
    return values_[static_cast<std::size_t>(value)];
  }
  // The enumerator whose entry equals `value`, the first if several do.
  template <class Other>
  constexpr std::optional<Enum> find(const Other& value) const {
    for (std::size_t i = 0; i < kSize; ++i) {
      if (values_[i] == value) return static_cast<Enum>(i);
    }
    return std::nullopt;
  }
  constexpr std::span<const Value> entries() const { return values_; }
  constexpr operator std::span<const Value>() const { return values_; }
  constexpr std::size_t size() const { return kSize; }
  constexpr auto begin() const { return values_.begin(); }
  constexpr auto end() const { return values_.end(); }

 private:
  std::array<Value, kSize> values_;
};

// An enumeration's names, as the page reads and writes them.
template <ScopedEnum Enum>
using EnumNames = EnumTable<Enum, std::string_view>;

}  // namespace quenora
