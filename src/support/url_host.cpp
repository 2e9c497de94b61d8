#include "support/url_host.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "support/text.hpp"

namespace quenora::url_host {
namespace {

constexpr int kEof = -1;

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Opaque hosts keep their text; only controls and non-ASCII bytes are escaped.
void append_c0_encoded(std::string& out, char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte <= 0x7E) {
    out.push_back(c);
    return;
  }
  static constexpr std::string_view kHex = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0xF]);
}

std::optional<std::uint64_t> parse_ipv4_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int radix = 10;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    radix = 16;
  } else if (text.size() >= 2 && text[0] == '0') {
    text.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : text) {
    const int digit = hex_digit_value(c);
    if (digit < 0 || digit >= radix) return std::nullopt;
    // Saturate well above 32 bits: any such value is rejected by the caller.
    value = std::min<std::uint64_t>(value * radix + digit, std::uint64_t{1} << 40);
  }
  return value;
}

bool ends_in_a_number(std::string_view domain) {
  auto parts = split(domain, '.');
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty() && std::all_of(last.begin(), last.end(), [](char c) { return is_digit(c); })) {
    return true;
  }
  return parse_ipv4_number(last).has_value();
}

// Accepts the historical forms too: "0x7f.1", "0300.0250.1", "3232235521".
Expected<std::string, std::string> parse_ipv4(std::string_view text) {
  auto parts = split(text, '.');
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return Unexpected(std::string("invalid IPv4 address"));
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    const auto number = parse_ipv4_number(part);
    if (!number) return Unexpected(std::string("invalid IPv4 address"));
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return Unexpected(std::string("invalid IPv4 address"));
  }
  const std::size_t last_bits = 8 * (5 - numbers.size());
  if (numbers.back() >= (std::uint64_t{1} << last_bits)) {
    return Unexpected(std::string("invalid IPv4 address"));
  }
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& pieces) {
  // Compress the first longest run of two or more zero pieces.
  int compress = -1;
  int best = 1;
  for (int i = 0; i < 8;) {
    int j = i;
    while (j < 8 && pieces[static_cast<std::size_t>(j)] == 0) ++j;
    if (j - i > best) {
      best = j - i;
      compress = i;
    }
    i = j == i ? i + 1 : j;
  }
  static constexpr std::string_view kHex = "0123456789abcdef";
  std::string out = "[";
  for (int i = 0; i < 8; ++i) {
    if (i == compress) {
      out += i == 0 ? "::" : ":";
      i += best - 1;
      continue;
    }
    const std::uint16_t piece = pieces[static_cast<std::size_t>(i)];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const int digit = (piece >> shift) & 0xF;
      if (digit != 0 || started || shift == 0) {
        out.push_back(kHex[static_cast<std::size_t>(digit)]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
  return out + "]";
}

Expected<std::string, std::string> parse_ipv6(std::string_view input) {
  const auto fail = [] { return Unexpected(std::string("invalid IPv6 address")); };
  std::array<std::uint16_t, 8> pieces{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  const auto at = [&](std::size_t i) {
    return i < input.size() ? static_cast<unsigned char>(input[i]) : kEof;
  };
  if (at(p) == ':') {
    if (at(p + 1) != ':') return fail();
    p += 2;
    compress = ++piece;
  }
  while (at(p) != kEof) {
    if (piece == 8) return fail();
    if (at(p) == ':') {
      if (compress) return fail();
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    // at() gives a byte or kEof, which is no digit either.
    while (length < 4 && hex_digit_value(static_cast<char>(at(p))) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_digit_value(static_cast<char>(at(p))));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      // An embedded IPv4 address fills the last two pieces.
      if (length == 0 || piece > 6) return fail();
      p -= length;
      int numbers_seen = 0;
      while (at(p) != kEof) {
        if (numbers_seen > 0) {
          if (at(p) != '.' || numbers_seen >= 4) return fail();
          ++p;
        }
        if (!is_digit(at(p))) return fail();
        int number = -1;
        while (is_digit(at(p))) {
          if (number == 0) return fail();  // no leading zeros
          number = (number < 0 ? 0 : number * 10) + (at(p) - '0');
          if (number > 255) return fail();
          ++p;
        }
        pieces[piece] = static_cast<std::uint16_t>(pieces[piece] * 0x100 + number);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return fail();
      break;
    }
    if (at(p) == ':') {
      ++p;
      if (at(p) == kEof) return fail();
    } else if (at(p) != kEof) {
      return fail();
    }
    pieces[piece++] = static_cast<std::uint16_t>(value);
  }
  if (compress) {
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(pieces[piece], pieces[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return fail();
  }
  return serialize_ipv6(pieces);
}

bool is_forbidden_host_char(char c) {
  return c == '\0' || std::string_view("\t\n\r #/:<>?@[\\]^|").find(c) != std::string_view::npos;
}

bool is_forbidden_domain_char(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return is_forbidden_host_char(c) || byte < 0x20 || c == '%' || byte == 0x7F;
}

}  // namespace

Expected<std::string, std::string> parse(std::string_view input, bool special) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') {
      return Unexpected(std::string("unclosed IPv6 address"));
    }
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  if (!special) {
    std::string out;
    for (char c : input) {
      if (is_forbidden_host_char(c)) return Unexpected(std::string("forbidden host code point"));
      append_c0_encoded(out, c);
    }
    return out;
  }
  const std::string domain = ascii_lower(percent_decode(input));
  if (domain.empty()) return Unexpected(std::string("empty host"));
  for (char c : domain) {
    if (static_cast<unsigned char>(c) > 0x7F) {
      return Unexpected(std::string("non-ASCII host names are not supported"));
    }
    if (is_forbidden_domain_char(c)) return Unexpected(std::string("forbidden host code point"));
  }
  if (ends_in_a_number(domain)) return parse_ipv4(domain);
  return domain;
}

}  // namespace quenora::url_host
