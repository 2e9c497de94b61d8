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

#include <string>
#include <string_view>
#include <vector>

namespace quenora::host::win32 {

// `program_path` is what the system names as the running program, used when
// the command line is empty. Works on UTF-8 and on UTF-16 text alike: every
// character the rules look at is ASCII.
std::vector<std::string> split_windows_command_line(std::string_view command_line,
                                                    std::string_view program_path);
std::vector<std::wstring> split_windows_command_line(std::wstring_view command_line,
                                                     std::wstring_view program_path);

}  // namespace quenora::host::win32
