#include "acl/capability.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/groups.hpp"
#include "support/url.hpp"

namespace quenora::acl {
namespace {

const std::set<std::string> kGrantedCommands = {
    "plugin:app|bundle_type",
    "plugin:app|identifier",
    "plugin:app|name",
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    "plugin:app|supports_multiple_windows",
    "plugin:app|kavra_version",
    "plugin:app|version",
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|new",
    "plugin:image|rgba",
    "plugin:image|size",
    "plugin:menu|append",
    "plugin:menu|create_default",
    "plugin:menu|get",
    "plugin:menu|insert",
    "plugin:menu|is_checked",
    "plugin:menu|is_enabled",
    "plugin:menu|items",
    "plugin:menu|new",
    "plugin:menu|popup",
    "plugin:menu|prepend",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp",
    "plugin:menu|set_checked",
    "plugin:menu|set_enabled",
    "plugin:menu|set_icon",
    "plugin:menu|set_text",
    "plugin:menu|text",
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",
    "plugin:resources|close",
    "plugin:tray|get_by_id",
    "plugin:tray|new",
    "plugin:tray|remove_by_id",
    "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template",
    "plugin:tray|set_icon_with_as_template",
    "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_temp_dir_path",
    "plugin:tray|set_title",
    "plugin:tray|set_tooltip",
    "plugin:tray|set_visible",
    "plugin:webview|get_all_webviews",
    "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    "plugin:window|activity_name",
    "plugin:window|available_monitors",
    "plugin:window|current_monitor",
    "plugin:window|cursor_position",
    "plugin:window|get_all_windows",
    "plugin:window|inner_position",
    "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_always_on_top",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_enabled",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|monitor_from_point",
    "plugin:window|outer_position",
    "plugin:window|outer_size",
    "plugin:window|primary_monitor",
    "plugin:window|scale_factor",
    "plugin:window|scene_identifier",
    "plugin:window|theme",
    "plugin:window|title",
};

std::set<std::string> keys_of(const GrantTable& table) {
  std::set<std::string> keys;
  for (const auto& [key, grants] : table) keys.insert(key);
  return keys;
}

std::vector<std::string> texts_of(const std::vector<GlobPattern>& patterns) {
  std::vector<std::string> texts;
  for (const auto& pattern : patterns) texts.push_back(pattern.text());
  return texts;
}

TEST(ApplicationCapability, ExpandsToTheNinetyTwoGrantedCommands) {
  auto tables = resolve_capability(app::application_catalogue(), application_capability());
  ASSERT_TRUE(tables.has_value()) << tables.error();

  EXPECT_EQ(kGrantedCommands.size(), 92u);
  EXPECT_EQ(keys_of(tables->allowed), kGrantedCommands);
  EXPECT_TRUE(tables->denied.empty());

  for (const auto& [key, grants] : tables->allowed) {
    SCOPED_TRACE(key);
    ASSERT_EQ(grants.size(), 1u);
    const CommandGrant& grant = grants.front();
    EXPECT_TRUE(grant.context.is_local());
    EXPECT_EQ(texts_of(grant.window_patterns), std::vector<std::string>{"main"});
    EXPECT_TRUE(grant.webview_patterns.empty());
    EXPECT_FALSE(grant.scope_id.has_value());
  }
}

// A small catalogue exercising what the compiled-in one does not: named sets,
// bare members, deny-permissions, keys reached twice and a set cycle.
PermissionCatalogue sample_catalogue() {
  PermissionCatalogue catalogue;
  GroupManifest alpha = make_group_manifest({"read_it", "write_it", "drop_it"}, {"allow-read-it"});
  alpha.named_sets.emplace(
      "editing",
      PermissionBundle{
          "editing", "", {"allow-read-it", "allow-write-it", "deny-drop-it", "core:beta:loop"}});
  catalogue.emplace("core:alpha", std::move(alpha));

  GroupManifest beta = make_group_manifest({"ping"}, {"allow-ping"});
  beta.named_sets.emplace(
      "loop",
      PermissionBundle{"loop", "", {"default", "core:alpha:default", "core:alpha:editing"}});
  catalogue.emplace("core:beta", std::move(beta));
  catalogue.emplace("plain", make_group_manifest({"go"}, {"allow-go"}));
  return catalogue;
}

TEST(CapabilityExpansion, ExpandsNamedSetsRelativeToTheirManifest) {
  Capability capability;
  capability.windows = {"main", "tool-*"};
  capability.webviews = {"panel"};
  capability.local = true;
  capability.remote_urls = {"https://example.com/*"};
  capability.permissions = {"core:alpha:editing", "plain:default"};

  auto tables = resolve_capability(sample_catalogue(), capability);
  ASSERT_TRUE(tables.has_value()) << tables.error();

  EXPECT_EQ(keys_of(tables->allowed),
            (std::set<std::string>{"plugin:alpha|read_it", "plugin:alpha|write_it",
                                   "plugin:beta|ping", "plugin:plain|go"}));
  EXPECT_EQ(keys_of(tables->denied), std::set<std::string>{"plugin:alpha|drop_it"});

  // read_it is reached through "editing" and again through alpha's default set
  // (via beta's "loop", which also leads back into "editing"); it keeps one
  // grant per context.
  const auto& grants = tables->allowed.at("plugin:alpha|read_it");
  ASSERT_EQ(grants.size(), 2u);
  EXPECT_TRUE(grants[0].context.is_local());
  EXPECT_EQ(grants[1].context.remote_pattern_text(), "https://example.com/*");
  for (const auto& grant : grants) {
    EXPECT_EQ(texts_of(grant.window_patterns), (std::vector<std::string>{"main", "tool-*"}));
    EXPECT_EQ(texts_of(grant.webview_patterns), std::vector<std::string>{"panel"});
  }
}

TEST(CapabilityExpansion, RefusesReferencesThatNameNothing) {
  const std::vector<std::string> bad_references = {
      "core:allow-default",   // "core" has no permissions of its own
      "core:window:no-such",  // unknown identifier
      "core:nosuchgroup:default",
      "default",  // a bare reference has no manifest at the top level
  };
  for (const std::string& reference : bad_references) {
    SCOPED_TRACE(reference);
    Capability capability = application_capability();
    capability.permissions = {reference};
    auto tables = resolve_capability(app::application_catalogue(), capability);
    ASSERT_FALSE(tables.has_value());
    EXPECT_NE(tables.error().find("\"" + reference + "\""), std::string::npos) << tables.error();
  }
}

TEST(CapabilityExpansion, RemoteContextMatchesOnlyRemotePagesItsPatternAccepts) {
  Capability capability;
  capability.windows = {"main"};
  capability.local = false;
  capability.remote_urls = {"https://example.com/*"};
  capability.permissions = {"plain:default"};
  auto tables = resolve_capability(sample_catalogue(), capability);
  ASSERT_TRUE(tables.has_value()) << tables.error();
  const auto& grants = tables->allowed.at("plugin:plain|go");
  ASSERT_EQ(grants.size(), 1u);
  const GrantContext& context = grants.front().context;

  EXPECT_TRUE(context.matches(CallOrigin::remote(*Url::parse("https://example.com/app/x"))));
  EXPECT_FALSE(context.matches(CallOrigin::remote(*Url::parse("https://example.org/"))));
  EXPECT_FALSE(context.matches(CallOrigin::local()));
  EXPECT_FALSE(GrantContext::local().matches(CallOrigin::remote(*Url::parse("https://a.b/"))));
}

}  // namespace
}  // namespace quenora::acl
