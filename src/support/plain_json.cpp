#include "support/plain_json.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace quenora {

namespace {

class PlainReader {
 public:
  PlainReader(std::string_view text, std::size_t depth_limit,
              std::span<const std::string_view> byte_members)
      : p_(text.data()),
        end_(text.data() + text.size()),
        depth_limit_(depth_limit),
        byte_members_(byte_members) {}

  bool read_document(Json& out) {
    skip_space();
    if (!read_value(out, 0, true)) return false;
    skip_space();
    return p_ == end_;
  }

 private:
  static bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  void skip_space() {
    while (p_ != end_ && is_space(*p_)) ++p_;
  }

  // The next byte, or '\0' at the end (no valid text continues with '\0').
  char peek() const { return p_ != end_ ? *p_ : '\0'; }

  // `depth`: containers open around this value. `root`: the outermost value.
  bool read_value(Json& out, std::size_t depth, bool root) {
    switch (peek()) {
      case '{':
        return read_object(out, depth, root);
      case '[':
        return read_array(out, depth);
      case '"': {
        std::string text;
        if (!read_string(text)) return false;
        out = Json(std::move(text));
        return true;
      }
      case 't':
        return read_literal("true", Json(true), out);
      case 'f':
        return read_literal("false", Json(false), out);
      case 'n':
        return read_literal("null", Json(nullptr), out);
      default:
        return read_number(out);
    }
  }

  bool read_literal(std::string_view word, Json value, Json& out) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::memcmp(p_, word.data(), word.size()) != 0) {
      return false;
    }
    p_ += word.size();
    out = std::move(value);
    return true;
  }

  // An integer that certainly fits its type: unsigned up to 19 digits, signed
  // up to 18. Fractions, exponents and longer integers are left to the full
  // parser (its rules for them are its own).
  bool read_number(Json& out) {
    const bool negative = peek() == '-';
    if (negative) ++p_;
    const char* digits = p_;
    std::uint64_t value = 0;
    while (p_ != end_ && is_digit(*p_)) {
      value = value * 10 + static_cast<std::uint64_t>(*p_ - '0');
      ++p_;
    }
    const auto count = static_cast<std::size_t>(p_ - digits);
    if (count == 0 || (count > 1 && *digits == '0')) return false;
    if (count > (negative ? 18u : 19u)) return false;
    const char next = peek();
    if (next == '.' || next == 'e' || next == 'E') return false;
    if (negative) {
      out = Json(static_cast<Json::number_integer_t>(-static_cast<std::int64_t>(value)));
    } else {
      out = Json(static_cast<Json::number_unsigned_t>(value));
    }
    return true;
  }

  // Printable ASCII only, no escapes: such text is its own value.
  bool read_string(std::string& out) {
    ++p_;  // the opening quote
    const char* start = p_;
    while (p_ != end_) {
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        out.assign(start, p_);
        ++p_;
        return true;
      }
      if (c < 0x20 || c >= 0x7f || c == '\\') return false;
      ++p_;
    }
    return false;
  }

  bool read_array(Json& out, std::size_t depth) {
    if (depth >= depth_limit_) return false;
    ++p_;  // '['
    out = Json::array();
    auto& items = out.get_ref<Json::array_t&>();
    skip_space();
    if (peek() == ']') {
      ++p_;
      return true;
    }
    for (;;) {
      skip_space();
      if (!read_value(items.emplace_back(), depth + 1, false)) return false;
      skip_space();
      const char c = peek();
      if (c != ',') return c == ']' && ++p_;
      ++p_;
    }
  }

  bool read_object(Json& out, std::size_t depth, bool root) {
    if (depth >= depth_limit_) return false;
    ++p_;  // '{'
    out = Json::object();
    auto& members = out.get_ref<Json::object_t&>();
    skip_space();
    if (peek() == '}') {
      ++p_;
      return true;
    }
    for (;;) {
      skip_space();
      if (peek() != '"') return false;
      std::string key;
      if (!read_string(key)) return false;
      skip_space();
      if (peek() != ':') return false;
      ++p_;
      skip_space();
      const bool as_bytes = root && peek() == '[' && is_byte_member(key);
      Json& slot = members[std::move(key)];  // a repeated member keeps its last value
      if (!(as_bytes && read_bytes(slot)) && !read_value(slot, depth + 1, false)) return false;
      skip_space();
      const char c = peek();
      if (c != ',') return c == '}' && ++p_;
      ++p_;
    }
  }

  bool is_byte_member(std::string_view key) const {
    return std::find(byte_members_.begin(), byte_members_.end(), key) != byte_members_.end();
  }

  // An array of integers 0..255 straight into bytes. Leaves the position
  // where it was and returns false for an array that is anything else.
  bool read_bytes(Json& out) {
    const char* start = p_;
    // Such an array ends at the first ']' and has one element more than the
    // commas before it; any other array is found out below.
    const void* close = std::memchr(p_, ']', static_cast<std::size_t>(end_ - p_));
    if (close == nullptr) return false;
    const auto* last = static_cast<const char*>(close);
    std::vector<std::uint8_t> bytes;
    bytes.resize(static_cast<std::size_t>(std::count(p_, last, ',')) + 1);
    std::uint8_t* next = bytes.data();
    std::uint8_t* const stop = next + bytes.size();
    ++p_;  // '['
    skip_space();
    if (p_ == last) {
      ++p_;
      bytes.clear();
      out = Json::binary(std::move(bytes));
      return true;
    }
    for (;;) {
      skip_space();
      // One to three digits, no leading zero, at most 255.
      const char* digits = p_;
      unsigned value = 0;
      while (p_ != last && is_digit(*p_) && p_ - digits < 3) {
        value = value * 10 + static_cast<unsigned>(*p_ - '0');
        ++p_;
      }
      const auto count = p_ - digits;
      if (count == 0 || value > 255 || (count > 1 && *digits == '0') || next == stop) break;
      *next++ = static_cast<std::uint8_t>(value);
      skip_space();
      if (p_ == last) {
        if (next != stop) break;
        ++p_;
        out = Json::binary(std::move(bytes));
        return true;
      }
      if (*p_ != ',') break;
      ++p_;
    }
    p_ = start;
    return false;
  }

  const char* p_;
  const char* const end_;
  const std::size_t depth_limit_;
  const std::span<const std::string_view> byte_members_;
};

}  // namespace

std::optional<Json> read_plain_json(std::string_view text, std::size_t depth_limit,
                                    std::span<const std::string_view> byte_members) {
  // A byte order mark, like every other unusual start, is the full parser's.
  Json value;
  PlainReader reader(text, depth_limit, byte_members);
  if (!reader.read_document(value)) return std::nullopt;
  return value;
}

}  // namespace quenora
