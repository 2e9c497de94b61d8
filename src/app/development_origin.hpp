// The hosted application's origin for one run of a development build: the
// text a web developer gives to point the shell at their own server.
#pragma once

#include <string>
#include <string_view>

#include "support/expected.hpp"
#include "support/url.hpp"

namespace quenora::app {

// Parses `text` as a URL (WHATWG rules) and accepts it when its scheme is
// http or https; the error says what is wrong with it, quoting the text.
Expected<Url, std::string> parse_development_origin(std::string_view text);

}  // namespace quenora::app
