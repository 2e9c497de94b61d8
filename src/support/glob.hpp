// Label patterns: "*" matches any run of characters, "?" one character,
// "[...]" / "[!...]" a character class; every other character matches itself,
// case-sensitively. A pattern without wildcards matches exactly its own text.
#pragma once

#include <string>
#include <string_view>

#include "support/expected.hpp"

namespace quenora {

class GlobPattern {
 public:
  // Fails with a reason text for a malformed pattern (an unclosed "[").
  static Expected<GlobPattern, std::string> compile(std::string_view pattern);
  // Whole-text match.
  bool matches(std::string_view text) const;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace quenora
