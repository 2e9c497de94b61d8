// The permission catalogue: for every command group, one allow- and one
// deny-permission per command and the group's default permission set, plus the
// "core" manifest whose default set gathers the group defaults. Built once at
// start-up and never changed afterwards; the application makes it from its
// group list (app/groups.hpp: the groups' rows and their grants).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/json.hpp"

namespace quenora::acl {

// A named list of permission references. A member is either an identifier of
// the manifest that holds the bundle ("allow-version") or a qualified reference,
// manifest key and identifier joined by a colon ("core:path:default"), which
// splits at its last colon.
struct PermissionBundle {
  std::string identifier;
  std::string description;
  std::vector<std::string> members;
};

struct CommandPermission {
  std::string identifier;
  std::vector<std::string> commands_allowed;
  std::vector<std::string> commands_denied;
  std::optional<std::string> description;
  std::optional<std::vector<Json>> scope_allow;
  std::optional<std::vector<Json>> scope_deny;
  // Absent: the permission applies on every platform.
  std::optional<std::vector<std::string>> platforms;
  std::optional<std::uint64_t> version;
};

struct GroupManifest {
  std::optional<PermissionBundle> default_set;
  std::map<std::string, CommandPermission, std::less<>> permissions;
  std::map<std::string, PermissionBundle, std::less<>> named_sets;
  std::optional<Json> global_scope_schema;

  const CommandPermission* find_permission(std::string_view identifier) const;
  // The default set when `identifier` is "default" and the manifest has one,
  // otherwise the named set of that identifier.
  const PermissionBundle* find_set(std::string_view identifier) const;
};

// Manifest key ("core", "core:window", ...) to manifest, in byte order of keys.
using PermissionCatalogue = std::map<std::string, GroupManifest, std::less<>>;

inline constexpr std::string_view kCoreManifestKey = "core";
inline constexpr std::string_view kDefaultSetIdentifier = "default";

// "allow-" / "deny-" followed by the command name with every "_" turned into "-".
std::string allow_permission_identifier(std::string_view command);
std::string deny_permission_identifier(std::string_view command);

// A group manifest holding the allow- and deny-permission of every command in
// `commands` and a default set with `default_members` in the given order.
GroupManifest make_group_manifest(const std::vector<std::string_view>& commands,
                                  const std::vector<std::string>& default_members);

// The manifest key of a group: "core:" and the group's name.
std::string group_manifest_key(std::string_view group);

const GroupManifest* find_manifest(const PermissionCatalogue& catalogue, std::string_view key);

}  // namespace quenora::acl
