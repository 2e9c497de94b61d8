// UTF-8 and UTF-16, the two encodings the shell meets: every text inside the
// program is UTF-8, while Windows hands out and takes text as UTF-16 (the
// command line, paths, window titles). Both directions are lossless for valid
// text and never fail: what cannot be decoded becomes U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quenora {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One code point read from UTF-8 at byte `at` (< text.size()). Surrogates,
// overlong forms and values above U+10FFFF are ill-formed. An ill-formed
// sequence is consumed up to its longest valid beginning (at least one byte)
// and reads as U+FFFD, so each bad stretch costs one replacement character.
struct Utf8CodePoint {
  char32_t value = 0;
  std::size_t length = 0;  // bytes consumed
  bool valid = false;
};
Utf8CodePoint decode_utf8(std::string_view text, std::size_t at);

// Ill-formed UTF-8 becomes U+FFFD (one per bad stretch, as above).
std::u16string utf16_from_utf8(std::string_view text);
// A lone surrogate (a high one not followed by a low one, or a low one on its
// own) becomes U+FFFD.
std::string utf8_from_utf16(std::u16string_view text);

#if defined(_WIN32)
// Windows' wide text: UTF-16 in wchar_t.
std::wstring wide_from_utf8(std::string_view text);
std::string utf8_from_wide(std::wstring_view text);
#endif

}  // namespace quenora
