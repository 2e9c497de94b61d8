#include "bridge/ipc_scheme.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "bridge/page_json.hpp"
#include "support/media_type.hpp"
#include "support/text.hpp"
#include "support/url.hpp"

namespace quenora::bridge {

// ---------------------------------------------------------------------------
// Request parsing
// ---------------------------------------------------------------------------

namespace {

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

// The command a request names: its percent-decoded path. A name in ASCII
// (every command's) is valid UTF-8 as it is.
std::string command_name(std::string_view url) {
  std::string_view path = url_path(url);
  if (path.starts_with('/')) path.remove_prefix(1);
  std::string name = percent_decode(path);
  if (std::all_of(name.begin(), name.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return name;
  }
  return utf8_lossy(name);
}

// The essence of a visible-ASCII Content-Type; nullopt when it does not
// parse. The two types the bridge itself sends are their own essence.
std::optional<std::string_view> media_essence(const std::string& type, std::string& storage) {
  if (type == kJsonType) return kJsonType;
  if (type == kOctetStream) return kOctetStream;
  auto media = MediaType::parse(type);
  if (!media) return std::nullopt;
  storage = media->essence();
  return storage;
}

}  // namespace

Expected<InvokeRequest, std::string> parse_ipc_request(HttpRequest request,
                                                       const ByteArrayMembers& byte_array_members) {
  InvokeRequest call;
  call.cmd = command_name(request.url);

  std::string_view essence = kOctetStream;
  std::string parsed_essence;
  if (const std::string* type = request.headers.find("Content-Type");
      type != nullptr && is_visible_ascii(*type)) {
    auto media = media_essence(*type, parsed_essence);
    if (!media) return Unexpected(std::string("unknown content type"));
    essence = *media;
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
  auto origin_url = Url::parse(*origin);
  if (!origin_url) return Unexpected(std::string("Origin header is not a valid URL"));
  call.url = origin_url->serialize();

  auto callback = read_id_header(request.headers, kCallbackHeader);
  if (!callback) return Unexpected(std::move(callback).error());
  call.callback = *callback;
  auto error = read_id_header(request.headers, kErrorHeader);
  if (!error) return Unexpected(std::move(error).error());
  call.error = *error;

  if (essence == kOctetStream) {
    call.body = RawBytes{std::move(request.body)};
  } else if (essence == kJsonType) {
    if (request.body.empty() || request.body == "{}") {
      // The empty object the call was made with (a call without arguments
      // sends "{}").
    } else {
      // A large body's byte arrays are read straight into bytes; a small
      // call does not look its command up for that.
      std::span<const std::string_view> byte_members;
      if (byte_array_members && request.body.size() >= kByteArrayMembersMinBody) {
        byte_members = byte_array_members(call.cmd);
      }
      auto value = read_page_json(request.body, {}, byte_members);
      if (!value) return Unexpected(std::move(value).error());
      call.body = std::move(*value);
    }
  } else {
    return Unexpected("content type " + std::string(essence) + " is not implemented");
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
  // A new response: its headers are added, not looked for first.
  switch (result.kind) {
    case InvokeResult::Kind::Json:
      response.headers.add("Content-Type", std::string(kJsonType));
      response.headers.add("Kavra-Response", "ok");
      break;
    case InvokeResult::Kind::Raw:
      response.headers.add("Content-Type", std::string(kOctetStream));
      response.headers.add("Kavra-Response", "ok");
      break;
    case InvokeResult::Kind::Error:
      response.headers.add("Content-Type", std::string(kJsonType));
      response.headers.add("Kavra-Response", "error");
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
    auto call = parse_ipc_request(std::move(request), [this](std::string_view cmd) {
      return router_.byte_array_members(cmd);
    });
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
