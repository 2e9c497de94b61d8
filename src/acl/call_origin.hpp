// Whether a calling page counts as local (the application's own content) or
// remote (any other site) for access control.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/url.hpp"

namespace quenora::acl {

class CallOrigin {
 public:
  static CallOrigin local() { return CallOrigin(std::nullopt); }
  static CallOrigin remote(Url page_url) { return CallOrigin(std::move(page_url)); }

  bool is_local() const { return !url_; }
  bool is_remote() const { return url_.has_value(); }
  // The calling page's URL; set only for a remote origin.
  const std::optional<Url>& remote_url() const { return url_; }

 private:
  explicit CallOrigin(std::optional<Url> url) : url_(std::move(url)) {}
  std::optional<Url> url_;
};

// What the classification reads besides the page URL.
struct OriginConfig {
  // The external frontend's base URL; when absent, the application scheme URL
  // stands in for it.
  std::optional<Url> frontend_base_url;
  // Names of the custom URL schemes registered with the shell ("ipc", "kavra").
  std::vector<std::string> custom_schemes;
};

// The scheme name of local application content.
inline constexpr std::string_view kAppSchemeName = "kavra";

// "http://kavra.localhost", or "https://kavra.localhost" when `https` is set.
const Url& app_scheme_url(bool https);

// First matching rule wins:
// 1. same scheme as the application scheme URL (built for the page's own
//    http/https choice) and the same domain: local;
// 2. same scheme, host and port (default ports filled in) as the hierarchical
//    frontend base URL: local, whatever the path;
// 3. same scheme as the application scheme URL and a domain "<name>.localhost"
//    where <name> is a registered custom scheme: local;
// 4. otherwise remote, carrying the page URL.
CallOrigin classify_call_origin(const Url& page_url, const OriginConfig& config);

}  // namespace quenora::acl
