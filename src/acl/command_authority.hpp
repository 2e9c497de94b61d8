// The run-time holder of the access-control tables: the permission catalogue,
// the resolved allowed and denied tables, the scope tables and whether the
// application has a manifest of its own. One per application, read-only after
// construction, shared by every authorization check.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "acl/command_grant.hpp"
#include "acl/permission_catalogue.hpp"
#include "support/expected.hpp"

namespace quenora::acl {

class CommandAuthority {
 public:
  CommandAuthority(PermissionCatalogue catalogue, GrantTable allowed, GrantTable denied,
                   CommandScopeTable command_scopes, GlobalScopeTable global_scopes,
                   bool has_app_manifest);
  CommandAuthority(const CommandAuthority&) = delete;
  CommandAuthority& operator=(const CommandAuthority&) = delete;

  // Exact, byte-wise lookups by full command string; null when absent.
  const std::vector<CommandGrant>* find_allowed(std::string_view command) const;
  const std::vector<CommandGrant>* find_denied(std::string_view command) const;

  const PermissionCatalogue& catalogue() const { return catalogue_; }
  const GrantTable& allowed() const { return allowed_; }
  const GrantTable& denied() const { return denied_; }
  const CommandScopeTable& command_scopes() const { return command_scopes_; }
  const GlobalScopeTable& global_scopes() const { return global_scopes_; }
  bool has_app_manifest() const { return has_app_manifest_; }

  // Held by every authorization check for the length of one lookup. Lock order:
  // this lock first, then a web view's own lock; never the other way round.
  std::mutex& mutex() const { return mutex_; }

 private:
  PermissionCatalogue catalogue_;
  GrantTable allowed_;
  GrantTable denied_;
  CommandScopeTable command_scopes_;
  GlobalScopeTable global_scopes_;
  bool has_app_manifest_;
  mutable std::mutex mutex_;
};

// The authority of this program: `catalogue` (the application's,
// app::application_catalogue), the expansion of the application capability
// against it, no scopes and no application manifest. Fails only if the
// compiled-in data is inconsistent.
Expected<std::unique_ptr<CommandAuthority>, std::string> build_application_authority(
    PermissionCatalogue catalogue);

}  // namespace quenora::acl
