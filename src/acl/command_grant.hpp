// One resolved grant of one command, and the tables that hold grants by full
// command string.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "acl/call_origin.hpp"
#include "support/expected.hpp"
#include "support/glob.hpp"
#include "support/json.hpp"

namespace quenora::acl {

// Where a grant applies: to local pages, or to remote pages whose URL a pattern
// accepts. A remote pattern is a label-style glob matched against the page's
// whole serialized URL: a pattern without wildcards accepts exactly that URL
// text, and "https://example.com/*" accepts every page under that origin. This
// program compiles in no remote grants.
class GrantContext {
 public:
  static GrantContext local() { return GrantContext(std::nullopt); }
  static Expected<GrantContext, std::string> remote(std::string_view url_pattern);

  bool is_local() const { return !remote_pattern_; }
  // The remote URL pattern as written; absent for a local context.
  std::optional<std::string> remote_pattern_text() const;

  // A local context matches only a local origin; a remote one only a remote
  // origin whose URL its pattern accepts.
  bool matches(const CallOrigin& origin) const;

 private:
  explicit GrantContext(std::optional<GlobPattern> pattern) : remote_pattern_(std::move(pattern)) {}
  std::optional<GlobPattern> remote_pattern_;
};

struct CommandGrant {
  GrantContext context = GrantContext::local();
  std::vector<GlobPattern> window_patterns;
  std::vector<GlobPattern> webview_patterns;
  std::optional<std::uint64_t> scope_id;

  // Web-view patterns are tried first, then window patterns; each matches the
  // whole label.
  bool matches_labels(std::string_view window_label, std::string_view webview_label) const;
};

// Full command string ("plugin:window|title") to its grants, keys compared
// byte-wise.
using GrantTable = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

struct ResolvedScope {
  std::vector<Json> allow;
  std::vector<Json> deny;
};

using CommandScopeTable = std::map<std::uint64_t, ResolvedScope>;
// Manifest key to the scope that applies to all of its commands.
using GlobalScopeTable = std::map<std::string, ResolvedScope, std::less<>>;

}  // namespace quenora::acl
