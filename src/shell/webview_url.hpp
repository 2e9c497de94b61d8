// Where a web view goes first, and the origin the application scheme answers
// it with.
#pragma once

#include <optional>
#include <string>

#include "shell/window_config.hpp"
#include "support/expected.hpp"
#include "support/url.hpp"

namespace quenora::shell {

// The address a web view loads for a window record's `url`: an external URL
// as it is; an application path resolved against the frontend location (or
// the application scheme's address when the frontend is not a URL), with
// "index.html" standing for the base itself. Data URLs are refused.
Expected<Url, std::string> resolve_webview_url(const shell::WebviewUrl& url,
                                               const std::optional<Url>& frontend,
                                               bool use_https_scheme);

// "scheme://host[:port]" for http(s) URLs, "null" for data URLs, and the
// application-scheme address for a custom scheme ("http://<scheme>.localhost").
std::string window_origin(const Url& url, bool use_https_scheme);

}  // namespace quenora::shell
