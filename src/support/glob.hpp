// Label patterns: "*" matches any run of characters, "?" one character,
// "[...]" / "[!...]" a character class; every other character matches itself,
// case-sensitively. A pattern without wildcards matches exactly its own text.
// Characters are UTF-8 code points. In a class, "a-z" is a range, a "]" right
// after "[" or "[!" is a member, and so is a "-" at either end; "[*]" and
// "[?]" match the wildcard characters literally.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/expected.hpp"

namespace quenora {

class GlobPattern {
 public:
  // Fails with a reason text for a malformed pattern (an unclosed "[", or a
  // range such as "z-a" whose ends are reversed).
  static Expected<GlobPattern, std::string> compile(std::string_view pattern);
  // Whole-text match. When `steps` is given, it receives the number of
  // matching steps taken: never more than (pattern tokens + 1) times (text
  // code points + 1), however many "*" the pattern has.
  bool matches(std::string_view text, std::size_t* steps = nullptr) const;
  const std::string& text() const { return text_; }

 private:
  struct Token {
    enum class Kind { kLiteral, kAnyOne, kAnyRun, kClass } kind = Kind::kLiteral;
    char32_t literal = 0;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;  // inclusive
  };
  bool token_matches(const Token& token, char32_t c) const;

  std::string text_;
  std::vector<Token> tokens_;
};

}  // namespace quenora
