#include "fuzz_support.hpp"

#include <cstdio>
#include <cstdlib>

#include "bridge/ipc_scheme.hpp"

namespace quenora::fuzz {

void fail(const char* what) {
  std::fprintf(stderr, "fuzz property failed: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

std::optional<Json> page_json(std::string_view text) {
  auto value = bridge::read_page_json(text);
  if (!value) return std::nullopt;
  return std::move(*value);
}

}  // namespace quenora::fuzz
