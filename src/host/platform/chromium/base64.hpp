// Base64 (RFC 4648, with padding): the protocol carries binary bodies so.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quenora::host::chromium {

std::string base64_encode(std::string_view bytes);
// Appends the decoded bytes to `out`; false on a malformed text.
bool base64_decode_append(std::string_view text, std::string& out);

}  // namespace quenora::host::chromium
