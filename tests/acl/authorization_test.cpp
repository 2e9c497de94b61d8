#include "acl/authorization.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "acl/capability.hpp"
#include "app/groups.hpp"

namespace quenora::acl {
namespace {

const CommandAuthority& application_authority() {
  static const std::unique_ptr<CommandAuthority> authority = [] {
    auto built = build_application_authority(app::application_catalogue());
    EXPECT_TRUE(built.has_value()) << built.error();
    return std::move(*built);
  }();
  return *authority;
}

OriginConfig application_origin_config() {
  OriginConfig config;
  config.frontend_base_url = *Url::parse("https://escritorio.brevalon.py/");
  config.custom_schemes = {"ipc", "kavra"};
  return config;
}

enum class Outcome { Admitted, PassesWithoutGrants, Refused };

struct CallCase {
  std::string page;
  std::string window;
  std::string command;
  Outcome outcome;
};

// One call the way routing runs it: classify, resolve grants, gate.
struct Decision {
  std::optional<std::vector<CommandGrant>> grants;
  Expected<void, std::string> gate;
};

Decision decide(const CommandAuthority& authority, const std::string& page,
                const std::string& window, const std::string& command,
                const std::string& webview = "main") {
  const CallOrigin origin = classify_call_origin(*Url::parse(page), application_origin_config());
  auto grants = authorize_call(
      authority, command, [&] { return window; }, webview, origin);
  auto gate = check_command_gate(origin, command, grants, authority.has_app_manifest());
  return Decision{std::move(grants), std::move(gate)};
}

TEST(Authorization, CompiledInCapabilityAdmitsOnlyGrantedCallsFromTheHostedMainWindow) {
  const std::string hosted = "https://escritorio.brevalon.py/ventas";
  const std::string other_site = "https://example.com/";
  const std::vector<CallCase> cases = {
      {hosted, "main", "plugin:window|title", Outcome::Admitted},
      {hosted, "main", "plugin:path|join", Outcome::Admitted},
      {hosted, "main", "plugin:tray|new", Outcome::Admitted},
      {hosted, "main", "plugin:window|internal_toggle_maximize", Outcome::Admitted},
      {"http://kavra.localhost/", "main", "plugin:event|listen", Outcome::Admitted},
      {"https://kavra.localhost/", "main", "plugin:event|listen", Outcome::Admitted},
      // Catalogued but not granted.
      {hosted, "main", "plugin:window|set_title", Outcome::Refused},
      {hosted, "main", "plugin:window|create", Outcome::Refused},
      {hosted, "main", "plugin:window|close", Outcome::Refused},
      {hosted, "main", "plugin:app|exit", Outcome::Refused},
      {hosted, "main", "plugin:app|set_app_theme", Outcome::Refused},
      {hosted, "main", "plugin:app|default_window_icon", Outcome::Refused},
      {hosted, "main", "plugin:webview|create_webview_window", Outcome::Refused},
      // Keys compare exactly.
      {hosted, "main", "plugin:Window|title", Outcome::Refused},
      {hosted, "main", "plugin:window|title ", Outcome::Refused},
      {hosted, "main", "plugin:window|Title", Outcome::Refused},
      {hosted, "main", "plugin:window%7Ctitle", Outcome::Refused},
      {hosted, "main", "plugin:event|listen|extra", Outcome::Refused},
      // No such group, no command part, nothing after the prefix.
      {hosted, "main", "plugin:nosuchgroup|x", Outcome::Refused},
      {hosted, "main", "plugin:window", Outcome::Refused},
      {hosted, "main", "plugin:", Outcome::Refused},
      // Only the window labelled "main" holds grants.
      {hosted, "settings", "plugin:window|title", Outcome::Refused},
      {hosted, "Main", "plugin:window|title", Outcome::Refused},
      {hosted, "main2", "plugin:window|title", Outcome::Refused},
      // Remote pages: the hosted host on another port or over http, other sites.
      {"https://escritorio.brevalon.py:8443/", "main", "plugin:window|title", Outcome::Refused},
      {"http://escritorio.brevalon.py/", "main", "plugin:path|join", Outcome::Refused},
      {other_site, "main", "plugin:window|title", Outcome::Refused},
      {other_site, "main", "app_command", Outcome::Refused},
      {"http://x.localhost/", "main", "plugin:window|title", Outcome::Refused},
      // The channel fetch command always passes; a local non-plugin command is
      // left to routing.
      {other_site, "main", "plugin:__KAVRA_CHANNEL__|fetch", Outcome::PassesWithoutGrants},
      {hosted, "main", "plugin:__KAVRA_CHANNEL__|fetch", Outcome::PassesWithoutGrants},
      {hosted, "main", "app_command", Outcome::PassesWithoutGrants},
      {hosted, "main", "plugin", Outcome::PassesWithoutGrants},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.command + "\" from " + c.page + " in window " + c.window);
    const Decision decision = decide(application_authority(), c.page, c.window, c.command);
    switch (c.outcome) {
      case Outcome::Admitted:
        EXPECT_TRUE(decision.gate.has_value());
        ASSERT_TRUE(decision.grants.has_value());
        ASSERT_EQ(decision.grants->size(), 1u);
        EXPECT_TRUE(decision.grants->front().context.is_local());
        break;
      case Outcome::PassesWithoutGrants:
        EXPECT_TRUE(decision.gate.has_value());
        EXPECT_FALSE(decision.grants.has_value());
        break;
      case Outcome::Refused:
        EXPECT_FALSE(decision.grants.has_value());
        ASSERT_FALSE(decision.gate.has_value());
        EXPECT_EQ(decision.gate.error(), "Command " + c.command + " not allowed by ACL");
        break;
    }
  }
}

TEST(Authorization, ApplicationManifestSubjectsLocalNonPluginCommandsToTheCheck) {
  const CallOrigin local = CallOrigin::local();
  EXPECT_TRUE(check_command_gate(local, "app_command", std::nullopt, false).has_value());
  auto refused = check_command_gate(local, "app_command", std::nullopt, true);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "Command app_command not allowed by ACL");
  EXPECT_TRUE(check_command_gate(local, kChannelFetchCommand, std::nullopt, true).has_value());
}

CommandGrant grant(GrantContext context, std::vector<std::string> windows,
                   std::vector<std::string> webviews, std::optional<std::uint64_t> scope = {}) {
  CommandGrant g;
  g.context = std::move(context);
  for (const auto& w : windows) g.window_patterns.push_back(*GlobPattern::compile(w));
  for (const auto& w : webviews) g.webview_patterns.push_back(*GlobPattern::compile(w));
  g.scope_id = scope;
  return g;
}

// Tables with several grants per key, remote contexts and denials, which the
// compiled-in capability does not produce.
std::unique_ptr<CommandAuthority> layered_authority() {
  const GrantContext example = *GrantContext::remote("https://example.com/*");
  GrantTable allowed;
  allowed["plugin:x|multi"] = {
      grant(GrantContext::local(), {"main"}, {}, 1),
      grant(example, {"*"}, {}, 2),
      grant(GrantContext::local(), {"tool-*"}, {"panel"}, 3),
      grant(GrantContext::local(), {"*"}, {}, 4),
  };
  allowed["plugin:x|blocked_locally"] = {grant(GrantContext::local(), {"*"}, {})};
  allowed["plugin:x|blocked_remotely"] = {grant(GrantContext::local(), {"*"}, {})};
  GrantTable denied;
  denied["plugin:x|blocked_locally"] = {grant(GrantContext::local(), {"nowhere"}, {})};
  denied["plugin:x|blocked_remotely"] = {grant(example, {}, {})};
  return std::make_unique<CommandAuthority>(PermissionCatalogue{}, std::move(allowed),
                                            std::move(denied), CommandScopeTable{},
                                            GlobalScopeTable{}, false);
}

std::vector<std::uint64_t> scopes_of(const std::optional<std::vector<CommandGrant>>& grants) {
  std::vector<std::uint64_t> ids;
  if (grants) {
    for (const auto& g : *grants) ids.push_back(g.scope_id.value_or(0));
  }
  return ids;
}

TEST(Authorization, KeepsMatchingGrantsInTableOrder) {
  const auto authority = layered_authority();
  const CallOrigin local = CallOrigin::local();
  const CallOrigin example = CallOrigin::remote(*Url::parse("https://example.com/page"));
  const CallOrigin elsewhere = CallOrigin::remote(*Url::parse("https://example.org/"));
  auto resolve = [&](const CallOrigin& origin, std::string window, std::string webview) {
    return scopes_of(authorize_call(
        *authority, "plugin:x|multi", [&] { return window; }, webview, origin));
  };

  using Ids = std::vector<std::uint64_t>;
  EXPECT_EQ(resolve(local, "main", "main"), (Ids{1, 4}));
  EXPECT_EQ(resolve(local, "other", "panel"), (Ids{3, 4}));
  EXPECT_EQ(resolve(local, "tool-1", "x"), (Ids{3, 4}));
  EXPECT_EQ(resolve(example, "main", "main"), (Ids{2}));
  EXPECT_EQ(resolve(elsewhere, "main", "main"), Ids{});
}

TEST(Authorization, DeniedEntryRefusesByContextAlone) {
  const auto authority = layered_authority();
  const CallOrigin local = CallOrigin::local();
  const CallOrigin example = CallOrigin::remote(*Url::parse("https://example.com/a"));
  auto main_label = [] { return std::string("main"); };

  // The local denial's window pattern matches nothing, yet it still refuses.
  EXPECT_FALSE(authorize_call(*authority, "plugin:x|blocked_locally", main_label, "main", local));
  // A remote denial does not touch local callers.
  EXPECT_TRUE(authorize_call(*authority, "plugin:x|blocked_remotely", main_label, "main", local));
  EXPECT_FALSE(
      authorize_call(*authority, "plugin:x|blocked_remotely", main_label, "main", example));
}

TEST(Authorization, ReadsTheWindowLabelWhileHoldingTheAuthorityLock) {
  const CommandAuthority& authority = application_authority();
  int reads = 0;
  bool authority_was_locked = false;
  auto read_label = [&] {
    ++reads;
    // try_lock from this thread would be undefined while it holds the lock.
    std::thread probe([&] {
      if (authority.mutex().try_lock()) {
        authority.mutex().unlock();
      } else {
        authority_was_locked = true;
      }
    });
    probe.join();
    return std::string("main");
  };

  auto grants =
      authorize_call(authority, "plugin:window|title", read_label, "main", CallOrigin::local());
  EXPECT_TRUE(grants.has_value());
  EXPECT_EQ(reads, 1);
  EXPECT_TRUE(authority_was_locked);

  std::thread after([&] {
    ASSERT_TRUE(authority.mutex().try_lock());
    authority.mutex().unlock();
  });
  after.join();
}

}  // namespace
}  // namespace quenora::acl
