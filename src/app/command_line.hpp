// The program's arguments as Windows splits a command line. The shell takes
// no options; the arguments are only captured (into the environment record).
//
// Rules, for the text after the program path:
//   - spaces and tabs outside double quotes separate arguments (runs of them
//     count once); inside quotes they are part of the argument;
//   - a double quote toggles quoting; inside quotes, two double quotes give
//     one literal quote;
//   - 2n backslashes followed by a quote give n backslashes and the quote
//     toggles; 2n+1 backslashes followed by a quote give n backslashes and a
//     literal quote; backslashes anywhere else are literal;
//   - an argument that was quoted is kept even when empty ("" is one empty
//     argument).
// The program path itself takes no backslash processing: quotes toggle and
// are dropped, and it ends at the first space or tab outside quotes.
// An empty command line yields the program path alone.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quenora::app {

// `program_path` is what the system names as the running program, used when
// the command line is empty. Works on UTF-8 and on UTF-16 text alike: every
// character the rules look at is ASCII.
std::vector<std::string> split_windows_command_line(std::string_view command_line,
                                                    std::string_view program_path);
std::vector<std::wstring> split_windows_command_line(std::wstring_view command_line,
                                                     std::wstring_view program_path);

// One argument (not the program path) written so that the rules above read it
// back unchanged: as it is when it has no space, tab, newline, vertical tab or
// quote and is not empty; else in quotes, with every quote escaped and the
// backslashes before a quote or before the closing quote doubled.
std::string quote_windows_argument(std::string_view argument);

// A whole command line for `argv` (program path first), for hosts that are
// handed argv rather than the command line. The program path is put in quotes
// when it holds a space or tab or is empty; as on Windows, a program path
// cannot hold a quote.
std::string join_windows_command_line(std::span<const std::string> argv);

}  // namespace quenora::app
