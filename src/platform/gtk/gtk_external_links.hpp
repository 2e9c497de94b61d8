// Links the engine does not show ("mailto:", "tel:", ...; external_links.hpp)
// go to the desktop's default application for their scheme, and the page
// stays where it is. A scheme no application handles is said in the
// window's notice.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace quenora::host::gtk {

// When `decision` (a navigation of `view`) leads to an address the engine
// does not load, ignores it, hands the address to the desktop and answers
// true; otherwise leaves it alone and answers false.
bool hand_to_desktop(WebKitWebView* view, WebKitNavigationPolicyDecision* decision,
                     const std::vector<std::string>& custom_schemes);

}  // namespace quenora::host::gtk
