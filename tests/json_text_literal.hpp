// JSON text written in a test: parsed once, so a typo fails loudly.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/json_text.hpp"

namespace quenora::testing {

inline JsonText jt(std::string text) {
  auto parsed = JsonText::parse(std::move(text));
  if (!parsed) {
    std::fputs("test JSON text does not parse\n", stderr);
    std::abort();
  }
  return std::move(*parsed);
}

}  // namespace quenora::testing
