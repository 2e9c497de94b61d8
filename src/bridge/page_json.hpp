// Reading JSON that came from a page: the body of an ipc-scheme call and the
// text of a posted message. Both transports read page input through here.
//
// Containers may nest at most kPageJsonDepthLimit deep: copying, printing or
// comparing a value recurses once per level, so deeper input is refused here
// rather than exhausting a stack later. Failures carry the parser's own
// message ("parse error at line 1, column 5: syntax error while parsing ...").
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "support/expected.hpp"
#include "support/json.hpp"

namespace quenora::bridge {

inline constexpr std::size_t kPageJsonDepthLimit = 128;

// One step from the outermost value down to an object: a member name, or an
// index for an element of an array.
struct JsonStep {
  bool in_array = false;
  std::string_view key;
  std::size_t index = 0;
};

// Says whether `member` may appear only once in the object at `object_path`
// (empty path: the outermost value). A repeated member of such an object fails
// the read with "duplicate field `<member>`"; elsewhere the last value wins.
using UniqueMemberRule =
    std::function<bool(std::span<const JsonStep> object_path, std::string_view member)>;

// Members of the outermost object named in `byte_members` may come back as
// packed bytes (see support/plain_json.hpp) when they are arrays of integers
// 0..255; only for members that a byte-array reader takes.
Expected<Json, std::string> read_page_json(std::string_view text,
                                           const UniqueMemberRule& unique_member = {},
                                           std::span<const std::string_view> byte_members = {});

}  // namespace quenora::bridge
