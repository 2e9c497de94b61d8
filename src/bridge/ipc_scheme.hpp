// The "ipc" custom scheme: the page's primary invoke transport. A page POSTs
// to http://ipc.localhost/<percent-encoded command> with its callback ids,
// invoke key and content type in headers; the answer is an HTTP response the
// page script decodes. Also home of the page-JSON reader both transports use.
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
#include "support/json.hpp"

namespace quenora::bridge {

// ---------------------------------------------------------------------------
// Reading JSON that came from a page.
//
// Containers may nest at most kPageJsonDepthLimit deep: copying, printing or
// comparing a value recurses once per level, so deeper input is refused here
// rather than exhausting a stack later. Failures carry the parser's own
// message ("parse error at line 1, column 5: syntax error while parsing ...").
// ---------------------------------------------------------------------------
inline constexpr std::size_t kPageJsonDepthLimit = 128;

// One step from the outermost value down to an object: a member name, or an
// index for an element of an array.
struct JsonStep {
  bool in_array = false;
  std::string_view key;
  std::size_t index = 0;
};

// Says whether `member` may appear only once in the object at `object_path`
// (empty path: the outermost value). A repeated member of such an object fails
// the read with "duplicate field `<member>`"; elsewhere the last value wins.
using UniqueMemberRule =
    std::function<bool(std::span<const JsonStep> object_path, std::string_view member)>;

// Members of the outermost object named in `byte_members` may come back as
// packed bytes (see support/plain_json.hpp) when they are arrays of integers
// 0..255; only for members that a byte-array reader takes.
Expected<Json, std::string> read_page_json(std::string_view text,
                                           const UniqueMemberRule& unique_member = {},
                                           std::span<const std::string_view> byte_members = {});

// ---------------------------------------------------------------------------
// The scheme handler.
// ---------------------------------------------------------------------------

// Turns a POST into the call it carries, or the text of the first problem in
// this order: command (from the path), Content-Type, Kavra-Invoke-Key, Origin,
// Kavra-Callback, Kavra-Error, body. The body is moved into the call, not
// copied. No side effects, so it can be driven by a fuzzer. `byte_members` are
// the body's members that the command reads as byte arrays (read_page_json).
Expected<InvokeRequest, std::string> parse_ipc_request(
    HttpRequest request, std::span<const std::string_view> byte_members = {});

// The command a request names: its percent-decoded path.
std::string ipc_command_name(std::string_view url);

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
