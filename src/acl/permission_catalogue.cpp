#include "acl/permission_catalogue.hpp"

#include <algorithm>
#include <utility>

namespace quenora::acl {
namespace {

// Joins the prefix and the command, with underscores in the command turned into hyphens: "allow-"
// and "is_enabled" give "allow-is-enabled". The change cannot be reversed reliably, so each
// permission also stores the command name as it is called.
std::string permission_identifier(std::string_view prefix, std::string_view command) {
  std::string id(prefix);
  id += command;
  std::replace(id.begin() + static_cast<std::ptrdiff_t>(prefix.size()), id.end(), '_', '-');
  return id;
}

PermissionBundle default_bundle(const std::vector<std::string>& members) {
  PermissionBundle bundle;
  bundle.identifier = std::string(kDefaultSetIdentifier);
  bundle.members.assign(members.begin(), members.end());
  return bundle;
}

}  // namespace

// The identifier must be the bare part, such as "allow-join", without a manifest key. The pointer
// leads into this manifest and must not outlive it.
const CommandPermission* GroupManifest::find_permission(std::string_view identifier) const {
  auto it = permissions.find(identifier);
  return it == permissions.end() ? nullptr : &it->second;
}

// The default set is kept apart from the named ones and is tried first, so it hides a named set
// with the same identifier. If there is no default set, the identifier is still looked up among
// the named sets. The manifests built here fill in only the default set.
const PermissionBundle* GroupManifest::find_set(std::string_view identifier) const {
  if (identifier == kDefaultSetIdentifier && default_set) return &*default_set;
  auto it = named_sets.find(identifier);
  return it == named_sets.end() ? nullptr : &it->second;
}

// The default lists above spell these identifiers out by hand, so a change to the prefix or the
// hyphen rule must be made in those lists too.
std::string allow_permission_identifier(std::string_view command) {
  return permission_identifier("allow-", command);
}

// No default set here lists a "deny-" identifier, so the application capability produces an empty
// denied table. A denial takes effect in the tables only when a capability or a set names it.
std::string deny_permission_identifier(std::string_view command) {
  return permission_identifier("deny-", command);
}

GroupManifest make_group_manifest(const std::vector<std::string_view>& commands,
                                  const std::vector<std::string>& default_members) {
  GroupManifest manifest;
  for (std::string_view command : commands) {
    CommandPermission allow;
    allow.identifier = allow_permission_identifier(command);
    allow.commands_allowed.emplace_back(command);
    std::string allow_id = allow.identifier;
    manifest.permissions.emplace(std::move(allow_id), std::move(allow));

    CommandPermission deny;
    deny.identifier = deny_permission_identifier(command);
    deny.commands_denied.emplace_back(command);
    std::string deny_id = deny.identifier;
    manifest.permissions.emplace(std::move(deny_id), std::move(deny));
  }
  manifest.default_set = default_bundle(default_members);
  return manifest;
}

std::string group_manifest_key(std::string_view group) {
  return std::string(kCoreManifestKey) + ":" + std::string(group);
}

// The key is the full one, such as "core:window", not the shortened "window" that appears in
// command table keys. The result is null for an unknown key, and otherwise points into the
// catalogue passed in.
const GroupManifest* find_manifest(const PermissionCatalogue& catalogue, std::string_view key) {
  auto it = catalogue.find(key);
  return it == catalogue.end() ? nullptr : &it->second;
}

}  // namespace quenora::acl
