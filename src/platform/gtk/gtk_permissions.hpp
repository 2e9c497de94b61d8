// What a page may use of the user's machine beyond the page itself:
// notifications, the location, reading the clipboard, the camera and the
// microphone. A page of the hosted application's origin is asked about in a
// dialog of its window naming that origin and what it wants; the answer
// holds for that origin and kind for the rest of the run (every window).
// Pages of any other origin are refused without asking. Kinds not listed
// here keep the engine's own answer (a refusal).
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace quenora::host::gtk {

// Answers the permission requests of `view`, whose pages count as the
// hosted application's when their origin is the origin of `application_url`
// (the address the view was made with).
void ask_permissions(WebKitWebView* view, const std::string& application_url);

// The origin text of `uri` ("https://host:port"), empty when it has none.
std::string origin_of(const std::string& uri);

}  // namespace quenora::host::gtk
