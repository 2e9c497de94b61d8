#include "acl/call_origin.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenora::acl {
namespace {

Url url(const std::string& text) {
  auto parsed = Url::parse(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return *parsed;
}

OriginConfig config_with_frontend(std::optional<std::string> frontend) {
  OriginConfig config;
  if (frontend) config.frontend_base_url = url(*frontend);
  config.custom_schemes = {"ipc", "kavra"};
  return config;
}

struct OriginCase {
  std::optional<std::string> frontend;
  std::string page;
  bool local;
};

TEST(ClassifyCallOrigin, AppliesTheFourRulesInOrder) {
  const std::optional<std::string> hosted = "https://escritorio.brevalon.py/";
  const std::optional<std::string> loopback = "http://127.0.0.1:8080/";
  const std::optional<std::string> none;
  const std::vector<OriginCase> cases = {
      // The hosted application's origin, whatever the path, query, fragment or user info.
      {hosted, "https://escritorio.brevalon.py/", true},
      {hosted, "https://escritorio.brevalon.py/clientes/42?tab=2#notas", true},
      {hosted, "https://escritorio.brevalon.py:443/login", true},
      {hosted, "https://ana:secreto@escritorio.brevalon.py/", true},
      // Same host on another port, over http, or another host.
      {hosted, "https://escritorio.brevalon.py:8443/", false},
      {hosted, "http://escritorio.brevalon.py/", false},
      {hosted, "https://www.escritorio.brevalon.py/", false},
      {hosted, "https://example.com/", false},
      // The application scheme over http or https, any port.
      {hosted, "http://kavra.localhost/", true},
      {hosted, "https://kavra.localhost/index.html", true},
      {hosted, "http://kavra.localhost:9000/", true},
      {hosted, "kavra://localhost/", false},
      {hosted, "ftp://kavra.localhost/", false},
      // Registered custom schemes under .localhost.
      {hosted, "http://ipc.localhost/plugin%3Awindow%7Ctitle", true},
      {hosted, "https://ipc.localhost/", true},
      {hosted, "http://x.localhost/", false},
      {hosted, "http://localhost/", false},
      {hosted, "http://ipc.localhost.example.com/", false},
      // A frontend with an explicit port.
      {loopback, "http://127.0.0.1:8080/demo/", true},
      {loopback, "http://127.0.0.1/", false},
      {loopback, "http://127.0.0.1:8081/", false},
      {loopback, "https://127.0.0.1:8080/", false},
      {loopback, "http://localhost:8080/", false},
      // No frontend configured: the application scheme stands in for it.
      {none, "http://kavra.localhost/", true},
      {none, "https://escritorio.brevalon.py/", false},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.page + " with frontend " + c.frontend.value_or("(none)"));
    const Url page = url(c.page);
    const CallOrigin origin = classify_call_origin(page, config_with_frontend(c.frontend));
    EXPECT_EQ(origin.is_local(), c.local);
    if (!c.local) {
      ASSERT_TRUE(origin.remote_url().has_value());
      EXPECT_EQ(origin.remote_url()->serialize(), page.serialize());
    }
  }
}

TEST(ClassifyCallOrigin, SchemeSuffixNeedsTheSchemeToBeRegistered) {
  OriginConfig config = config_with_frontend("https://escritorio.brevalon.py/");
  const Url page = url("http://ipc.localhost/");
  EXPECT_TRUE(classify_call_origin(page, config).is_local());
  config.custom_schemes.clear();
  EXPECT_TRUE(classify_call_origin(page, config).is_remote());
}

TEST(ClassifyCallOrigin, AppSchemeUrlFollowsTheRequestedScheme) {
  EXPECT_EQ(app_scheme_url(false).serialize(), "http://kavra.localhost/");
  EXPECT_EQ(app_scheme_url(true).serialize(), "https://kavra.localhost/");
}

}  // namespace
}  // namespace quenora::acl
