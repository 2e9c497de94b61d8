// The DevTools protocol's binary form (--remote-debugging-pipe=cbor): each
// message is one CBOR item (RFC 8949) in an envelope, a byte string tagged 24
// with a 4-byte length, sent back to back with no separator. Binary values
// (request and response bodies) travel as raw bytes tagged 22 instead of
// base64 text, and text as it is instead of JSON-escaped: a body costs its
// own size on the pipe, whatever its bytes.
//
// What the browser writes: maps and arrays of indefinite length, each in an
// envelope; text as UTF-8 strings or as untagged byte strings of UTF-16LE
// (the renderer's 16-bit strings); 32-bit integers, doubles, true, false and
// null. The decoder also takes definite lengths and 64-bit integers.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "support/expected.hpp"

namespace quenora::host::chromium {

using Json = nlohmann::json;

// One message, in its envelope. Binary values (Json::binary) become byte
// strings tagged 22; every map and array is in an envelope of its own.
std::string cbor_encode_message(const Json& message);

// The size of the first message in `bytes` (its envelope's header and
// contents) once its header is there; nullopt while fewer than the header's
// 7 bytes have arrived. An error when `bytes` does not start with an envelope.
Expected<std::optional<std::size_t>, std::string> cbor_message_size(std::string_view bytes);

// One whole message (envelope included). Byte strings tagged 22 become
// Json::binary; with `preview`, a short text "<binary: N bytes>" instead.
// Map keys keep the message's order only in the ordered variant, which the
// protocol trace uses.
Expected<Json, std::string> cbor_decode_message(std::string_view message);
Expected<nlohmann::ordered_json, std::string> cbor_decode_preview(std::string_view message);

}  // namespace quenora::host::chromium
