/*
 * Maps developer key chords to actions and turns page console messages into single lines on
 * standard error. `developer_key` depends on its arguments alone. `write_console_line` has
 * `console_line` build the text, which shortens the source through `file_name`, and then writes
 * the finished line. Nothing here keeps state or checks whether the tools are switched on.
 */
#include "host/developer_tools.hpp"

#include <cstdio>

namespace quenora::host {

namespace {

bool same_letter(std::string_view key, char upper) {
  return key.size() == 1 && (key[0] == upper || key[0] == upper - 'A' + 'a');
}

// "https://host/app/main.js?v=3#x" -> "main.js"; a source without a path
// stays as it is.
std::string_view file_name(std::string_view source) {
  std::string_view path = source;
  // The query and fragment go first, so a slash inside them, as in "app.js?from=/a/b", isn't taken
  // for the last path separator.
  if (auto cut = path.find_first_of("?#"); cut != std::string_view::npos)
    path = path.substr(0, cut);
  auto scheme = path.find("://");
  std::size_t path_start = 0;
  if (scheme != std::string_view::npos) {
    path_start = path.find('/', scheme + 3);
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
  // Shift must be up here: Ctrl+Shift+R gives None, while the inspector chord needs Shift down.
  if (same_letter(key, 'R') && control && !shift) return DeveloperKey::Reload;
  return DeveloperKey::None;
}

std::string console_line(std::string_view level, std::string_view text, std::string_view source,
                         std::uint32_t line) {
  std::string out = "[page console] ";
  out.append(level.empty() ? "log" : level);
  std::string_view name = source.empty() ? std::string_view() : file_name(source);
  if (!name.empty()) {
    out.append(" ").append(name);
    if (line > 0) out.append(":").append(std::to_string(line));
  }
  out.append(": ");
  // One message, one line: line breaks inside it are shown, not kept.
  for (char c : text) {
    if (c == '\n') {
      out.append("\\n");
    } else if (c == '\r') {
      out.append("\\r");
    } else {
      out.push_back(c);
    }
  }
  return out;
}

void write_console_line(std::string_view level, std::string_view text, std::string_view source,
                        std::uint32_t line) {
  std::string out = console_line(level, text, source, line);
  out.push_back('\n');
  // The length is passed explicitly, so a NUL character in the message doesn't cut the line short.
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

}  // namespace quenora::host
