/*
 * Reads version text into a SemVer and writes one back. SemVer::parse peels the text from its end,
 * first the part after "+", then the part after "-", so that the three numbers are all that is
 * left. The helpers check one piece each and report a failure only as nullopt, which parse turns
 * into a reason text. Pre-release and build identifiers stay strings, numeric ones too, so
 * to_string gives back just what parse accepted.
 */
#include "support/semver.hpp"

#include <optional>

namespace quenora {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// True for empty text as well, so callers rule that out first.
bool all_digits(std::string_view text) {
  for (char c : text) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// A numeric part: one or more digits, no leading zero, fitting in 64 bits.
std::optional<std::uint64_t> parse_number(std::string_view text) {
  if (text.empty() || !all_digits(text) || (text.size() > 1 && text[0] == '0')) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (char c : text) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, since an unsigned overflow would wrap unnoticed. With value
    // 1844674407370955161 a next digit 5 gives exactly UINT64_MAX, while 6 is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Dot-separated, non-empty identifiers of [0-9A-Za-z-]. Pre-release
// identifiers that are numeric must not have leading zeros.
std::optional<std::vector<std::string>> parse_identifiers(std::string_view text, bool pre_release) {
  std::vector<std::string> out;
  while (true) {
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    // Refuses empty text, "a..b" and a trailing dot alike, so "1.0.0-" is an error and not a
    // version without a pre-release.
    if (part.empty()) return std::nullopt;
    for (char c : part) {
      if (!is_identifier_char(c)) return std::nullopt;
    }
    if (pre_release && part.size() > 1 && part[0] == '0' && all_digits(part)) return std::nullopt;
    out.emplace_back(part);
    if (dot == std::string_view::npos) return out;
    text.remove_prefix(dot + 1);
  }
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    // An empty result marks the first part. This works because parsed identifiers are never empty.
    if (!out.empty()) out += '.';
    out += part;
  }
  return out;
}

}  // namespace

Expected<SemVer, std::string> SemVer::parse(std::string_view text) {
  SemVer version;
  std::string_view rest = text;

  // The "+" has to be cut off before the search for "-", because build identifiers may contain
  // hyphens: in "1.0.0+a-b" the hyphen belongs to the build.
  const std::size_t plus = rest.find('+');
  if (plus != std::string_view::npos) {
    auto build = parse_identifiers(rest.substr(plus + 1), false);
    if (!build) return Unexpected(std::string("invalid build metadata"));
    version.build = std::move(*build);
    rest = rest.substr(0, plus);
  }
  const std::size_t dash = rest.find('-');
  if (dash != std::string_view::npos) {
    auto pre = parse_identifiers(rest.substr(dash + 1), true);
    if (!pre) return Unexpected(std::string("invalid pre-release"));
    version.pre_release = std::move(*pre);
    rest = rest.substr(0, dash);
  }

  std::uint64_t* const fields[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t dot = i < 2 ? rest.find('.') : std::string_view::npos;
    if (i < 2 && dot == std::string_view::npos) {
      return Unexpected(std::string("expected major.minor.patch"));
    }
    const auto number = parse_number(rest.substr(0, dot));
    if (!number) return Unexpected(std::string("invalid version number"));
    *fields[i] = *number;
    if (i < 2) rest.remove_prefix(dot + 1);
  }
  return version;
}

std::string SemVer::to_string() const {
  // Appended piece by piece: gcc 12 at -O3 takes the temporaries of a
  // `"-" + text` chain for unbounded copies (-Wstringop-overflow).
  std::string out = std::to_string(major);
  for (const std::uint64_t part : {minor, patch}) {
    out += '.';
    out += std::to_string(part);
  }
  if (!pre_release.empty()) {
    out += '-';
    out += join(pre_release);
  }
  if (!build.empty()) {
    out += '+';
    out += join(build);
  }
  return out;
}

}  // namespace quenora
