// What a development build of the program gives the hosted application's
// web developers, per web view. The program decides once, at start-up, from
// how it was built; the shipped program leaves everything off. Each host does
// what its engine allows:
//  - inspector: the engine's developer tools, opened with F12 and
//    Ctrl+Shift+I;
//  - reload_keys: F5 and Ctrl+R load the page again (a new document, as any
//    reload);
//  - console: the page's console messages go to standard error, one line
//    each (`console_line`).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenora::host {

//  - certificate: the web developer's own server's certificate, trusted for
//    the development origin's host only (a self-signed one, say); each host
//    trusts it as its engine allows (trusted_certificate below).

// One certificate a development build trusts for one host, whatever its
// issuer: WebKitGTK takes it as the host's certificate exception, Chromium
// takes its public key's SHA-256 hash in its allow-list (which holds for any
// host that shows that key: only the developer's own server has the key),
// WebView2 lets the development origin's requests go on when their server
// shows exactly this certificate.
struct TrustedCertificate {
  std::string pem;   // the certificate's PEM block, "-----BEGIN CERTIFICATE-----" to END
  std::string der;   // the same certificate's bytes
  std::string host;  // the development origin's host, as its URL writes it
  std::optional<std::uint16_t> port;  // and its port, unless it is https's own (443)
};

struct DeveloperTools {
  bool inspector = false;
  bool reload_keys = false;
  bool console = false;
  std::optional<TrustedCertificate> certificate;

  bool any() const { return inspector || reload_keys || console || certificate; }
  static DeveloperTools all() { return {true, true, true, std::nullopt}; }
};

// Which keys a development build keeps for itself. `control` and `shift` are
// the modifiers held; `key` is the key's name as keys.hpp spells it ("F12",
// "I", "R", "F5"; letters in either case).
enum class DeveloperKey { None, Inspector, Reload };
DeveloperKey developer_key(std::string_view key, bool control, bool shift, bool alt);

// One console message as standard error shows it:
//   [page console] warn app.js:12: text
// `level` is the engine's level word (log, info, warn, error, debug); the
// source is shortened to its file name; a line of 0 is left out, as is a
// source the engine did not give. Control characters in the text are
// escaped (console_escape): one message, one line.
std::string console_line(std::string_view level, std::string_view text, std::string_view source,
                         std::uint32_t line);

// A message of several lines: the first as console_line shows it, every
// further one (the frames of an error's stack) on a line of its own,
// indented by four spaces. Each line is escaped as console_line escapes.
//   [page console] error app.js:12: failed: Error: boom
//       at load (http://127.0.0.1:5173/src/app.js:12:11)
std::string console_message(std::string_view level, const std::vector<std::string>& lines,
                            std::string_view source, std::uint32_t line);

// Every control character of `text` (U+0000 to U+001F, U+007F and U+0080 to
// U+009F) as an escape, so that a page can neither break a line of standard
// error nor drive the terminal: \n, \r and \t, the others as \xHH (C0
// and DEL) or \u00HH (C1). Other text is kept as it is.
std::string console_escape(std::string_view text);

// Writes `console_line(...)` and a newline to standard error in one write.
void write_console_line(std::string_view level, std::string_view text, std::string_view source,
                        std::uint32_t line);
// Writes `console_message(...)` and a newline to standard error in one write.
void write_console_message(std::string_view level, const std::vector<std::string>& lines,
                           std::string_view source, std::uint32_t line);

}  // namespace quenora::host
