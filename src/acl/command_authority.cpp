#include "acl/command_authority.hpp"

#include <utility>

#include "acl/capability.hpp"

namespace quenora::acl {
namespace {

const std::vector<CommandGrant>* find_in(const GrantTable& table, std::string_view command) {
  auto it = table.find(command);
  return it == table.end() ? nullptr : &it->second;
}

}  // namespace

CommandAuthority::CommandAuthority(PermissionCatalogue catalogue, GrantTable allowed,
                                   GrantTable denied, CommandScopeTable command_scopes,
                                   GlobalScopeTable global_scopes, bool has_app_manifest)
    : catalogue_(std::move(catalogue)),
      allowed_(std::move(allowed)),
      denied_(std::move(denied)),
      command_scopes_(std::move(command_scopes)),
      global_scopes_(std::move(global_scopes)),
      has_app_manifest_(has_app_manifest) {}

const std::vector<CommandGrant>* CommandAuthority::find_allowed(std::string_view command) const {
  return find_in(allowed_, command);
}

const std::vector<CommandGrant>* CommandAuthority::find_denied(std::string_view command) const {
  return find_in(denied_, command);
}

Expected<std::unique_ptr<CommandAuthority>, std::string> build_application_authority(
    PermissionCatalogue catalogue) {
  auto tables = resolve_capability(catalogue, application_capability());
  if (!tables) return Unexpected(std::move(tables).error());
  return std::make_unique<CommandAuthority>(std::move(catalogue), std::move(tables->allowed),
                                            std::move(tables->denied), CommandScopeTable{},
                                            GlobalScopeTable{}, false);
}

}  // namespace quenora::acl
