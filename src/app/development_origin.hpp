// The hosted application's origin for one run of a development build: the
// text a web developer gives to point the shell at their own server.
#pragma once

#include <string>
#include <string_view>

#include "host/developer_tools.hpp"
#include "support/expected.hpp"
#include "support/url.hpp"

namespace quenora::app {

// Parses `text` as a URL (WHATWG rules) and accepts it when its scheme is
// http or https; the error says what is wrong with it, quoting the text.
Expected<Url, std::string> parse_development_origin(std::string_view text);

// The certificate a development build trusts for `origin`, from the PEM text
// of a file (its first CERTIFICATE block). The origin must be https: the
// certificate is for the web developer's own server and for no other. The
// error says what is wrong.
Expected<host::TrustedCertificate, std::string> development_certificate(std::string_view pem_text,
                                                                        const Url& origin);

}  // namespace quenora::app
