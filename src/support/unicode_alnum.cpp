#include "support/unicode_alnum.hpp"

#include <algorithm>
#include <iterator>

namespace quenora {
namespace {

struct CodePointRange {
  char32_t first;
  char32_t last;  // inclusive
};

#include "support/unicode_alnum_table.inc"

constexpr bool is_sorted_and_disjoint() {
  for (std::size_t i = 0; i < std::size(kAlphanumericRanges); ++i) {
    if (kAlphanumericRanges[i].first > kAlphanumericRanges[i].last) return false;
    if (i > 0 && kAlphanumericRanges[i - 1].last >= kAlphanumericRanges[i].first) return false;
  }
  return true;
}
static_assert(is_sorted_and_disjoint(), "the binary search needs sorted, disjoint ranges");

}  // namespace

bool is_unicode_alphanumeric(char32_t code_point) {
  // Event names are mostly ASCII: answer those without the search.
  if (code_point < 0x80) {
    return (code_point >= '0' && code_point <= '9') || (code_point >= 'A' && code_point <= 'Z') ||
           (code_point >= 'a' && code_point <= 'z');
  }
  // The first range that ends at or after the code point is the only one that
  // can hold it.
  const auto* range =
      std::lower_bound(std::begin(kAlphanumericRanges), std::end(kAlphanumericRanges), code_point,
                       [](const CodePointRange& r, char32_t c) { return r.last < c; });
  return range != std::end(kAlphanumericRanges) && range->first <= code_point;
}

}  // namespace quenora
