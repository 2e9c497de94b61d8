#include "support/glob.hpp"

#include <algorithm>
#include <cstddef>
#include <type_traits>

namespace quenora {
namespace {

// Splits UTF-8 text into code points; a byte that does not start a valid
// sequence stands for itself, mapped above U+10FFFF so it equals only itself.
std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t value = lead;
    if (lead < 0x80) {
      length = 1;
    } else if (lead >= 0xC0 && lead < 0xE0) {
      length = 2;
      value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      length = 3;
      value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF8) {
      length = 4;
      value = lead & 0x07;
    }
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      valid = (b & 0xC0) == 0x80;
      value = (value << 6) | (b & 0x3F);
    }
    // An overlong form, a surrogate or a value past U+10FFFF is no valid
    // sequence either: "\xC1\x9B" must not read as "[".
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (valid &&
        (value < kLeast[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))) {
      valid = false;
    }
    if (valid) {
      out.push_back(value);
      i += length;
    } else {
      out.push_back(0x110000 + lead);
      ++i;
    }
  }
  return out;
}

}  // namespace

Expected<GlobPattern, std::string> GlobPattern::compile(std::string_view pattern) {
  GlobPattern glob;
  glob.text_ = std::string(pattern);
  const std::vector<char32_t> cps = code_points(pattern);
  std::size_t i = 0;
  while (i < cps.size()) {
    Token token;
    const char32_t c = cps[i];
    if (c == U'*') {
      token.kind = Token::Kind::kAnyRun;
      ++i;
      // Runs of "*" behave as one.
      if (!glob.tokens_.empty() && glob.tokens_.back().kind == Token::Kind::kAnyRun) continue;
    } else if (c == U'?') {
      token.kind = Token::Kind::kAnyOne;
      ++i;
    } else if (c == U'[') {
      token.kind = Token::Kind::kClass;
      std::size_t j = i + 1;
      if (j < cps.size() && cps[j] == U'!') {
        token.negated = true;
        ++j;
      }
      const std::size_t first = j;
      while (j < cps.size() && (cps[j] != U']' || j == first)) {
        if (j + 2 < cps.size() && cps[j + 1] == U'-' && cps[j + 2] != U']') {
          if (cps[j] > cps[j + 2]) {
            return Unexpected(std::string("invalid range in character class of pattern"));
          }
          token.ranges.emplace_back(cps[j], cps[j + 2]);
          j += 3;
        } else {
          token.ranges.emplace_back(cps[j], cps[j]);
          ++j;
        }
      }
      if (j >= cps.size()) {
        return Unexpected(std::string("unclosed character class \"[\" in pattern"));
      }
      i = j + 1;
    } else {
      token.literal = c;
      ++i;
    }
    glob.tokens_.push_back(std::move(token));
  }
  return glob;
}

bool GlobPattern::token_matches(const Token& token, char32_t c) const {
  switch (token.kind) {
    case Token::Kind::kLiteral:
      return token.literal == c;
    case Token::Kind::kAnyOne:
      return true;
    case Token::Kind::kClass: {
      bool inside = false;
      for (const auto& [low, high] : token.ranges) inside = inside || (low <= c && c <= high);
      return inside != token.negated;
    }
    case Token::Kind::kAnyRun:
      break;
  }
  return false;
}

bool GlobPattern::matches(std::string_view text, std::size_t* steps) const {
  // Greedy matching that remembers only the latest "*": when a later part
  // fails, that star absorbs one more character and matching resumes after
  // it. Earlier stars never need revisiting, so the cost stays at most
  // pattern length times text length.
  auto run = [&](const auto& cps) {
    auto at = [&](std::size_t i) {
      if constexpr (std::is_same_v<std::decay_t<decltype(cps)>, std::string_view>) {
        return static_cast<char32_t>(static_cast<unsigned char>(cps[i]));
      } else {
        return cps[i];
      }
    };
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t star = kNone;
    std::size_t star_text = 0;
    std::size_t taken = 0;
    while (t < cps.size()) {
      ++taken;
      if (p < tokens_.size() && tokens_[p].kind == Token::Kind::kAnyRun) {
        star = p++;
        star_text = t;
      } else if (p < tokens_.size() && token_matches(tokens_[p], at(t))) {
        ++p;
        ++t;
      } else if (star != kNone) {
        p = star + 1;
        t = ++star_text;
      } else {
        if (steps) *steps = taken;
        return false;
      }
    }
    while (p < tokens_.size() && tokens_[p].kind == Token::Kind::kAnyRun) ++p;
    if (steps) *steps = taken;
    return p == tokens_.size();
  };
  // ASCII text (every label the shell makes) is its own code points.
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return run(text);
  }
  return run(code_points(text));
}

}  // namespace quenora
