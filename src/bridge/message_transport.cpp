#include "bridge/message_transport.hpp"

#include <array>
#include <exception>
#include <span>
#include <utility>

#include "bridge/callback_script.hpp"
#include "bridge/page_json.hpp"
#include "support/json_decode.hpp"

namespace quenora::bridge {

// ---------------------------------------------------------------------------
// Reading the message
// ---------------------------------------------------------------------------

namespace {

// The order is also the layout of the array form: parse_posted_message reads members[0] to
// members[5] by these positions, so a reordering here has to be matched there and in
// kOptionsPosition.
constexpr std::array<std::string_view, 6> kMessageMembers = {
    "cmd", "callback", "error", "payload", "options", "__KAVRA_INVOKE_KEY__"};
constexpr std::size_t kOptionsPosition = 4;

bool is_listed(std::span<const std::string_view> members, std::string_view name) {
  for (auto member : members) {
    if (member == name) return true;
  }
  return false;
}

// The message and its options are records: their own members appear once.
// Payloads and header maps are plain values, where the last member wins.
bool unique_message_member(std::span<const JsonStep> object_path, std::string_view member) {
  // An empty path occurs only when the outermost value is an object. In the array form every
  // member sits at least one step down.
  if (object_path.empty()) return is_listed(kMessageMembers, member);
  if (object_path.size() == 1) {
    const JsonStep& step = object_path[0];
    // The options object is reached as key "options" in an object message or as index 4 in an
    // array message. A repeated "headers" inside the payload has the step "payload" (or index 3),
    // so it falls through to last-wins.
    const bool options = step.in_array ? step.index == kOptionsPosition : step.key == "options";
    if (options) return member == "headers" || member == "customProtocolIpcBlocked";
  }
  return false;
}

using json_decode::Error;

// A null pointer means the member was absent. A member that is present but holds JSON null is
// passed to the decoder instead, so the two cases can give different errors.
template <class T>
Expected<T, Error> required(Json* value, std::string_view name) {
  if (value == nullptr) return Unexpected(json_decode::missing_field(name));
  return json_decode::decode<T>(*value);
}

// The pointer refers into `object` itself, so it lasts only as long as that value stays in place
// and its members are not erased.
Json* member(Json& object, std::string_view name) {
  auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

// Headers are added to `into` as they are read, so a failure at the third header leaves the first
// two behind. The caller must drop the whole message on error, as parse_posted_message does.
Expected<void, Error> read_options(const Json* options, PostedMessage& into) {
  if (options == nullptr || options->is_null()) return {};
  if (!options->is_object()) {
    return Unexpected(json_decode::invalid_type(*options, "struct Options"));
  }
  if (auto headers = options->find("headers"); headers != options->end() && !headers->is_null()) {
    if (!headers->is_object()) {
      return Unexpected(json_decode::invalid_type(*headers, "a map"));
    }
    for (auto it = headers->begin(); it != headers->end(); ++it) {
      // Header values are not converted: {"x-count": 5} fails the whole message, while {"x-count":
      // "5"} is taken.
      if (!it->is_string()) return Unexpected(json_decode::invalid_type(*it, "a string"));
      into.request.headers.add(it.key(), it->get<std::string>());
    }
  }
  if (auto blocked = options->find("customProtocolIpcBlocked");
      blocked != options->end() && !blocked->is_null()) {
    auto flag = json_decode::decode<bool>(*blocked);
    if (!flag) return Unexpected(std::move(flag).error());
    into.custom_protocol_ipc_blocked = *flag;
  }
  return {};
}

}  // namespace

Expected<PostedMessage, std::string> parse_posted_message(std::string_view text) {
  // Passing a rule also selects read_page_json's full parser, since its fast reader is tried only
  // when no rule is given.
  auto value = read_page_json(text, unique_message_member);
  if (!value) return Unexpected(std::move(value).error());

  // The six members, by name or by position.
  std::array<Json*, kMessageMembers.size()> members{};
  if (value->is_object()) {
    for (std::size_t i = 0; i < kMessageMembers.size(); ++i) {
      members[i] = member(*value, kMessageMembers[i]);
    }
  } else if (value->is_array()) {
    const std::size_t length = value->size();
    // The array form needs exactly six elements: five or seven are refused. Its options can
    // therefore be null but not left out, unlike in the object form.
    if (length < kMessageMembers.size()) {
      return Unexpected(json_decode::invalid_length(
          length, "struct Message with " + std::to_string(kMessageMembers.size()) + " elements"));
    }
    if (length > kMessageMembers.size()) {
      return Unexpected(json_decode::invalid_length(length, "fewer elements in array"));
    }
    for (std::size_t i = 0; i < kMessageMembers.size(); ++i) members[i] = &(*value)[i];
  } else {
    return Unexpected(json_decode::invalid_type(*value, "struct Message"));
  }

  PostedMessage message;
  auto cmd = required<std::string>(members[0], "cmd");
  if (!cmd) return Unexpected(std::move(cmd).error());
  message.request.cmd = std::move(*cmd);
  auto callback = required<std::uint32_t>(members[1], "callback");
  if (!callback) return Unexpected(std::move(callback).error());
  message.request.callback = *callback;
  auto error = required<std::uint32_t>(members[2], "error");
  if (!error) return Unexpected(std::move(error).error());
  message.request.error = *error;
  // Only an absent payload is an error. An explicit null is a valid body, which is why this tests
  // the pointer and not the value.
  if (members[3] == nullptr) return Unexpected(json_decode::missing_field("payload"));
  message.request.body = std::move(*members[3]);
  auto options = read_options(members[4], message);
  if (!options) return Unexpected(std::move(options).error());
  auto key = required<std::string>(members[5], "__KAVRA_INVOKE_KEY__");
  if (!key) return Unexpected(std::move(key).error());
  message.request.invoke_key = std::move(*key);
  return message;
}

// ---------------------------------------------------------------------------
// Replying
// ---------------------------------------------------------------------------

namespace {

// Where a reply goes.
struct MessageReplyTarget {
  shell::WebViewRef webview;
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
  // Replies may use a response channel (false for the fetch command itself
  // and once the page reports the ipc scheme blocked).
  bool channel_allowed = true;
};

// Looks at the first byte only, so a body with leading white space counts as neither and goes out
// as a callback script.
bool starts_object_or_array(std::string_view json) {
  return json.starts_with('{') || json.starts_with('[');
}

// Picks the route by result kind. With the channel allowed, a body of {"a":1} goes through it,
// while 12 or "ok" is passed straight to the callback script. With the channel refused, everything
// becomes a script, raw bytes included, after conversion to JSON text.
void deliver(const MessageReplyTarget& target, shell::WebViewDirectory& webviews, DataQueue& queue,
             InvokeResult result) {
  switch (result.kind) {
    case InvokeResult::Kind::Json:
      if (target.channel_allowed && starts_object_or_array(result.body)) {
        Channel::response(target.callback, target.webview, webviews, queue)
            .send_json_text(std::move(result).json_body());
      } else {
        webviews.evaluate_script(target.webview,
                                 json_callback_script(target.callback, result.body));
      }
      return;
    case InvokeResult::Kind::Raw:
      if (target.channel_allowed) {
        Channel::response(target.callback, target.webview, webviews, queue)
            .send_raw(std::move(result.body));
      } else {
        webviews.evaluate_script(
            target.webview, json_callback_script(target.callback, byte_array_json(result.body)));
      }
      return;
    // Errors use the error id and never the channel, whatever channel_allowed says.
    case InvokeResult::Kind::Error:
      webviews.evaluate_script(target.webview, json_callback_script(target.error, result.body));
      return;
  }
}

// The responder implementing the reply rule.
Responder reply_responder(MessageReplyTarget target, shell::WebViewDirectory& webviews,
                          DataQueue& queue) {
  // The target is held by value because the reply may come after handle has returned. The
  // directory and the queue are held by reference, so both must outlive every responder made here.
  return [target = std::move(target), &webviews, &queue](InvokeResult result) {
    try {
      deliver(target, webviews, queue, std::move(result));
    } catch (const std::exception& e) {
      // The reply could not be built: the page's promise is rejected instead.
      try {
        // The replace handler keeps invalid UTF-8 in the exception text from throwing again while
        // the rejection is being built. If this second attempt fails too, the call stays
        // unanswered.
        const std::string message =
            Json(std::string(e.what())).dump(-1, ' ', false, Json::error_handler_t::replace);
        webviews.evaluate_script(target.webview, json_callback_script(target.error, message));
      } catch (...) {
      }
    } catch (...) {
    }
  };
}

}  // namespace

MessageTransport::MessageTransport(Router& router, shell::WebViewDirectory& webviews,
                                   DataQueue& queue)
    : router_(router), webviews_(webviews), queue_(queue) {}

void MessageTransport::handle(const shell::WebViewRef& webview, std::string document_url,
                              std::string message) const {
  try {
    if (!webviews_.is_current(webview)) return;
    auto parsed = parse_posted_message(message);
    if (!parsed) {
      const std::string text =
          Json(parsed.error()).dump(-1, ' ', false, Json::error_handler_t::replace);
      webviews_.evaluate_script(webview, "console.error(" + text + ")");
      return;
    }
    InvokeRequest& request = parsed->request;
    request.url = std::move(document_url);
    request.resent = parsed->custom_protocol_ipc_blocked;
    MessageReplyTarget target{webview, request.callback, request.error,
                              request.cmd != kFetchCommand && !parsed->custom_protocol_ipc_blocked};
    router_.route(std::move(request), webview,
                  reply_responder(std::move(target), webviews_, queue_));
  } catch (...) {
    // Nothing escapes into the host's message loop.
  }
}

}  // namespace quenora::bridge
