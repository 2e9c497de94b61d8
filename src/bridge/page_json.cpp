#include "bridge/page_json.hpp"

#include <deque>
#include <exception>
#include <set>
#include <utility>
#include <vector>

#include "support/plain_json.hpp"

namespace quenora::bridge {

namespace {

// "[json.exception.parse_error.101] parse error at ..." -> "parse error at ...".
std::string without_exception_tag(std::string_view what) {
  if (what.starts_with("[json.exception.")) {
    auto end = what.find("] ");
    if (end != std::string_view::npos) what.remove_prefix(end + 2);
  }
  return std::string(what);
}

// Builds the value from the parser's events, so that nesting depth and
// repeated members can be refused while reading.
class PageJsonBuilder {
 public:
  explicit PageJsonBuilder(const UniqueMemberRule& unique_member) : unique_member_(unique_member) {}

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool value) { return put(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return put(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)); }
  bool number_float(Json::number_float_t value, const Json::string_t& /*text*/) {
    return put(Json(value));
  }
  bool string(Json::string_t& value) { return put(Json(std::move(value))); }
  bool binary(Json::binary_t& value) { return put(Json::binary(std::move(value))); }

  bool start_object(std::size_t /*size*/) { return open(Json::object(), false); }
  bool start_array(std::size_t /*size*/) { return open(Json::array(), true); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(Json::string_t& name) {
    Frame& top = frames_.back();
    if (unique_member_ && unique_member_(path_to(frames_.size() - 1), name)) {
      if (!top.seen.insert(name).second) return fail("duplicate field `" + name + "`");
    }
    top.key = std::move(name);
    return true;
  }

  bool parse_error(std::size_t /*position*/, const std::string& /*last_token*/,
                   const Json::exception& error) {
    return fail(without_exception_tag(error.what()));
  }

  Json& root() { return root_; }
  const std::string& error() const { return error_; }

 private:
  struct Frame {
    Json* value = nullptr;
    bool is_array = false;
    std::string key;        // objects: the member being read
    std::size_t count = 0;  // arrays: elements so far
    std::set<std::string, std::less<>> seen;
  };

  bool fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  // Where the next value goes: the root, the end of the open array, or the
  // open object's current member (a repeated member is overwritten).
  Json* slot() {
    if (frames_.empty()) return &root_;
    Frame& top = frames_.back();
    if (top.is_array) {
      ++top.count;
      return &top.value->emplace_back();
    }
    return &(*top.value)[top.key];
  }

  bool put(Json value) {
    *slot() = std::move(value);
    return true;
  }

  bool open(Json container, bool is_array) {
    if (frames_.size() >= kPageJsonDepthLimit) return fail("recursion limit exceeded");
    Json* where = slot();
    *where = std::move(container);
    frames_.push_back(Frame{where, is_array});
    return true;
  }

  bool close() {
    frames_.pop_back();
    return true;
  }

  // The steps from the root down to frame `index`.
  std::vector<JsonStep> path_to(std::size_t index) const {
    std::vector<JsonStep> path;
    path.reserve(index);
    for (std::size_t i = 0; i < index; ++i) {
      const Frame& parent = frames_[i];
      if (parent.is_array) {
        path.push_back(JsonStep{true, {}, parent.count - 1});
      } else {
        path.push_back(JsonStep{false, parent.key, 0});
      }
    }
    return path;
  }

  const UniqueMemberRule& unique_member_;
  Json root_;
  // A deque keeps the frames (and the keys that paths point into) in place.
  std::deque<Frame> frames_;
  std::string error_;
};

}  // namespace

Expected<Json, std::string> read_page_json(std::string_view text,
                                           const UniqueMemberRule& unique_member,
                                           std::span<const std::string_view> byte_members) {
  try {
    // Plain JSON, as pages send it, is read by the fast reader; everything
    // else (and every error) by the full parser below.
    if (!unique_member) {
      if (auto value = read_plain_json(text, kPageJsonDepthLimit, byte_members)) {
        return std::move(*value);
      }
    }
    PageJsonBuilder builder(unique_member);
    if (!Json::sax_parse(text, &builder)) return Unexpected(builder.error());
    return std::move(builder.root());
  } catch (const std::exception& e) {
    return Unexpected(without_exception_tag(e.what()));
  }
}

}  // namespace quenora::bridge
