/*
 * Tests whether a grant applies to a call, in two independent parts: GrantContext::matches checks
 * the calling page's origin, and CommandGrant::matches_labels checks the window and web view
 * labels.
 */
#include "acl/command_grant.hpp"

#include <algorithm>

namespace quenora::acl {

Expected<GrantContext, std::string> GrantContext::remote(std::string_view url_pattern) {
  auto pattern = GlobPattern::compile(url_pattern);
  if (!pattern) {
    return Unexpected("invalid remote URL pattern \"" + std::string(url_pattern) +
                      "\": " + pattern.error());
  }
  return GrantContext(std::move(*pattern));
}

std::optional<std::string> GrantContext::remote_pattern_text() const {
  if (!remote_pattern_) return std::nullopt;
  return remote_pattern_->text();
}

bool GrantContext::matches(const CallOrigin& origin) const {
  if (!remote_pattern_) return origin.is_local();
  // The origin test comes first because remote_url() holds a value only for a remote origin.
  return origin.is_remote() && remote_pattern_->matches(origin.remote_url()->serialize());
}

bool CommandGrant::matches_labels(std::string_view window_label,
                                  std::string_view webview_label) const {
  auto matches = [](std::string_view label) {
    return [label](const GlobPattern& pattern) { return pattern.matches(label); };
  };
  // One match in either list is enough, and two empty lists match nothing. A grant with only the
  // window pattern "main" covers whatever web view sits in that window.
  return std::any_of(webview_patterns.begin(), webview_patterns.end(), matches(webview_label)) ||
         std::any_of(window_patterns.begin(), window_patterns.end(), matches(window_label));
}

}  // namespace quenora::acl
