// Capabilities and their expansion into the resolved command tables.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "acl/command_grant.hpp"
#include "acl/permission_catalogue.hpp"
#include "support/expected.hpp"

namespace quenora::acl {

// A grant of permissions to windows and web views by label pattern, for local
// pages and/or remote pages matching URL patterns.
struct Capability {
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  bool local = true;
  std::vector<std::string> remote_urls;
  // Absent: every platform. Carried as data; the expansion does not filter by
  // platform.
  std::optional<std::vector<std::string>> platforms;
  // Qualified permission references ("core:default", "core:path:allow-join").
  std::vector<std::string> permissions;
};

struct ResolvedTables {
  GrantTable allowed;
  GrantTable denied;
};

// The one capability this program grants: the top-level default set to the
// window labelled "main", for local pages only.
Capability application_capability();

// The table key of command `command` of the manifest `manifest_key`:
// "plugin:" + key without its "core:" prefix + "|" + command.
std::string command_table_key(std::string_view manifest_key, std::string_view command);

// Expands the capability's permission references against the catalogue. Sets
// expand recursively, each member read relative to the manifest holding the
// set; a permission adds one grant per context of the capability (local, then
// each remote pattern) to its allowed and denied commands. A key that the
// expansion reaches more than once keeps the grants of its first reach. Fails on
// a reference naming no manifest, an identifier naming neither a set nor a
// permission, or a malformed label or URL pattern.
Expected<ResolvedTables, std::string> resolve_capability(const PermissionCatalogue& catalogue,
                                                         const Capability& capability);

}  // namespace quenora::acl
