/*
 * Sends GET requests to answer_app_scheme and checks the status, body and headers it returns. The
 * first test passes an empty asset table, so each URL ends in an error whose body shows the asset
 * key derived from it. The second passes two pages and shows how a key that has no exact match is
 * still served.
 */
#include "shell/app_scheme.hpp"

#include <gtest/gtest.h>

namespace quenora::shell {
namespace {

struct Case {
  const char* url;
  const char* body;
};

TEST(AppScheme, EveryRequestOfThisBuildIsAssetNotFound) {
  // The bodies show the key rules: query and fragment are dropped, percent escapes are decoded, a
  // byte that is not UTF-8 becomes U+FFFD, a trailing slash goes, and an empty path becomes
  // index.html.
  const Case cases[] = {
      {"kavra://localhost", "asset not found: index.html"},
      {"kavra://localhost/", "asset not found: index.html"},
      {"kavra://localhost/index.html", "asset not found: index.html"},
      {"kavra://localhost/a/b.js?x=1#frag", "asset not found: a/b.js"},
      {"kavra://localhost/caf%C3%A9%20menu", "asset not found: caf\xC3\xA9 menu"},
      {"kavra://localhost/%FF", "asset not found: \xEF\xBF\xBD"},
      {"kavra://localhost/docs/", "asset not found: docs"},
      {"other://x/y", "asset not found: index.html"},
  };
  for (const auto& c : cases) {
    HttpResponse response =
        answer_app_scheme({"GET", c.url, {}, {}}, {}, "https://escritorio.brevalon.py");
    EXPECT_EQ(response.status, 500) << c.url;
    EXPECT_EQ(response.body, c.body) << c.url;
    ASSERT_NE(response.headers.find("Content-Type"), nullptr);
    EXPECT_EQ(*response.headers.find("Content-Type"), "text/plain");
    ASSERT_NE(response.headers.find("Access-Control-Allow-Origin"), nullptr);
    EXPECT_EQ(*response.headers.find("Access-Control-Allow-Origin"),
              "https://escritorio.brevalon.py");
  }
}

TEST(AppScheme, ServesAnEmbeddedAssetByItsFallbackKeys) {
  AssetTable assets{{"index.html", "<p>home</p>"}, {"about.html", "<p>about</p>"}};
  // The key "about" is not in the table but about.html is; "nope" matches neither way and gets
  // index.html.
  auto about = answer_app_scheme({"GET", "kavra://localhost/about", {}, {}}, assets, "http://o");
  EXPECT_EQ(about.status, 200);
  EXPECT_EQ(about.body, "<p>about</p>");
  EXPECT_EQ(*about.headers.find("Content-Type"), "text/html");
  auto missing = answer_app_scheme({"GET", "kavra://localhost/nope", {}, {}}, assets, "http://o");
  EXPECT_EQ(missing.body, "<p>home</p>");
}

}  // namespace
}  // namespace quenora::shell
