/*
 * Holds the helpers behind the fuzz checks: ending the process on a broken property, recognizing
 * error wordings and reading input as page JSON.
 */
#include "fuzz_support.hpp"

#include <cstdio>
#include <cstdlib>

#include "bridge/page_json.hpp"

namespace quenora::fuzz {

void fail(const char* what) {
  std::fprintf(stderr, "fuzz property failed: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

bool is_decode_error(std::string_view error, std::initializer_list<std::string_view> own) {
  static constexpr std::string_view kShapes[] = {
      "invalid type: ",  "invalid value: ",   "missing field `", "duplicate field `",
      "unknown field `", "unknown variant `", "invalid length ",
  };
  for (std::string_view shape : kShapes) {
    // Text must follow the shape: "missing field `" alone fails, "missing field `x`" passes.
    // Entries of `own` may match the whole error.
    if (error.starts_with(shape) && error.size() > shape.size()) return true;
  }
  for (std::string_view text : own) {
    if (error.starts_with(text)) return true;
  }
  return false;
}

std::optional<Json> page_json(std::string_view text) {
  auto value = bridge::read_page_json(text);
  if (!value) return std::nullopt;
  return std::move(*value);
}

}  // namespace quenora::fuzz
