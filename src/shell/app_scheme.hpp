// The application scheme ("kavra"): serves the shell's embedded page assets
// at http://kavra.localhost/. The hosted application is loaded from its own
// origin, so this build embeds no assets and every request is answered with
// the "asset not found" error response.
#pragma once

#include <map>
#include <string>

#include "support/http.hpp"

namespace quenora::shell {

// Embedded page assets by key ("index.html", "css/app.css", ...).
using AssetTable = std::map<std::string, std::string>;

// Answers one request whose URL the web view mapped to "kavra://localhost/<path>".
// `window_origin` is the requesting web view's origin, sent back in
// Access-Control-Allow-Origin on every answer.
HttpResponse answer_app_scheme(const HttpRequest& request, const AssetTable& assets,
                               const std::string& window_origin);

}  // namespace quenora::shell
