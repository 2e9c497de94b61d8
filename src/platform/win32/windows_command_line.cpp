/*
 * Splits one command line into the program path and its arguments in a single left-to-right scan.
 * Both public overloads run the same template, for narrow and wide text. The index i carries on
 * from the program path loop into the argument loop, which builds one argument at a time in
 * current.
 */
#include "platform/win32/windows_command_line.hpp"

namespace quenora::host::win32 {
namespace {

template <class CharT>
bool is_separator(CharT c) {
  return c == CharT(' ') || c == CharT('\t');
}

template <class CharT>
std::vector<std::basic_string<CharT>> split(std::basic_string_view<CharT> line,
                                            std::basic_string_view<CharT> program_path) {
  using String = std::basic_string<CharT>;
  constexpr CharT kQuote('"');
  constexpr CharT kBackslash('\\');

  std::vector<String> args;
  if (line.empty()) {
    args.emplace_back(program_path);
    return args;
  }

  std::size_t i = 0;
  const std::size_t n = line.size();

  // The program path: quotes toggle, nothing is escaped.
  {
    // A line that starts with a space ends this loop at once, so the first element is then empty
    // rather than program_path.
    String program;
    bool quoted = false;
    for (; i < n; ++i) {
      const CharT c = line[i];
      if (c == kQuote) {
        quoted = !quoted;
      } else if (!quoted && is_separator(c)) {
        break;
      } else {
        program.push_back(c);
      }
    }
    args.push_back(std::move(program));
  }
  while (i < n && is_separator(line[i])) ++i;

  String current;
  bool quoted = false;
  bool was_quoted = false;  // keeps an empty "" argument
  while (i < n) {
    const CharT c = line[i];
    // The whole run is counted first, since its meaning depends on whether a quote follows. Three
    // backslashes and a quote give one backslash and a literal quote; two give one backslash and
    // leave the quote to toggle.
    if (c == kBackslash) {
      std::size_t count = 0;
      while (i < n && line[i] == kBackslash) {
        ++count;
        ++i;
      }
      if (i < n && line[i] == kQuote) {
        current.append(count / 2, kBackslash);
        if (count % 2 == 1) {
          current.push_back(kQuote);
          ++i;
        }
        // An even run leaves the quote to be read below as a toggle.
      } else {
        current.append(count, kBackslash);
      }
      continue;
    }
    if (c == kQuote) {
      // Quoting stays on after the pair: "a""b" becomes a"b.
      if (quoted && i + 1 < n && line[i + 1] == kQuote) {
        current.push_back(kQuote);
        i += 2;
        continue;
      }
      quoted = !quoted;
      was_quoted = true;
      ++i;
      continue;
    }
    if (!quoted && is_separator(c)) {
      args.push_back(std::move(current));
      // A moved-from string has unspecified contents, so it is emptied before the next argument.
      current.clear();
      was_quoted = false;
      while (i < n && is_separator(line[i])) ++i;
      continue;
    }
    current.push_back(c);
    ++i;
  }
  // An unclosed quote still yields its argument; trailing separators add none.
  if (!current.empty() || was_quoted) args.push_back(std::move(current));
  return args;
}

}  // namespace

std::vector<std::string> split_windows_command_line(std::string_view command_line,
                                                    std::string_view program_path) {
  return split<char>(command_line, program_path);
}

std::vector<std::wstring> split_windows_command_line(std::wstring_view command_line,
                                                     std::wstring_view program_path) {
  return split<wchar_t>(command_line, program_path);
}

}  // namespace quenora::host::win32
