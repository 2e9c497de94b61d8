// Addresses the engine does not show. A link to "mailto:", "tel:" or
// another scheme an application of the desktop handles is handed to that
// application, and the page stays where it is; the engine's own schemes
// (web addresses, "file:", "data:", "blob:", "about:", "javascript:") and
// the shell's custom schemes stay the engine's. Free of any toolkit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quenora::host {

enum class LinkTarget {
  Engine,   // the engine loads it (or refuses it by its own rules)
  Desktop,  // the desktop's default handler of the scheme gets it
};

// Where a navigation to `url` goes. `custom_schemes` are the shell's
// schemes of the web view. An address without a valid scheme is the
// engine's (it reports the error).
LinkTarget link_target(std::string_view url, const std::vector<std::string>& custom_schemes);

}  // namespace quenora::host
