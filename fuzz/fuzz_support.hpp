// Shared pieces of the fuzz entry functions. Each entry function takes one
// input as libFuzzer hands it over and runs it through a decoder the page
// reaches; the same functions replay the checked-in corpus in the unit suite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

#include "support/json.hpp"

// Every entry function: returns 0 (libFuzzer's "keep going"), aborts through
// quenora::fuzz::fail when a property of the decoder does not hold.
#define QUENORA_FUZZ_TARGETS(X) \
  X(ipc_request)                \
  X(posted_message)             \
  X(command_args)               \
  X(window_config)              \
  X(windows_path)               \
  X(url)                        \
  X(glob)                       \
  X(event)                      \
  X(image_value)                \
  X(channel)                    \
  X(window_values)              \
  X(menu_payload)               \
  X(accelerator)                \
  X(plain_json)

#define QUENORA_FUZZ_DECLARE(name) \
  int quenora_fuzz_##name(const std::uint8_t* data, std::size_t size);
QUENORA_FUZZ_TARGETS(QUENORA_FUZZ_DECLARE)
#undef QUENORA_FUZZ_DECLARE

namespace quenora::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Prints `what` and aborts: a crash both to libFuzzer and to the replay test.
[[noreturn]] void fail(const char* what);

inline void check(bool holds, const char* what) {
  if (!holds) fail(what);
}

// The text before the first NUL and the text after it (empty when there is
// none): two strings out of one input.
inline std::pair<std::string_view, std::string_view> split_at_nul(std::string_view text) {
  const std::size_t at = text.find('\0');
  if (at == std::string_view::npos) return {text, {}};
  return {text.substr(0, at), text.substr(at + 1)};
}

// Whether `error` has one of the shapes the page's decoders give:
// "invalid type: ...", "invalid value: ...", "missing field `x`",
// "duplicate field `x`", "unknown field `x`, ...", "unknown variant `x`, ...",
// "invalid length N, ...", or starts with one of `own` (a decoder's own texts).
bool is_decode_error(std::string_view error, std::initializer_list<std::string_view> own = {});

// The input read as page JSON (depth-limited like every page value), or
// nothing when it is not JSON.
std::optional<Json> page_json(std::string_view text);

}  // namespace quenora::fuzz
