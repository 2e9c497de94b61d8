#include "bridge/ipc_scheme.hpp"

#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "support/media_type.hpp"
#include "support/plain_json.hpp"
#include "support/text.hpp"
#include "support/url.hpp"

namespace quenora::bridge {

// ---------------------------------------------------------------------------
// Page JSON
// ---------------------------------------------------------------------------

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

// ---------------------------------------------------------------------------
// Request parsing
// ---------------------------------------------------------------------------

namespace {

// Below this size a body's byte arrays are small enough to read as JSON.
constexpr std::size_t kByteMembersMinBody = 16 * 1024;

constexpr std::string_view kOctetStream = "application/octet-stream";
constexpr std::string_view kJsonType = "application/json";

// The path of "ipc://localhost/<path>?<query>", with its leading "/".
std::string_view url_path(std::string_view url) {
  auto scheme_end = url.find("://");
  if (scheme_end != std::string_view::npos) {
    url.remove_prefix(scheme_end + 3);
    auto authority_end = url.find_first_of("/?#");
    if (authority_end == std::string_view::npos) return {};
    url.remove_prefix(authority_end);
  }
  return url.substr(0, url.find_first_of("?#"));
}

struct IdHeader {
  std::string_view name;
  std::string_view missing;
  std::string_view not_string;
  std::string_view not_numeric;
};

constexpr IdHeader kCallbackHeader{"Kavra-Callback", "missing Kavra-Callback header",
                                   "Kavra callback header value must be a string",
                                   "Kavra callback header value must be a numeric string"};
constexpr IdHeader kErrorHeader{"Kavra-Error", "missing Kavra-Error header",
                                "Kavra error header value must be a string",
                                "Kavra error header value must be a numeric string"};

Expected<std::uint32_t, std::string> read_id_header(const Headers& headers, const IdHeader& spec) {
  const std::string* value = headers.find(spec.name);
  if (value == nullptr) return Unexpected(std::string(spec.missing));
  if (!is_visible_ascii(*value)) return Unexpected(std::string(spec.not_string));
  auto id = parse_decimal_u32(*value);
  if (!id) return Unexpected(std::string(spec.not_numeric));
  return *id;
}

}  // namespace

std::string ipc_command_name(std::string_view url) {
  std::string_view path = url_path(url);
  if (path.starts_with('/')) path.remove_prefix(1);
  return utf8_lossy(percent_decode(path));
}

Expected<InvokeRequest, std::string> parse_ipc_request(
    HttpRequest request, std::span<const std::string_view> byte_members) {
  InvokeRequest call;
  call.cmd = ipc_command_name(request.url);

  std::string essence(kOctetStream);
  if (const std::string* type = request.headers.find("Content-Type");
      type != nullptr && is_visible_ascii(*type)) {
    auto media = MediaType::parse(*type);
    if (!media) return Unexpected(std::string("unknown content type"));
    essence = media->essence();
  }

  const std::string* key = request.headers.find("Kavra-Invoke-Key");
  if (key == nullptr) return Unexpected(std::string("missing Kavra-Invoke-Key header"));
  if (!is_visible_ascii(*key, /*allow_tab=*/true)) {
    return Unexpected(std::string("Kavra invoke key header value must be a string"));
  }
  call.invoke_key = *key;

  const std::string* origin = request.headers.find("Origin");
  if (origin == nullptr) return Unexpected(std::string("missing Origin header"));
  if (!is_visible_ascii(*origin)) {
    return Unexpected(std::string("Origin header value must be a string"));
  }
  // A page sends the same Origin with every call: the last one read on this
  // thread is kept with its serialization.
  thread_local std::string last_origin;
  thread_local std::string last_serialized;
  if (last_serialized.empty() || last_origin != *origin) {
    auto origin_url = Url::parse(*origin);
    if (!origin_url) return Unexpected(std::string("Origin header is not a valid URL"));
    last_origin = *origin;
    last_serialized = origin_url->serialize();
  }
  call.url = last_serialized;

  auto callback = read_id_header(request.headers, kCallbackHeader);
  if (!callback) return Unexpected(std::move(callback).error());
  call.callback = *callback;
  auto error = read_id_header(request.headers, kErrorHeader);
  if (!error) return Unexpected(std::move(error).error());
  call.error = *error;

  if (essence == kOctetStream) {
    call.body = RawBytes{std::move(request.body)};
  } else if (essence == kJsonType) {
    if (request.body.empty()) {
      call.body = Json::object();
    } else {
      auto value = read_page_json(request.body, {}, byte_members);
      if (!value) return Unexpected(std::move(value).error());
      call.body = std::move(*value);
    }
  } else {
    return Unexpected("content type " + essence + " is not implemented");
  }

  call.headers = std::move(request.headers);
  return call;
}

// ---------------------------------------------------------------------------
// Replies
// ---------------------------------------------------------------------------

namespace {

HttpResponse text_response(int status, std::string body) {
  HttpResponse response;
  response.status = status;
  response.headers.set("Content-Type", "text/plain");
  response.body = std::move(body);
  return response;
}

// The scheme's one answer to a request: later answers are dropped, and every
// answer gets the CORS headers the page needs to read Kavra-Response.
class ReplyOnce {
 public:
  explicit ReplyOnce(HttpResponder respond) : respond_(std::move(respond)) {}

  void send(HttpResponse response) {
    HttpResponder respond;
    {
      std::lock_guard lock(mutex_);
      if (sent_) return;
      sent_ = true;
      respond = std::move(respond_);
    }
    if (!respond) return;
    response.headers.set("Access-Control-Allow-Origin", "*");
    response.headers.set("Access-Control-Expose-Headers", "Kavra-Response");
    try {
      respond(std::move(response));
    } catch (...) {
      // The host could not deliver it; there is nobody left to tell.
    }
  }

 private:
  std::mutex mutex_;
  HttpResponder respond_;
  bool sent_ = false;
};

}  // namespace

HttpResponse ipc_response(InvokeResult result) {
  HttpResponse response;
  response.status = 200;
  switch (result.kind) {
    case InvokeResult::Kind::Json:
      response.headers.set("Content-Type", std::string(kJsonType));
      response.headers.set("Kavra-Response", "ok");
      break;
    case InvokeResult::Kind::Raw:
      response.headers.set("Content-Type", std::string(kOctetStream));
      response.headers.set("Kavra-Response", "ok");
      break;
    case InvokeResult::Kind::Error:
      response.headers.set("Content-Type", std::string(kJsonType));
      response.headers.set("Kavra-Response", "error");
      break;
  }
  response.body = std::move(result.body);
  return response;
}

IpcScheme::IpcScheme(Router& router, const shell::WebViewDirectory& webviews)
    : router_(router), webviews_(webviews) {}

void IpcScheme::handle(const shell::WebViewRef& webview, HttpRequest request,
                       HttpResponder respond) const {
  auto reply = std::make_shared<ReplyOnce>(std::move(respond));
  try {
    if (request.method == "OPTIONS") {
      HttpResponse response;
      response.status = 200;
      response.headers.set("Access-Control-Allow-Headers", "*");
      // Every command has a URL of its own, and an engine asks again for each
      // one once its cached answer expires (Chromium: after 5 seconds unless
      // told otherwise). Each preflight is a round trip through the program:
      // the answer is kept for as long as Chromium allows (2 hours).
      response.headers.set("Access-Control-Max-Age", "7200");
      reply->send(std::move(response));
      return;
    }
    if (request.method != "POST") {
      reply->send(text_response(405, "only POST and OPTIONS are allowed"));
      return;
    }
    if (!webviews_.is_current(webview)) {
      reply->send(text_response(500, "failed to acquire webview reference"));
      return;
    }
    if (request.body.size() > kMaxRequestBody) {
      reply->send(text_response(kBodyTooLargeStatus, kBodyTooLargeText));
      return;
    }
    // A large body's byte-array members are read straight into bytes; a
    // small call does not look its command up for that.
    std::span<const std::string_view> byte_members;
    if (request.body.size() >= kByteMembersMinBody) {
      byte_members = router_.byte_array_members(ipc_command_name(request.url));
    }
    auto call = parse_ipc_request(std::move(request), byte_members);
    if (!call) {
      reply->send(text_response(500, std::move(call).error()));
      return;
    }
    // No fallback answer after this: a call the router discards (wrong key)
    // must stay unanswered.
    router_.route(std::move(*call), webview,
                  [reply](InvokeResult result) { reply->send(ipc_response(std::move(result))); });
  } catch (const std::exception& e) {
    reply->send(text_response(500, e.what()));
  } catch (...) {
    reply->send(text_response(500, "request failed"));
  }
}

}  // namespace quenora::bridge
