/*
 * Turns shell options and requests into the text, structs and enums WebView2 takes, and parses
 * what comes back from it. For custom schemes, request_filter() gives a broad pattern and
 * map_request_url() then narrows what that pattern caught and rewrites the URL. Versions, drag
 * messages and URLs that do not fit come back as nullopt, and an unsendable header is dropped, so
 * callers get a complete value or none.
 */
#include "platform/win32/webview2_mapping.hpp"

#include <charconv>
#include <cwchar>

#include "platform/win32/webview2_drop_script.hpp"
#include "support/text.hpp"
#include "support/url.hpp"
#include "support/utf16.hpp"

namespace quenora::host::win32::webview2 {
namespace {

// The shell's own browser arguments: no Edge-only pop-up UI, PDF viewer
// UI or SmartScreen checks, and media that may play without a gesture.
constexpr wchar_t kShellBrowserArguments[] =
    L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
    L"--autoplay-policy=no-user-gesture-required";

// RFC 9110 token characters.
bool is_token_char(char c) {
  // Spelled-out ranges do not depend on the locale as isalnum() does, and they refuse the bytes of
  // non-ASCII UTF-8.
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

}  // namespace

std::wstring request_filter(std::string_view scheme, bool https) {
  return wide_from_utf8(std::string(https ? "https://" : "http://") + std::string(scheme) + ".*");
}

std::optional<SchemeRequestUrl> map_request_url(std::string_view uri,
                                                const std::vector<std::string>& schemes,
                                                bool https) {
  const std::string_view http = https ? "https://" : "http://";
  for (const std::string& scheme : schemes) {
    const std::string prefix = std::string(http) + scheme + ".";
    if (!ascii_istarts_with(uri, prefix)) continue;
    // The filter also lets through other hosts under the same name
    // (http://ipc.example.com/): those are real sites, on their way to the
    // network, and none of ours.
    const std::string_view rest = uri.substr(prefix.size());
    constexpr std::string_view kHost = "localhost";
    if (!ascii_istarts_with(rest, kHost)) return std::nullopt;
    // The host has to end here, or be followed by a path, query or fragment.
    // "localhost.example.com" only begins like ours and is refused, as is "localhost:8080".
    if (rest.size() > kHost.size() &&
        std::string_view("/?#").find(rest[kHost.size()]) == std::string_view::npos) {
      return std::nullopt;
    }
    return SchemeRequestUrl{scheme, scheme + "://" + std::string(rest)};
  }
  return std::nullopt;
}

std::wstring browser_arguments(const std::optional<std::string>& additional,
                               const std::optional<std::string>& proxy_url) {
  // Arguments that are present, even as an empty string, replace the shell's own entirely, and the
  // proxy is then not added.
  if (additional) return wide_from_utf8(*additional);
  std::wstring arguments = kShellBrowserArguments;
  if (proxy_url) {
    auto url = Url::parse(*proxy_url);
    if (url && url->host() && (url->scheme() == "http" || url->scheme() == "socks5")) {
      const auto port = url->port_or_known_default();
      std::string proxy = " --proxy-server=";
      proxy += url->scheme();
      proxy += "://";
      proxy += *url->host();
      if (port) {
        proxy += ':';
        proxy += std::to_string(*port);
      }
      arguments += wide_from_utf8(proxy);
    }
  }
  return arguments;
}

bool is_sendable_header(std::string_view name, std::string_view value) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!is_token_char(c)) return false;
  }
  // The length 3 is needed: built from the bare literal, the view would stop at the NUL and never
  // search for it.
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::wstring response_headers_text(const Headers& headers) {
  std::string text;
  for (const auto& [name, value] : headers) {
    if (!is_sendable_header(name, value)) continue;
    // Testing the text rather than the position keeps a skipped first header from leaving an empty
    // line at the start. The last header gets no line break after it.
    if (!text.empty()) text += "\r\n";
    text += name;
    text += ": ";
    text += value;
  }
  return wide_from_utf8(text);
}

std::wstring reason_phrase(int status) {
  switch (status) {
    case 200:
      return L"OK";
    case 201:
      return L"Created";
    case 204:
      return L"No Content";
    case 206:
      return L"Partial Content";
    case 301:
      return L"Moved Permanently";
    case 302:
      return L"Found";
    case 304:
      return L"Not Modified";
    case 400:
      return L"Bad Request";
    case 401:
      return L"Unauthorized";
    case 403:
      return L"Forbidden";
    case 404:
      return L"Not Found";
    case 405:
      return L"Method Not Allowed";
    case 413:
      return L"Payload Too Large";
    case 500:
      return L"Internal Server Error";
    case 501:
      return L"Not Implemented";
    case 503:
      return L"Service Unavailable";
    default:
      // Unlisted codes get a generic phrase: 202 gives "OK", 418 gives "Error".
      return status >= 200 && status < 300 ? L"OK" : L"Error";
  }
}

// Reads one run of digits per turn, each followed by the end or a dot. "120.0.2210" gives {120, 0,
// 2210, 0}, while "120." and "120.0 beta" are refused.
std::optional<Version> parse_version(std::wstring_view text) {
  Version version{};
  std::size_t part = 0;
  std::size_t at = 0;
  while (true) {
    // Checked before anything is stored, so a fifth part is refused rather than written past the
    // array.
    if (part == version.size()) return std::nullopt;
    std::size_t digits = 0;
    unsigned long value = 0;
    while (at < text.size() && text[at] >= L'0' && text[at] <= L'9') {
      // Nine digits reach at most 999,999,999, which fits the 32-bit unsigned long of Windows, so
      // the sum below cannot overflow. Leading zeros count as digits too.
      if (++digits > 9) return std::nullopt;
      value = value * 10 + static_cast<unsigned long>(text[at] - L'0');
      ++at;
    }
    if (digits == 0) return std::nullopt;
    version[part++] = value;
    if (at == text.size()) return version;
    if (text[at] != L'.') return std::nullopt;
    ++at;
  }
}

std::wstring version_of_install_folder(std::wstring_view folder) {
  // Without this a folder ending in a separator would give an empty version. A path of nothing but
  // separators still does, and parse_version() refuses that.
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) {
    folder.remove_suffix(1);
  }
  const std::size_t cut = folder.find_last_of(L"\\/");
  return std::wstring(cut == std::wstring_view::npos ? folder : folder.substr(cut + 1));
}

bool is_supported_version(std::wstring_view version) {
  // Parsed once, on the first call. The dereference relies on the constant being a well-formed
  // version.
  static const Version minimum = *parse_version(kTargetCompatibleBrowserVersion);
  const auto parsed = parse_version(version);
  // The arrays compare number by number from the left, so 100 ranks above 99, which a text
  // comparison would get wrong. Text that does not parse counts as unsupported.
  return parsed && *parsed >= minimum;
}

COREWEBVIEW2_CHANNEL_SEARCH_KIND channel_search_kind(std::wstring_view preference) {
  // An exact match: "01" or an empty text selects the most stable.
  return preference == L"1" ? COREWEBVIEW2_CHANNEL_SEARCH_KIND_LEAST_STABLE
                            : COREWEBVIEW2_CHANNEL_SEARCH_KIND_MOST_STABLE;
}

CoreSettings core_settings(const WebViewOptions& options) {
  // Fields not assigned below keep the defaults of CoreSettings, such as no status bar and context
  // menus on.
  CoreSettings settings;
  settings.scripts = !options.javascript_disabled;
  settings.zoom_control = options.zoom_hotkeys;
  settings.pinch_zoom = options.zoom_hotkeys;
  settings.general_autofill = options.general_autofill;
  // The developer tools only in a development build, never for the window
  // record's `devtools` setting.
  settings.dev_tools = options.developer_tools.inspector;
  if (options.user_agent) settings.user_agent = wide_from_utf8(*options.user_agent);
  return settings;
}

std::optional<COREWEBVIEW2_COLOR> default_background(const WebViewOptions& options) {
  // Transparency is tested first and so wins over a colour given as well.
  if (options.transparent) return COREWEBVIEW2_COLOR{0, 0, 0, 0};
  if (!options.background_rgba) return std::nullopt;
  return background_color(options.background_rgba);
}

std::optional<COREWEBVIEW2_COLOR> first_background(const WebViewOptions& options, bool dark) {
  // A chosen colour or transparency comes before the theme; the dark colour only fills the gap.
  if (auto chosen = default_background(options)) return chosen;
  if (dark) return background_color(kDarkWindowRgba);
  return std::nullopt;
}

// The input has alpha in its low byte, the result has it first. 0x33669980 gives {255, 0x33, 0x66,
// 0x99}, its partial alpha raised to opaque; with a low byte of 00 the alpha would be 0.
COREWEBVIEW2_COLOR background_color(std::optional<std::uint32_t> rgba) {
  if (!rgba) return COREWEBVIEW2_COLOR{255, 255, 255, 255};
  // WebView2 takes only opaque or fully transparent backgrounds.
  return COREWEBVIEW2_COLOR{static_cast<BYTE>((*rgba & 0xFF) == 0 ? 0 : 255),
                            static_cast<BYTE>(*rgba >> 24), static_cast<BYTE>(*rgba >> 16),
                            static_cast<BYTE>(*rgba >> 8)};
}

std::optional<DragMessage> parse_drag_message(std::string_view text) {
  if (!text.starts_with(kDragMessagePrefix)) return std::nullopt;
  text.remove_prefix(kDragMessagePrefix.size());
  // The space is part of each name, so "dropped 1 2" matches none and the first number starts
  // right after the match.
  static constexpr std::pair<std::string_view, DragEvent::Kind> kinds[] = {
      {"enter ", DragEvent::Kind::Enter},
      {"over ", DragEvent::Kind::Over},
      {"leave ", DragEvent::Kind::Leave},
      {"drop ", DragEvent::Kind::Drop}};
  DragMessage message;
  bool known = false;
  for (const auto& [name, kind] : kinds) {
    if (text.starts_with(name)) {
      message.kind = kind;
      text.remove_prefix(name.size());
      known = true;
      break;
    }
  }
  if (!known) return std::nullopt;
  // Two integers, one space apart, and nothing else.
  auto number = [&](long& out) {
    const char* end = text.data() + text.size();
    // from_chars accepts a minus sign but no leading space or plus, and reports a number too large
    // for long as an error. "drop 120  45" with two spaces therefore fails.
    auto [next, error] = std::from_chars(text.data(), end, out);
    if (error != std::errc() || next == text.data()) return false;
    text.remove_prefix(static_cast<std::size_t>(next - text.data()));
    return true;
  };
  if (!number(message.x) || !text.starts_with(' ')) return std::nullopt;
  text.remove_prefix(1);
  // Text left after the second number, such as the ".5" of "45.5", makes the whole message
  // malformed.
  if (!number(message.y) || !text.empty()) return std::nullopt;
  return message;
}

EditingKeys editing_keys(EditingCommand command) {
  // The shortcut's key (Ctrl and a letter on Windows) and the engine's own
  // editing command that the shortcut runs.
  const wchar_t* name = L"copy";
  wchar_t letter = L'C';
  switch (command) {
    case EditingCommand::Copy:
      name = L"copy";
      letter = L'C';
      break;
    case EditingCommand::Cut:
      name = L"cut";
      letter = L'X';
      break;
    case EditingCommand::Paste:
      name = L"paste";
      letter = L'V';
      break;
    case EditingCommand::SelectAll:
      name = L"selectAll";
      letter = L'A';
      break;
    case EditingCommand::Undo:
      name = L"undo";
      letter = L'Z';
      break;
    case EditingCommand::Redo:
      name = L"redo";
      letter = L'Y';
      break;
  }
  // Modifier bit 2 is Ctrl.
  const std::wstring lower(1, static_cast<wchar_t>(letter - L'A' + L'a'));
  // The virtual-key codes of A to Z equal their capital ASCII letters, so the letter serves for
  // both: Cut gives code 88, key "x" and code "KeyX".
  const std::wstring key = L"\"modifiers\":2,\"windowsVirtualKeyCode\":" +
                           std::to_wstring(static_cast<int>(letter)) + L",\"key\":\"" + lower +
                           L"\",\"code\":\"Key" + std::wstring(1, letter) + L"\"";
  // Only the key going down carries the command, so it is asked for once per press; both halves
  // otherwise describe the same key.
  return EditingKeys{L"{\"type\":\"rawKeyDown\"," + key + L",\"commands\":[\"" + name + L"\"]}",
                     L"{\"type\":\"keyUp\"," + key + L"}"};
}

// A kind not listed falls to the default and counts as the page still being there, so a new kind
// that ends the page needs its own case.
std::optional<std::string> page_loss_reason(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
      return "the browser process exited";
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
      return "the page's render process exited";
    default:
      // A frame's own renderer, a hung renderer that may recover, or a
      // helper process: the page itself is still there.
      return std::nullopt;
  }
}

}  // namespace quenora::host::win32::webview2
