// JSON text that is known to hold exactly one well-formed JSON value. Text
// that is spliced into a script evaluated in a page (event payloads, channel
// messages, callback arguments) is carried as this type, so no caller can
// hand a script fragment where a value belongs: it is made only by the
// serializer or after a successful parse.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "support/expected.hpp"
#include "support/json.hpp"

namespace quenora::bridge {
struct InvokeResult;
}

namespace quenora {

class JsonText {
 public:
  // "null".
  JsonText() : text_("null") {}

  // The serializer's text of `value`. Invalid UTF-8 inside strings is
  // replaced, so serializing never fails.
  static JsonText of(const Json& value) {
    return JsonText(value.dump(-1, ' ', false, Json::error_handler_t::replace));
  }
  // The same for a value whose members keep the order they were added in
  // (result shapes that pages read in a fixed order, e.g. {"width","height"}).
  static JsonText of(const nlohmann::ordered_json& value) {
    return JsonText(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  }
  // The serializer's text of `value`, or nothing when a string in it is not
  // valid UTF-8 (for values that must reach the page exactly or not at all).
  static std::optional<JsonText> of_exact(const Json& value) {
    try {
      return JsonText(value.dump());
    } catch (const Json::exception&) {
      return std::nullopt;
    }
  }
  // `text` when it parses as one JSON value, else the parser's message.
  static Expected<JsonText, std::string> parse(std::string text) {
    if (!Json::accept(text)) return Unexpected(std::string("invalid JSON text"));
    return JsonText(std::move(text));
  }

  const std::string& str() const& { return text_; }
  std::string str() && { return std::move(text_); }
  std::string_view view() const { return text_; }
  std::size_t size() const { return text_.size(); }

  friend bool operator==(const JsonText&, const JsonText&) = default;

 private:
  // A call's result keeps its JSON body as text made by the factories above;
  // it hands that text back without parsing it again.
  friend struct bridge::InvokeResult;
  explicit JsonText(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

}  // namespace quenora
