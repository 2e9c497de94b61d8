/*
 * Checks the configuration compiled into the program and how it treats the frontend address.
 * build_app_config gives either a config or an error text, so the first two tests assert the
 * outcome before they read it. Called without an argument it uses the compiled-in address; given a
 * text, it parses that instead.
 */
#include "app/app_config.hpp"

#include <gtest/gtest.h>

namespace quenora::app {
namespace {

TEST(AppConfig, CompiledInValues) {
  auto built = build_app_config();
  ASSERT_TRUE(built) << built.error();
  const AppConfig& c = *built;
  EXPECT_EQ(c.product_name, "Quenora");
  EXPECT_EQ(c.version, "1.0.0");
  EXPECT_EQ(c.identifier, "py.brevalon.escritorio");
  EXPECT_FALSE(c.main_binary_name || c.schema || c.dev_url);

  ASSERT_NE(c.frontend_url(), nullptr);
  // Compares with the build's own macro, so a build with another address still passes if its path
  // is "/" and it has no query or fragment.
  EXPECT_EQ(c.frontend_url()->serialize(), QUENORA_FRONTEND_URL);
  EXPECT_EQ(c.frontend_url()->path(), "/");
  EXPECT_FALSE(c.frontend_url()->query() || c.frontend_url()->fragment());

  ASSERT_EQ(c.windows.size(), 1u);
  EXPECT_EQ(c.windows[0], shell::main_window_config());

  EXPECT_EQ(c.bundle.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                      "icons/128x128@2x.png", "icons/icon.ico"}));
  EXPECT_EQ(c.bundle.webview_install_mode.kind, WebviewInstallMode::Kind::download_bootstrapper);
  EXPECT_TRUE(c.bundle.webview_install_mode.silent);
  EXPECT_FALSE(c.bundle.publisher || c.bundle.copyright);

  EXPECT_FALSE(c.security.csp || c.security.dev_csp || c.security.freeze_prototype);
  EXPECT_TRUE(c.security.headers.empty() && c.security.capabilities.empty());
  EXPECT_EQ(pattern_json(c.security.pattern), Json::parse(R"({"pattern":"brownfield"})"));
  EXPECT_FALSE(c.app.with_global_api || c.app.tray_icon);
  EXPECT_TRUE(c.group_settings.empty());
}

TEST(AppConfig, FrontendTextThatDoesNotParseIsAnError) {
  for (const char* text : {"", "not a url", "/relative/", "https://"}) {
    auto built = build_app_config(text);
    ASSERT_FALSE(built) << text;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the reason after the colon open. For the empty text the prefix ends in two
    // adjacent backticks and a colon.
    EXPECT_EQ(built.error().rfind(std::string("invalid frontend URL `") + text + "`: ", 0), 0u)
        << built.error();
  }
  auto other = build_app_config("http://127.0.0.1:8123/");
  ASSERT_TRUE(other) << other.error();
  EXPECT_EQ(other->frontend_url()->port(), std::optional<std::uint16_t>(8123));
}

TEST(AppConfig, FrontendUrlOnlyForRemoteOrigins) {
  AppConfig c;
  EXPECT_EQ(c.frontend_url(), nullptr);
  // Even a filled-in location yields no URL when its kind is local_assets, so callers must be
  // ready for null.
  c.frontend = FrontendLocation{FrontendLocation::Kind::local_assets, {}, "dist"};
  EXPECT_EQ(c.frontend_url(), nullptr);
}

}  // namespace
}  // namespace quenora::app
