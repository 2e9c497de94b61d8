// Browser profiles (WebKit web contexts) and the custom schemes they answer.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "host/host.hpp"

namespace quenora::host::gtk {

// The profile's cookie file, inside its data folder.
inline constexpr const char* kCookieFile = "cookies.sqlite";

// The data folder of the application's profile, the one of the main window
// (and of every window record that names no data directory):
// "$XDG_DATA_HOME/<identifier>"; its cache is "$XDG_CACHE_HOME/<identifier>".
std::string application_profile_folder(const std::string& identifier);

// The web context for a window record: one per data directory (the record's
// `dataDirectory`, or the application profile when it names none), and one
// shared ephemeral context for `incognito` records; the application profile
// is the one `options.application_identifier` names. A profile keeps its
// cookies in its data folder (kCookieFile); the ephemeral one keeps them in
// memory. Contexts live as long as the process. Fails when the web-process extension is missing, or
// when the application profile is asked for and no identifier names it.
Expected<WebKitWebContext*, std::string> web_context_for(const WebViewOptions& options);

// Registers each scheme with the context once: the scheme handler, and the
// scheme as secure (so that https pages may use it) and CORS-enabled. Web
// processes already running learn the new names too.
Expected<void, std::string> register_custom_schemes(WebKitWebContext* context,
                                                    const std::vector<std::string>& schemes);

// Finishes a scheme request with a response. Main thread.
void finish_scheme_request(WebKitURISchemeRequest* request, HttpResponse response);

// Whether `name` may be registered as a custom scheme.
bool valid_custom_scheme(const std::string& name);

}  // namespace quenora::host::gtk
