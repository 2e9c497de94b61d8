// Semantic Versioning 2.0.0 values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/expected.hpp"

namespace quenora {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers after "-"
  std::vector<std::string> build;        // dot-separated identifiers after "+"

  // Parses by the 2.0.0 grammar; fails with a reason text.
  static Expected<SemVer, std::string> parse(std::string_view text);
  // Canonical text form, e.g. "1.0.0", "1.0.0-alpha.1+build.5".
  std::string to_string() const;
};

}  // namespace quenora
