// One command call as both transports hand it to routing, and its one reply.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

#include "support/http.hpp"
#include "support/json.hpp"
#include "support/json_text.hpp"

namespace quenora::bridge {

// Raw bytes of a body or a reply, kept in a string so they move without copies.
struct RawBytes {
  std::string bytes;
};

// A call's payload: a JSON value, or raw bytes (application/octet-stream).
using InvokeBody = std::variant<Json, RawBytes>;

// A page's call, already parsed by its transport.
struct InvokeRequest {
  std::string cmd;
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
  std::string url;  // the calling page's URL (Origin header, or the posting document)
  InvokeBody body = Json::object();
  Headers headers;
  std::string invoke_key;
  // Posted over the message channel once the page's POSTs have failed in its
  // document (customProtocolIpcBlocked): possibly the resend of a call the
  // shell has taken already.
  bool resent = false;
};

// What a call produced, before the transport turns it into its reply format.
struct InvokeResult {
  enum class Kind { Json, Raw, Error };
  Kind kind = Kind::Json;
  // Json: the JSON text of the value; Raw: the bytes; Error: the JSON text of
  // the error value. JSON bodies are made only by the factories below.
  std::string body;

  static InvokeResult json_text(JsonText text) { return {Kind::Json, std::move(text).str()}; }
  static InvokeResult json(const Json& value) { return {Kind::Json, value.dump()}; }
  static InvokeResult raw(std::string bytes) { return {Kind::Raw, std::move(bytes)}; }
  // A failure whose value is the JSON string of `message`.
  static InvokeResult error(std::string_view message) {
    return {Kind::Error, Json(std::string(message)).dump()};
  }
  static InvokeResult error_value(const Json& value) { return {Kind::Error, value.dump()}; }

  // The body of a Json or Error result as the JSON text it is.
  JsonText json_body() && { return JsonText(std::move(body)); }
};

using Responder = std::function<void(InvokeResult)>;

// A one-shot handle on a call's responder. Copies share one slot, so the call
// is answered at most once whichever copy answers first, from any thread.
// Dropping every copy without answering leaves the call unanswered.
class Resolver {
 public:
  Resolver() = default;
  explicit Resolver(Responder responder);

  void respond(InvokeResult result) const;
  void resolve(const Json& value) const { respond(InvokeResult::json(value)); }
  void resolve_json_text(JsonText text) const { respond(InvokeResult::json_text(std::move(text))); }
  void resolve_raw(std::string bytes) const { respond(InvokeResult::raw(std::move(bytes))); }
  void reject(std::string_view message) const { respond(InvokeResult::error(message)); }
  bool answered() const;

 private:
  struct Slot {
    std::mutex mutex;
    Responder responder;
    bool answered = false;
  };
  std::shared_ptr<Slot> slot_;
};

}  // namespace quenora::bridge
