// The custom schemes' addresses as a web view's page requests them: a page
// asks for http(s)://<scheme>.localhost/..., which a host hands to the
// scheme's handler as <scheme>://localhost/... . Shared by the hosts (and the
// GTK host's web-process extension); free of any toolkit.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/text.hpp"

namespace quenora::host {

// Maps a request for "http(s)://<name>.localhost<rest>" of a listed scheme
// to "<name>://localhost<rest>", where <rest> is empty or starts with "/",
// ":", "?" or "#". Any other URL yields nullopt and goes out unchanged.
inline std::optional<std::string> map_scheme_url(std::string_view url,
                                                 const std::vector<std::string>& schemes) {
  std::string_view rest;
  if (url.size() >= 7 && ascii_iequals(url.substr(0, 7), "http://")) {
    rest = url.substr(7);
  } else if (url.size() >= 8 && ascii_iequals(url.substr(0, 8), "https://")) {
    rest = url.substr(8);
  } else {
    return std::nullopt;
  }
  constexpr std::string_view kLocalhost = "localhost";
  for (const auto& name : schemes) {
    if (name.empty() || rest.size() < name.size() + 1 + kLocalhost.size()) continue;
    if (!ascii_iequals(rest.substr(0, name.size()), name) || rest[name.size()] != '.') continue;
    std::string_view after_dot = rest.substr(name.size() + 1);
    if (!ascii_iequals(after_dot.substr(0, kLocalhost.size()), kLocalhost)) continue;
    std::string_view tail = after_dot.substr(kLocalhost.size());
    if (!tail.empty() && tail[0] != '/' && tail[0] != ':' && tail[0] != '?' && tail[0] != '#') {
      continue;
    }
    std::string mapped;
    mapped.reserve(name.size() + 3 + after_dot.size());
    mapped.append(name).append("://").append(after_dot);
    return mapped;
  }
  return std::nullopt;
}

}  // namespace quenora::host
