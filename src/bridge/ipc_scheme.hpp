// The "ipc" custom scheme: the page's primary invoke transport. A page POSTs
// to http://ipc.localhost/<percent-encoded command> with its callback ids,
// invoke key and content type in headers; the answer is an HTTP response the
// page script decodes.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "bridge/invoke.hpp"
#include "bridge/router.hpp"
#include "shell/webview_directory.hpp"
#include "support/expected.hpp"
#include "support/http.hpp"

namespace quenora::bridge {

// The members of a command's payload that it reads as byte arrays, by the
// command's full name ("plugin:image|new").
using ByteArrayMembers = std::function<std::span<const std::string_view>(std::string_view cmd)>;

// Below this many body bytes a call's byte arrays are read as plain JSON and
// `byte_array_members` is not asked.
inline constexpr std::size_t kByteArrayMembersMinBody = 16 * 1024;

// Turns a POST into the call it carries, or the text of the first problem in
// this order: command (from the path), Content-Type, Kavra-Invoke-Key, Origin,
// Kavra-Callback, Kavra-Error, body. The body is moved into the call, not
// copied. No side effects of its own, so it can be driven by a fuzzer. A JSON
// body of at least kByteArrayMembersMinBody bytes has the members that
// `byte_array_members` names for the call's command read as packed bytes
// (read_page_json).
Expected<InvokeRequest, std::string> parse_ipc_request(
    HttpRequest request, const ByteArrayMembers& byte_array_members = {});

// The HTTP reply for a call's result (always 200; Kavra-Response ok/error).
// The CORS headers every answer of the scheme carries are added by the handler.
HttpResponse ipc_response(InvokeResult result);

class IpcScheme {
 public:
  IpcScheme(Router& router, const shell::WebViewDirectory& webviews);

  // Answers `request` from `webview` through `respond`, at most once, possibly
  // later from another thread. A call with a wrong invoke key is never answered.
  // Never throws.
  void handle(const shell::WebViewRef& webview, HttpRequest request, HttpResponder respond) const;

 private:
  Router& router_;
  const shell::WebViewDirectory& webviews_;
};

}  // namespace quenora::bridge
