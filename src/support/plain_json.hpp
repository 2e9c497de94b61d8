// A fast reader for the plain JSON that pages send: objects, arrays, integers,
// ASCII strings without escapes, true, false and null. Anything else (a
// fraction or exponent, an escape, a non-ASCII byte, an integer too long to
// be sure of, nesting past the limit, any syntax error) makes it give up, and
// the caller reads the text with the full parser, which also has the error
// texts. Whatever it does read, it reads to the value the full parser makes,
// number types included: unsigned for a plain integer, signed for a negative
// one, the last value for a repeated member.
//
// Large arrays of bytes (a page's pixels, a file's contents) are the reason
// it exists. A member of the outermost object named in `byte_members` whose
// array holds only integers 0..255 is read straight into bytes and kept as a
// JSON binary value: millions of elements never become millions of JSON
// values. Only a reader that accepts such a value may be named there (see
// json_decode's `accepts_packed_bytes`).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "support/json.hpp"

namespace quenora {

// The value of `text`, or nullopt when the text is outside the plain subset
// (including when it is not JSON at all). Containers nest at most
// `depth_limit` deep.
std::optional<Json> read_plain_json(std::string_view text, std::size_t depth_limit,
                                    std::span<const std::string_view> byte_members = {});

}  // namespace quenora
