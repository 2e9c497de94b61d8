// Scripts that call a page callback,
//   window.__KAVRA_INTERNALS__.runCallback(<id>, <argument>)
// evaluated in the page: the message transport's replies and the channels'
// messages are built from these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quenora::bridge {

// "window.__KAVRA_INTERNALS__.runCallback(<callback>, <argument>)"
std::string run_callback_script(std::uint32_t callback, std::string_view argument);
// Bytes as a JSON array of numbers: "[104,105]".
std::string byte_array_json(std::string_view bytes);

// Replies of more than this many bytes that are objects or arrays are handed
// to the page as JSON.parse('...'), which page engines read faster than a
// literal of the same size...
inline constexpr std::size_t kJsonParseThreshold = 10240;
// ...unless the quoted text would exceed what a page string may hold.
inline constexpr std::size_t kJsonParseLiteralLimit = 1073741821;  // 2^30 - 3

// The argument expression for JSON text `json` in a callback script.
std::string callback_argument(std::string_view json,
                              std::size_t literal_limit = kJsonParseLiteralLimit);
// The callback script for JSON text `json`: run_callback_script with
// callback_argument(json).
std::string json_callback_script(std::uint32_t id, std::string_view json);

}  // namespace quenora::bridge
