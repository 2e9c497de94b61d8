#include "support/utf16.hpp"

#include <cstdint>

namespace quenora {
namespace {

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

template <class String>
String utf16_from(std::string_view text) {
  using Unit = typename String::value_type;
  static_assert(sizeof(Unit) == 2, "UTF-16 code units");
  String out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8CodePoint cp = decode_utf8(text, i);
    i += cp.length;
    if (cp.value < 0x10000) {
      out.push_back(static_cast<Unit>(cp.value));
    } else {
      const char32_t offset = cp.value - 0x10000;
      out.push_back(static_cast<Unit>(0xD800 + (offset >> 10)));
      out.push_back(static_cast<Unit>(0xDC00 + (offset & 0x3FF)));
    }
  }
  return out;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

template <class Unit>
std::string utf8_from(std::basic_string_view<Unit> text) {
  static_assert(sizeof(Unit) == 2, "UTF-16 code units");
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto unit = static_cast<char32_t>(static_cast<std::uint16_t>(text[i]));
    if (is_high_surrogate(unit) && i + 1 < text.size()) {
      const auto next = static_cast<char32_t>(static_cast<std::uint16_t>(text[i + 1]));
      if (is_low_surrogate(next)) {
        append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        ++i;
        continue;
      }
    }
    append_utf8(out,
                is_high_surrogate(unit) || is_low_surrogate(unit) ? kReplacementCharacter : unit);
  }
  return out;
}

}  // namespace

Utf8CodePoint decode_utf8(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t needed = 0;
  char32_t value = 0;
  // The range the second byte must lie in; it is narrower than 80..BF after
  // the leads where overlong forms, surrogates or values above U+10FFFF start.
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    value = lead & 0x07;
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
  } else {
    return {kReplacementCharacter, 1, false};
  }
  std::size_t length = 1;
  while (length <= needed) {
    if (at + length >= text.size()) return {kReplacementCharacter, length, false};
    const auto byte = static_cast<unsigned char>(text[at + length]);
    if (byte < lower || byte > upper) return {kReplacementCharacter, length, false};
    value = (value << 6) | (byte & 0x3F);
    lower = 0x80;
    upper = 0xBF;
    ++length;
  }
  return {value, length, true};
}

std::u16string utf16_from_utf8(std::string_view text) { return utf16_from<std::u16string>(text); }

std::string utf8_from_utf16(std::u16string_view text) { return utf8_from(text); }

#if defined(_WIN32)
std::wstring wide_from_utf8(std::string_view text) { return utf16_from<std::wstring>(text); }

std::string utf8_from_wide(std::wstring_view text) { return utf8_from(text); }
#endif

}  // namespace quenora
