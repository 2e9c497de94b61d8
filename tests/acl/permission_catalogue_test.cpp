#include "acl/permission_catalogue.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/groups.hpp"

namespace quenora::acl {
namespace {

// One expected manifest. The commands field counts commands, not permissions: a command brings two
// permissions, so core:event with 4 commands must hold 8.
struct ManifestShape {
  std::string key;
  std::size_t commands;
  std::size_t default_set_size;
};

TEST(PermissionCatalogue, HoldsTheTenManifestsWithTheirSizes) {
  const std::vector<ManifestShape> expected = {
      {"core", 0, 9},           {"core:app", 16, 8},   {"core:event", 4, 4},
      {"core:image", 5, 5},     {"core:menu", 22, 22}, {"core:path", 8, 8},
      {"core:resources", 1, 1}, {"core:tray", 12, 12}, {"core:webview", 18, 4},
      {"core:window", 79, 28},
  };
  const PermissionCatalogue catalogue = app::application_catalogue();

  std::vector<std::string> keys;
  for (const auto& [key, manifest] : catalogue) keys.push_back(key);
  std::vector<std::string> expected_keys;
  for (const auto& shape : expected) expected_keys.push_back(shape.key);
  EXPECT_EQ(keys, expected_keys);

  std::size_t total_commands = 0;
  for (const auto& shape : expected) {
    SCOPED_TRACE(shape.key);
    const GroupManifest* manifest = find_manifest(catalogue, shape.key);
    ASSERT_NE(manifest, nullptr);
    EXPECT_EQ(manifest->permissions.size(), 2 * shape.commands);
    ASSERT_TRUE(manifest->default_set.has_value());
    EXPECT_EQ(manifest->default_set->identifier, "default");
    EXPECT_EQ(manifest->default_set->description, "");
    EXPECT_EQ(manifest->default_set->members.size(), shape.default_set_size);
    EXPECT_TRUE(manifest->named_sets.empty());
    EXPECT_FALSE(manifest->global_scope_schema.has_value());
    total_commands += shape.commands;
  }
  EXPECT_EQ(total_commands, 165u);
}

// Every permission is one command's allow- or deny-permission: "allow-" or
// "deny-" and one shared name without underscores; each command has both.
TEST(PermissionCatalogue, EveryCommandHasExactlyItsAllowAndDenyPermission) {
  for (const auto& [key, manifest] : app::application_catalogue()) {
    SCOPED_TRACE(key);
    std::map<std::string, std::string> allowed_by_name, denied_by_name;  // name -> command
    for (const auto& [id, permission] : manifest.permissions) {
      SCOPED_TRACE(id);
      EXPECT_EQ(permission.identifier, id);
      EXPECT_FALSE(permission.description || permission.scope_allow || permission.scope_deny ||
                   permission.platforms || permission.version);
      EXPECT_EQ(id.find('_'), std::string::npos);
      ASSERT_EQ(permission.commands_allowed.size() + permission.commands_denied.size(), 1u);
      if (!permission.commands_allowed.empty()) {
        ASSERT_TRUE(id.starts_with("allow-"));
        EXPECT_TRUE(allowed_by_name.emplace(id.substr(6), permission.commands_allowed[0]).second);
      } else {
        ASSERT_TRUE(id.starts_with("deny-"));
        EXPECT_TRUE(denied_by_name.emplace(id.substr(5), permission.commands_denied[0]).second);
      }
    }
    EXPECT_EQ(allowed_by_name, denied_by_name);
  }
  // Names as the page's configuration writes them.
  const struct {
    const char* manifest;
    const char* command;
    const char* allow;
    const char* deny;
  } cases[] = {
      {"core:window", "set_always_on_top", "allow-set-always-on-top", "deny-set-always-on-top"},
      {"core:window", "internal_toggle_maximize", "allow-internal-toggle-maximize",
       "deny-internal-toggle-maximize"},
      {"core:webview", "create_webview_window", "allow-create-webview-window",
       "deny-create-webview-window"},
      {"core:path", "resolve_directory", "allow-resolve-directory", "deny-resolve-directory"},
      {"core:app", "version", "allow-version", "deny-version"},
  };
  const PermissionCatalogue catalogue = app::application_catalogue();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const GroupManifest* manifest = find_manifest(catalogue, c.manifest);
    ASSERT_NE(manifest, nullptr);
    const CommandPermission* allow = manifest->find_permission(c.allow);
    ASSERT_NE(allow, nullptr);
    EXPECT_EQ(allow->commands_allowed, std::vector<std::string>{c.command});
    const CommandPermission* deny = manifest->find_permission(c.deny);
    ASSERT_NE(deny, nullptr);
    EXPECT_EQ(deny->commands_denied, std::vector<std::string>{c.command});
  }
}

TEST(PermissionCatalogue, PermissionIdentifiersHyphenateEveryUnderscore) {
  const PermissionCatalogue catalogue = app::application_catalogue();
  const GroupManifest* menu = find_manifest(catalogue, "core:menu");
  ASSERT_NE(menu, nullptr);

  const CommandPermission* allow = menu->find_permission("allow-set-as-windows-menu-for-nsapp");
  ASSERT_NE(allow, nullptr);
  EXPECT_EQ(allow->commands_allowed, std::vector<std::string>{"set_as_windows_menu_for_nsapp"});
  EXPECT_TRUE(allow->commands_denied.empty());

  const CommandPermission* deny = menu->find_permission("deny-set-as-windows-menu-for-nsapp");
  ASSERT_NE(deny, nullptr);
  EXPECT_EQ(deny->commands_denied, std::vector<std::string>{"set_as_windows_menu_for_nsapp"});
  EXPECT_TRUE(deny->commands_allowed.empty());

  EXPECT_EQ(menu->find_permission("allow-set_as_windows_menu_for_nsapp"), nullptr);
}

// A default-set member that names no allow-permission of its own manifest would
// silently grant nothing.
TEST(PermissionCatalogue, GroupDefaultSetsNameAllowPermissionsOfTheirOwnManifest) {
  for (const auto& [key, manifest] : app::application_catalogue()) {
    if (key == "core") continue;
    SCOPED_TRACE(key);
    for (const std::string& member : manifest.default_set->members) {
      const CommandPermission* permission = manifest.find_permission(member);
      ASSERT_NE(permission, nullptr) << member;
      EXPECT_EQ(permission->commands_allowed.size(), 1u) << member;
    }
  }
}

TEST(PermissionCatalogue, CoreManifestHoldsOnlyTheTopLevelDefaultSet) {
  const PermissionCatalogue catalogue = app::application_catalogue();
  const GroupManifest* core = find_manifest(catalogue, "core");
  ASSERT_NE(core, nullptr);
  EXPECT_TRUE(core->permissions.empty());
  EXPECT_EQ(core->find_permission("allow-default"), nullptr);
  EXPECT_EQ(core->find_permission("default"), nullptr);

  const PermissionBundle* defaults = core->find_set("default");
  ASSERT_NE(defaults, nullptr);
  EXPECT_EQ(defaults->members,
            (std::vector<std::string>{
                "core:path:default", "core:event:default", "core:window:default",
                "core:webview:default", "core:app:default", "core:image:default",
                "core:resources:default", "core:menu:default", "core:tray:default"}));
  EXPECT_EQ(core->find_set("allow-default"), nullptr);
  EXPECT_EQ(find_manifest(catalogue, "core:nosuchgroup"), nullptr);
}

}  // namespace
}  // namespace quenora::acl
