// The plain rules between the shell's web-view options and requests and
// what WebView2 takes and gives: request filters and URL mapping for the
// custom schemes, response headers, browser arguments, settings, runtime
// versions. No COM and no window here, so every rule is tested on its own.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.hpp"
#include "platform/win32/webview2_abi.hpp"
#include "support/http.hpp"

namespace quenora::host::win32::webview2 {

// The URL pattern of the request filter of a custom scheme: "http://ipc.*"
// ("https://" with `https`).
std::wstring request_filter(std::string_view scheme, bool https);

// A request caught by a scheme's filter: the scheme and the URL its handler
// sees, "<scheme>://" in place of "http(s)://<scheme>.". Only the host
// "<scheme>.localhost" is the scheme's; the filter's other catches
// ("http://ipc.example.com/") are no request of ours.
struct SchemeRequestUrl {
  std::string scheme;
  std::string url;
};
std::optional<SchemeRequestUrl> map_request_url(std::string_view uri,
                                                const std::vector<std::string>& schemes,
                                                bool https);

// The browser arguments of the environment: the record's own when it gives
// them, else the shell's, with the proxy when there is one.
std::wstring browser_arguments(const std::optional<std::string>& additional,
                               const std::optional<std::string>& proxy_url);

// The headers argument of CreateWebResourceResponse: "Name: value" lines
// joined with CRLF. A header whose name is not an HTTP token or whose value
// holds a line break or NUL is left out, so no answer can add headers of
// its own making.
std::wstring response_headers_text(const Headers& headers);
bool is_sendable_header(std::string_view name, std::string_view value);
// The reason phrase of a status code ("OK", "Payload Too Large", ...).
std::wstring reason_phrase(int status);

// A runtime version, four dot-separated numbers (missing ones are 0).
using Version = std::array<unsigned long, 4>;
std::optional<Version> parse_version(std::wstring_view text);
// The version of an installed runtime: the last component of its folder.
std::wstring version_of_install_folder(std::wstring_view folder);
// Whether `version` is at least the oldest runtime the shell works with.
bool is_supported_version(std::wstring_view version);

// WEBVIEW2_RELEASE_CHANNEL_PREFERENCE: "1" searches the least stable
// channel first; anything else the most stable.
COREWEBVIEW2_CHANNEL_SEARCH_KIND channel_search_kind(std::wstring_view preference);

// The core web view's settings for a web view.
struct CoreSettings {
  bool status_bar = false;
  bool scripts = true;
  bool zoom_control = false;
  bool pinch_zoom = false;
  bool dev_tools = false;
  bool context_menus = true;
  bool accelerator_keys = true;
  bool general_autofill = true;
  bool swipe_navigation = false;
  bool non_client_regions = true;
  std::optional<std::wstring> user_agent;
};
CoreSettings core_settings(const WebViewOptions& options);

// The controller's default background: the record's colour (opaque unless
// its alpha is 0), fully transparent for a transparent window, or nothing
// (WebView2's own white).
std::optional<COREWEBVIEW2_COLOR> default_background(const WebViewOptions& options);
// A colour of the web-view commands (0xRRGGBBAA; none: opaque white).
COREWEBVIEW2_COLOR background_color(std::optional<std::uint32_t> rgba);

// What a window under the dark theme is painted with where nothing else is
// asked for (0xRRGGBBAA): the dark surface of Windows' own windows.
inline constexpr std::uint32_t kDarkWindowRgba = 0x202020FFu;
// The controller's background until the page first paints: the record's
// colour as default_background() says, else under a dark window the
// window's own, so that no white shows before the page does; nothing for
// a light window (WebView2's own white).
std::optional<COREWEBVIEW2_COLOR> first_background(const WebViewOptions& options, bool dark);

// A message of the drop script (webview2_drop_script.hpp): its kind and the
// cursor in physical pixels of the web view. Null when it is malformed.
struct DragMessage {
  DragEvent::Kind kind = DragEvent::Kind::Enter;
  long x = 0;
  long y = 0;
};
std::optional<DragMessage> parse_drag_message(std::string_view text);

// A predefined Edit menu item as the key press of its shortcut, for the
// DevTools-protocol method Input.dispatchKeyEvent: the key going down with
// the engine's editing command attached (what the shortcut itself runs, with
// the clipboard rights a key press has), then up. Parameters as JSON text.
inline constexpr wchar_t kDispatchKeyEvent[] = L"Input.dispatchKeyEvent";
struct EditingKeys {
  std::wstring down;
  std::wstring up;
};
EditingKeys editing_keys(EditingCommand command);

// What a failed process means for the page: a reason when the page is gone
// (the shell reloads it), nullopt when it is not (a frame, a helper).
std::optional<std::string> page_loss_reason(COREWEBVIEW2_PROCESS_FAILED_KIND kind);

}  // namespace quenora::host::win32::webview2
