/*
 * Recognises the developer key combinations and turns a page's console messages into escaped text
 * on standard error. The single-text functions wrap their text in a one-element list and hand it
 * to the functions for several lines, so the format exists in one place. Writing goes through the
 * same formatter, which shortens the source and escapes each line before joining them. Nothing is
 * kept between calls.
 */
#include "host/developer_tools.hpp"

#include <cstdio>

namespace quenora::host {

namespace {

bool same_letter(std::string_view key, char upper) {
  // `upper` must be an ASCII capital: 'I' (73) - 65 + 97 gives 105, 'i'.
  return key.size() == 1 && (key[0] == upper || key[0] == upper - 'A' + 'a');
}

// "https://host/app/main.js?v=3#x" -> "main.js"; a source without a path
// stays as it is.
std::string_view file_name(std::string_view source) {
  std::string_view path = source;
  if (auto cut = path.find_first_of("?#"); cut != std::string_view::npos)
    path = path.substr(0, cut);
  auto scheme = path.find("://");
  std::size_t path_start = 0;
  if (scheme != std::string_view::npos) {
    path_start = path.find('/', scheme + 3);
    // Without a slash after the host, the last slash would be the one in "://" and the host would
    // pass for a file name.
    if (path_start == std::string_view::npos) return source;
  }
  auto slash = path.rfind('/');
  if (slash == std::string_view::npos || slash < path_start) return path;
  std::string_view name = path.substr(slash + 1);
  return name.empty() ? path : name;
}

}  // namespace

DeveloperKey developer_key(std::string_view key, bool control, bool shift, bool alt) {
  if (alt) return DeveloperKey::None;
  if (key == "F12" && !control && !shift) return DeveloperKey::Inspector;
  if (same_letter(key, 'I') && control && shift) return DeveloperKey::Inspector;
  if (key == "F5" && !control && !shift) return DeveloperKey::Reload;
  if (same_letter(key, 'R') && control && !shift) return DeveloperKey::Reload;
  return DeveloperKey::None;
}

std::string console_escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the `< 0x20` test below,
    // breaking UTF-8 text.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out.append("\\n");
    } else if (c == '\r') {
      out.append("\\r");
    } else if (c == '\t') {
      out.append("\\t");
    } else if (c < 0x20 || c == 0x7f) {
      out.append("\\x").push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xf]);
    } else if (c == 0xc2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      // U+0080 to U+009F in UTF-8: the C1 controls (CSI among them).
      const auto low = static_cast<unsigned char>(text[++i]);
      out.append("\\u00").push_back(kHex[low >> 4]);
      out.push_back(kHex[low & 0xf]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

std::string console_message(std::string_view level, const std::vector<std::string>& lines,
                            std::string_view source, std::uint32_t line) {
  std::string out = "[page console] ";
  out.append(level.empty() ? "log" : level);
  std::string_view name = source.empty() ? std::string_view() : file_name(source);
  if (!name.empty()) {
    out.append(" ").append(name);
    // The line number depends on a name being shown; alone it would say nothing.
    if (line > 0) out.append(":").append(std::to_string(line));
  }
  out.append(": ");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // This break is added outside the escaping, so line breaks within an entry stay visible as \n.
    if (i > 0) out.append("\n    ");
    out.append(console_escape(lines[i]));
  }
  return out;
}

std::string console_line(std::string_view level, std::string_view text, std::string_view source,
                         std::uint32_t line) {
  return console_message(level, {std::string(text)}, source, line);
}

void write_console_message(std::string_view level, const std::vector<std::string>& lines,
                           std::string_view source, std::uint32_t line) {
  std::string out = console_message(level, lines, source, line);
  // Added before the write so that message and newline leave in one call.
  out.push_back('\n');
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

void write_console_line(std::string_view level, std::string_view text, std::string_view source,
                        std::uint32_t line) {
  write_console_message(level, {std::string(text)}, source, line);
}

}  // namespace quenora::host
