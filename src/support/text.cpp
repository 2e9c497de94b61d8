/*
 * Decodes, checks and splits short pieces of text, and encodes bytes as text. The functions share
 * no state and each walks its input once from front to back. Malformed input is handled in one of
 * three ways: the lenient decoders keep or replace the bad bytes, the strict parsers return
 * nullopt, and z85_encode returns an empty string.
 */
#include "support/text.hpp"

#include <array>

#include "support/utf16.hpp"

namespace quenora {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    int high = -1;
    int low = -1;
    // Both digits must lie inside the text, so "%4" at the end is copied as it stands. Decoded
    // output is not scanned again: "%2541" becomes "%41", not "A".
    if (text[i] == '%' && i + 2 < text.size()) {
      high = hex_digit_value(text[i + 1]);
      low = hex_digit_value(text[i + 2]);
    }
    if (high >= 0 && low >= 0) {
      out.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string utf8_lossy(std::string_view bytes) {
  // The WHATWG UTF-8 decoder: each maximal subpart of an ill-formed sequence
  // becomes one U+FFFD, and the byte that broke a sequence is read again.
  std::string out;
  // Only a first guess at the size: one bad byte can grow into the three bytes of U+FFFD.
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    // A run of ASCII is copied whole.
    std::size_t ascii = i;
    while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
    if (ascii > i) {
      out.append(bytes.substr(i, ascii - i));
      i = ascii;
      continue;
    }
    const Utf8CodePoint cp = decode_utf8(bytes, i);
    if (cp.valid) {
      out.append(bytes.substr(i, cp.length));
    } else {
      out.append(kReplacement);
    }
    // The loop moves on only by this length, so decode_utf8 must report at least 1 for an invalid
    // sequence too.
    i += cp.length;
  }
  return out;
}

bool is_visible_ascii(std::string_view text, bool allow_tab) {
  for (char ch : text) {
    // Where char is signed, bytes from 0x80 up would be negative; the cast makes them compare as
    // large values.
    const auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 || c > 0x7E) && !(allow_tab && c == '\t')) return false;
  }
  return true;
}

std::optional<std::uint32_t> parse_decimal_u32(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after every digit, so the 64-bit value stays below about 43 billion and cannot
    // overflow, however long the text. Leading zeros are accepted: "007" gives 7.
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

// The pieces are views into `text`, so its storage must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  while (true) {
    const std::size_t at = text.find(separator);
    pieces.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    text.remove_prefix(at + 1);
  }
}

// Collects 6 bits per character and writes three bytes for every four characters. Padding is
// counted but not required: "TQ", "TQ=" and "TQ==" all decode to "M".
std::optional<std::string> base64_decode(std::string_view text) {
  auto value_of = [](char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  std::size_t padding = 0;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const int value = value_of(c);
    if (value < 0 || padding > 0) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    if (++count == 4) {
      out.push_back(static_cast<char>(bits >> 16));
      out.push_back(static_cast<char>(bits >> 8));
      out.push_back(static_cast<char>(bits));
      bits = 0;
      count = 0;
    }
  }
  // One leftover character carries only 6 bits, too few for a byte.
  if (count == 1 || padding > 2) return std::nullopt;
  // Two characters hold 12 bits, one byte and 4 spare bits; three hold 18, two bytes and 2 spare
  // bits. The shifts drop the spare bits: for "TQ" the 12 bits are 1232, and 1232 >> 4 is 77, "M".
  if (count == 2) out.push_back(static_cast<char>(bits >> 4));
  if (count == 3) {
    out.push_back(static_cast<char>(bits >> 10));
    out.push_back(static_cast<char>(bits >> 2));
  }
  return out;
}

std::string z85_encode(std::span<const std::uint8_t> bytes) {
  static constexpr std::string_view kAlphabet =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
  if (bytes.size() % 4 != 0) return {};
  std::string out;
  out.reserve(bytes.size() / 4 * 5);
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    // The first byte is the most significant, whatever the byte order of the machine.
    std::uint32_t value = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                          (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
    std::array<char, 5> group{};
    // Digits come out lowest first, so the group is filled from its end. Five are enough because
    // 85^5 exceeds 2^32. Bytes 0, 0, 0, 86 give "00011".
    for (int k = 4; k >= 0; --k) {
      group[static_cast<std::size_t>(k)] = kAlphabet[value % 85];
      value /= 85;
    }
    out.append(group.data(), group.size());
  }
  return out;
}

}  // namespace quenora
