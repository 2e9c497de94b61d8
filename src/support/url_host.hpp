// Host parsing for Url: domains (lower-cased ASCII; IDNA is out of scope),
// IPv4 addresses in all their historical notations, bracketed IPv6 addresses
// and the opaque hosts of non-special schemes.
#pragma once

#include <string>
#include <string_view>

#include "support/expected.hpp"

namespace quenora::url_host {

// Parses the host part of an authority and returns its serialization
// ("example.com", "192.168.0.1", "[::1]"). `special` selects domain parsing,
// used by http, https, ws, wss, ftp and file; other schemes get an opaque host,
// kept as written apart from percent-encoding.
Expected<std::string, std::string> parse(std::string_view input, bool special);

}  // namespace quenora::url_host
