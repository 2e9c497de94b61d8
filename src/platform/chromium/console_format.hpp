// The page's console messages as a development build writes them, from the
// protocol's description of the values (Runtime.consoleAPICalled,
// Runtime.exceptionThrown): every argument, objects and arrays summarised as
// the inspector's console shows them on one line, errors with their stack.
//
//   console.log('saved %s in %d ms', 'cart', 12.7, {id: 4, tags: ['a']})
//     saved cart in 12 ms {id: 4, tags: Array(1)}
//
// - the first argument, when it is a string, is a format: %s (the value as
//   String() gives it, which the engine has done before the message comes), %d and %i (a number's
//   integer part, NaN for what is no number), %f (a number), %o and %O (a summary, strings in
//   quotes), %c (its style argument is dropped), %% (a percent sign); a
//   directive without an argument left stays as it is; the arguments the
//   format does not use follow, separated by spaces;
// - strings as they are; numbers, booleans, null, undefined, big integers
//   (12n) and symbols as JavaScript writes them; functions as ƒ name();
// - objects one level deep, as the protocol previews them: at most 5
//   properties, arrays at most 100 elements, "…" for the rest; a value
//   inside as its kind ({…} for a plain object, Array(3), Map(2), the class
//   name), a string inside in quotes, an accessor as (...):
//     {id: 4, tags: Array(1), owner: {…}}   (2) [1, 'two']   Point {x: 1, y: 2}
//     Map(1) {'a' => 1}   Set(2) {1, 2}
// - an error as its first line ("TypeError: x is undefined") where it
//   stands, and the frames of its stack as further lines after the message.
//
// The lines are plain text: control characters are escaped when they are
// written (host/developer_tools.hpp). The GTK host's web-process extension
// writes the same summaries from the page's own values (console_script.hpp).
#pragma once

#include <string>
#include <vector>

#include "support/json.hpp"

namespace quenora::host::chromium {

// The message of Runtime.consoleAPICalled's `args` (RemoteObjects).
std::vector<std::string> console_lines(const Json& args);

// An uncaught exception: Runtime.exceptionThrown's `exceptionDetails`
// ("Uncaught TypeError: x is undefined" and the stack's frames).
std::vector<std::string> exception_lines(const Json& details);

// The level word for a console call's type: log, info, warn, error or debug
// (warning is warn, assert is error, every other type is log).
std::string console_level(const std::string& type);

}  // namespace quenora::host::chromium
