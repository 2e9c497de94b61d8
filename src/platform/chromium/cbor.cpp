/*
 * Turns Json values into CBOR messages and back, where a message is one item wrapped in an
 * envelope that gives its length. Encoding appends to a single string and fills in each envelope's
 * length once its contents are written. Decoding moves a cursor through a view of the bytes, and
 * hands an envelope's contents to a second decoder one level deeper. The size function reads only
 * the header, so a reader of a byte stream can learn where a message ends before decoding it.
 */
#include "platform/chromium/cbor.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "support/text.hpp"
#include "support/utf16.hpp"

namespace quenora::host::chromium {
namespace {

constexpr std::uint8_t kMajorUnsigned = 0;
constexpr std::uint8_t kMajorNegative = 1;
constexpr std::uint8_t kMajorBytes = 2;
constexpr std::uint8_t kMajorText = 3;
constexpr std::uint8_t kMajorArray = 4;
constexpr std::uint8_t kMajorMap = 5;
constexpr std::uint8_t kMajorTag = 6;
constexpr std::uint8_t kMajorSimple = 7;
// In the low five bits of a first byte: no length follows, and the item runs until a break byte.
constexpr std::uint8_t kIndefinite = 31;
constexpr std::uint8_t kBreak = 0xff;
constexpr std::uint64_t kTagEnvelope = 24;
constexpr std::uint64_t kTagBinary = 22;
// The envelope's header: tag 24, then a byte string with a 4-byte length.
constexpr unsigned char kEnvelope[] = {0xd8, 0x18, 0x5a};
// Three bytes of tag and type, then the four length bytes.
constexpr std::size_t kEnvelopeHeader = 7;
// Bounds the decoder's recursion, so deeply nested input fails with an error and does not exhaust
// the stack.
constexpr int kMaxDepth = 256;

// ---------------------------------------------------------------- encoding

void put_head(std::string& out, std::uint8_t major, std::uint64_t value) {
  // The major type takes the top three bits, and the value the shortest form that holds it. Text
  // of 500 bytes (0x01f4) gives 0x60 | 25 = 0x79, then 01 f4.
  const auto first = static_cast<char>(major << 5);
  if (value < 24) {
    // Values below 24 fit in the first byte itself; 24 to 27 there announce 1, 2, 4 or 8 bytes to
    // follow.
    out.push_back(static_cast<char>(first | value));
  } else if (value <= 0xff) {
    out.push_back(static_cast<char>(first | 24));
    out.push_back(static_cast<char>(value));
  } else if (value <= 0xffff) {
    out.push_back(static_cast<char>(first | 25));
    for (int shift = 8; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
  } else if (value <= 0xffffffffu) {
    out.push_back(static_cast<char>(first | 26));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
  } else {
    out.push_back(static_cast<char>(first | 27));
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
  }
}

// Opens an envelope; `close_envelope` writes its length once its contents are in.
std::size_t open_envelope(std::string& out) {
  out.append(reinterpret_cast<const char*>(kEnvelope), sizeof kEnvelope);
  // Holds the place of the length, which is unknown until the contents are written.
  out.append(4, '\0');
  // An offset, not a pointer, since the string may reallocate as it grows.
  return out.size();
}

void close_envelope(std::string& out, std::size_t start) {
  // Counts the contents alone, without the seven header bytes.
  const std::uint64_t size = out.size() - start;
  for (int i = 0; i < 4; ++i) {
    // Most significant byte first: 300 bytes of contents are written as 00 00 01 2c.
    out[start - 4 + static_cast<std::size_t>(i)] = static_cast<char>(size >> (24 - 8 * i));
  }
}

// Recursive: each nested object or array gets an envelope of its own, closed before the one around
// it, so the outer length covers the inner header too.
void encode(const Json& value, std::string& out) {
  switch (value.type()) {
    case Json::value_t::object: {
      std::size_t start = open_envelope(out);
      out.push_back(static_cast<char>(kMajorMap << 5 | kIndefinite));
      for (const auto& [name, item] : value.items()) {
        // Repaired before its size is taken, because the length written must be that of the bytes
        // that follow.
        const std::string key = utf8_lossy(name);
        put_head(out, kMajorText, key.size());
        out.append(key);
        encode(item, out);
      }
      // The break belongs to the contents, so it has to be in before the envelope's length is
      // computed.
      out.push_back(static_cast<char>(kBreak));
      close_envelope(out, start);
      break;
    }
    case Json::value_t::array: {
      std::size_t start = open_envelope(out);
      out.push_back(static_cast<char>(kMajorArray << 5 | kIndefinite));
      for (const auto& item : value) encode(item, out);
      out.push_back(static_cast<char>(kBreak));
      close_envelope(out, start);
      break;
    }
    case Json::value_t::string: {
      // The browser takes well-formed UTF-8 only.
      const std::string text = utf8_lossy(value.get_ref<const std::string&>());
      put_head(out, kMajorText, text.size());
      out.append(text);
      break;
    }
    case Json::value_t::binary: {
      const auto& bytes = value.get_binary();
      // The tag sets binary data apart: the decoder below reads an untagged byte string as
      // UTF-16LE text.
      put_head(out, kMajorTag, kTagBinary);
      put_head(out, kMajorBytes, bytes.size());
      out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      break;
    }
    case Json::value_t::boolean:
      out.push_back(static_cast<char>(value.get<bool>() ? 0xf5 : 0xf4));
      break;
    case Json::value_t::number_unsigned:
      put_head(out, kMajorUnsigned, value.get<std::uint64_t>());
      break;
    case Json::value_t::number_integer: {
      const auto number = value.get<std::int64_t>();
      if (number >= 0) {
        put_head(out, kMajorUnsigned, static_cast<std::uint64_t>(number));
      } else {
        // CBOR stores a negative n as -1 - n, so -500 is written as 499. Adding one before
        // negating keeps the smallest 64-bit integer from overflowing.
        put_head(out, kMajorNegative, static_cast<std::uint64_t>(-(number + 1)));
      }
      break;
    }
    case Json::value_t::number_float: {
      const double number = value.get<double>();
      std::uint64_t bits;
      // Copies the bit pattern, which then goes out most significant byte first; 1.0 becomes fb 3f
      // f0 and six zero bytes.
      std::memcpy(&bits, &number, sizeof bits);
      out.push_back(static_cast<char>(0xfb));
      for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>(bits >> shift));
      break;
    }
    case Json::value_t::null:
    case Json::value_t::discarded:
      out.push_back(static_cast<char>(0xf6));
      break;
  }
}

// ---------------------------------------------------------------- decoding

// UTF-16LE to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16le_to_utf8(std::string_view bytes) {
  // Two bytes make a unit; an odd last byte is left out.
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    // Low byte first. Without the unsigned casts a byte such as 0xe9 could be sign-extended and
    // spoil the high half.
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  return utf8_from_utf16(units);
}

// J is the Json type to build, which decides whether object members keep their order. Reading
// methods return false on failure, and callers pass that straight up.
template <class J>
class Decoder {
 public:
  // `depth`: how deep the bytes are nested in the message (an envelope's
  // contents are decoded by a decoder of their own).
  Decoder(std::string_view bytes, bool preview, int depth = 0)
      : bytes_(bytes), preview_(preview), depth_(depth) {}

  Expected<J, std::string> whole() {
    J value;
    if (!item(value, depth_)) return Unexpected(error_);
    // Holds for an envelope's contents as well: two items in one envelope are refused.
    if (at_ != bytes_.size()) return Unexpected(std::string("bytes after the message"));
    return value;
  }

 private:
  bool fail(const char* what) {
    // Keeps the first failure. The position is the cursor's, counted from the start of this
    // decoder's own bytes.
    if (error_.empty()) error_ = std::string(what) + " at byte " + std::to_string(at_);
    return false;
  }

  // Reads an item's first byte and the number after it: 19 01 f4 gives major 0, info 25 and value
  // 500. With info 31 the value is no length, so strings, arrays and maps test info first.
  bool head(std::uint8_t& major, std::uint8_t& info, std::uint64_t& value) {
    if (at_ >= bytes_.size()) return fail("message cut short");
    const auto first = static_cast<unsigned char>(bytes_[at_++]);
    major = first >> 5;
    info = first & 31;
    value = info;
    if (info < 24 || info == kIndefinite) return true;
    if (info > 27) return fail("malformed item");
    const std::size_t size = std::size_t{1} << (info - 24);
    // Subtracting from the size cannot wrap, as the cursor never passes the end.
    if (bytes_.size() - at_ < size) return fail("message cut short");
    value = 0;
    for (std::size_t i = 0; i < size; ++i) {
      value = value << 8 | static_cast<unsigned char>(bytes_[at_++]);
    }
    return true;
  }

  bool span(std::uint64_t size, std::string_view& out) {
    // The size comes from the message and may be any 64-bit number; adding it to the cursor could
    // wrap round.
    if (bytes_.size() - at_ < size) return fail("message cut short");
    out = bytes_.substr(at_, static_cast<std::size_t>(size));
    at_ += static_cast<std::size_t>(size);
    return true;
  }

  // Consumes the byte only if it is a break. At the end of the bytes it answers false, so the next
  // item read reports a message cut short and the loop ends.
  bool at_break() {
    if (at_ < bytes_.size() && static_cast<unsigned char>(bytes_[at_]) == kBreak) {
      ++at_;
      return true;
    }
    return false;
  }

  bool key(std::string& out, int depth) {
    J value;
    // Read as an ordinary item, so a key may be UTF-8 text or a UTF-16LE byte string.
    if (!item(value, depth)) return false;
    if (!value.is_string()) return fail("a map key that is not text");
    out = std::move(value.template get_ref<std::string&>());
    return true;
  }

  // Decodes one item at the cursor and leaves the cursor just after it; containers call it again
  // for each element.
  bool item(J& out, int depth) {
    if (depth > kMaxDepth) return fail("nested too deep");
    std::uint8_t major = 0, info = 0;
    std::uint64_t value = 0;
    if (!head(major, info, value)) return false;
    switch (major) {
      case kMajorUnsigned:
        out = value;
        return true;
      case kMajorNegative:
        // The largest value let through, 2^63 - 1, yields the smallest 64-bit integer.
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
          return fail("integer out of range");
        }
        out = -1 - static_cast<std::int64_t>(value);
        return true;
      case kMajorBytes: {
        // Untagged: a string of the renderer's, in UTF-16LE.
        std::string_view bytes;
        if (info == kIndefinite) return fail("byte string of indefinite length");
        if (!span(value, bytes)) return false;
        out = utf16le_to_utf8(bytes);
        return true;
      }
      case kMajorText: {
        std::string_view text;
        if (info == kIndefinite) return fail("text of indefinite length");
        if (!span(value, text)) return false;
        out = std::string(text);
        return true;
      }
      case kMajorArray: {
        out = J::array();
        if (info == kIndefinite) {
          while (!at_break()) {
            J element;
            if (!item(element, depth + 1)) return false;
            out.push_back(std::move(element));
          }
          return true;
        }
        // An element takes at least one byte, so a count above the bytes left can never be met.
        if (value > bytes_.size() - at_) return fail("array longer than the message");
        for (std::uint64_t i = 0; i < value; ++i) {
          J element;
          if (!item(element, depth + 1)) return false;
          out.push_back(std::move(element));
        }
        return true;
      }
      case kMajorMap: {
        out = J::object();
        const bool indefinite = info == kIndefinite;
        if (!indefinite && value > bytes_.size() - at_) return fail("map longer than the message");
        for (std::uint64_t i = 0; indefinite || i < value; ++i) {
          // A break is accepted only where a key would stand; in place of a value it fails as an
          // unsupported simple value.
          if (indefinite && at_break()) break;
          std::string name;
          if (!key(name, depth + 1)) return false;
          J element;
          if (!item(element, depth + 1)) return false;
          // When a key comes twice, the later value replaces the earlier.
          out[name] = std::move(element);
        }
        return true;
      }
      case kMajorTag: {
        if (value == kTagEnvelope || value == kTagBinary) {
          std::uint8_t inner_major = 0, inner_info = 0;
          std::uint64_t size = 0;
          if (!head(inner_major, inner_info, size)) return false;
          if (inner_major != kMajorBytes || inner_info == kIndefinite) {
            return fail("a tag 22 or 24 without a byte string");
          }
          std::string_view contents;
          if (!span(size, contents)) return false;
          if (value == kTagBinary) {
            if (preview_) {
              out = "<binary: " + std::to_string(contents.size()) + " bytes>";
            } else {
              out = J::binary(std::vector<std::uint8_t>(contents.begin(), contents.end()));
            }
            return true;
          }
          // The envelope's contents are one item of their own.
          Decoder inner(contents, preview_, depth + 1);
          auto decoded = inner.whole();
          // The inner error has its own offset within the contents; fail then adds the outer
          // position.
          if (!decoded) return fail(decoded.error().c_str());
          out = std::move(*decoded);
          return true;
        }
        // Counts as a level, so a long run of tags also stops at the depth limit.
        return item(out, depth + 1);  // another tag: its item as it is
      }
      case kMajorSimple:
        switch (info) {
          case 20:
            out = false;
            return true;
          case 21:
            out = true;
            return true;
          case 22:
            out = nullptr;
            return true;
          case 26: {
            float number;
            // The head has already joined the four bytes into a number, so its low 32 bits are the
            // float's pattern.
            auto bits = static_cast<std::uint32_t>(value);
            std::memcpy(&number, &bits, sizeof number);
            out = static_cast<double>(number);
            return true;
          }
          case 27: {
            double number;
            std::memcpy(&number, &value, sizeof number);
            out = number;
            return true;
          }
          default:
            return fail("unsupported simple value");
        }
    }
    return fail("malformed item");
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
  bool preview_;
  int depth_;
  std::string error_;
};

}  // namespace

std::string cbor_encode_message(const Json& message) {
  std::string out;
  // Anything but an object is sent as an empty one: the seven header bytes with length 2, then bf
  // ff.
  encode(message.is_object() ? message : Json::object(), out);
  return out;
}

// An error means the bytes cannot start a message, an empty optional that more bytes are needed.
Expected<std::optional<std::size_t>, std::string> cbor_message_size(std::string_view bytes) {
  // Compares just the header bytes that have arrived, so a wrong start is noticed before the
  // header is complete.
  const std::size_t known = std::min(bytes.size(), sizeof kEnvelope);
  if (std::memcmp(bytes.data(), kEnvelope, known) != 0) {
    return Unexpected(std::string("a message that is not in an envelope"));
  }
  if (bytes.size() < kEnvelopeHeader) return std::optional<std::size_t>();
  std::size_t size = 0;
  for (std::size_t i = sizeof kEnvelope; i < kEnvelopeHeader; ++i) {
    size = size << 8 | static_cast<unsigned char>(bytes[i]);
  }
  // Header included; the total may be more than the bytes held so far.
  return std::optional<std::size_t>(kEnvelopeHeader + size);
}

// Expects exactly one message, so bytes of a following one must be cut off first.
Expected<Json, std::string> cbor_decode_message(std::string_view message) {
  return Decoder<Json>(message, false).whole();
}

Expected<nlohmann::ordered_json, std::string> cbor_decode_preview(std::string_view message) {
  // Members stay in the order sent, and binary data is replaced by a note of its size.
  return Decoder<nlohmann::ordered_json>(message, true).whole();
}

}  // namespace quenora::host::chromium
