/*
 * Checks how a window's configured URL becomes the address to load, and which origin a loaded
 * address has. Application paths are joined to the frontend URL or, without one, to the
 * kavra.localhost host; external URLs pass through unchanged, except data URLs, which are refused.
 */
#include "shell/webview_url.hpp"

#include <gtest/gtest.h>

namespace quenora::shell {
namespace {

// The parse result is dereferenced unchecked, so the text must be a valid URL.
Url url(const char* text) { return *Url::parse(text); }

TEST(WebviewUrl, ResolvesApplicationPathsAgainstTheFrontend) {
  // The path index.html resolves to the root, while a.html keeps its name. The https flag picks
  // the scheme when there is no frontend.
  struct Case {
    shell::WebviewUrl url;
    std::optional<Url> frontend;
    bool https;
    const char* expected;
  } cases[] = {
      {shell::WebviewUrl::app_path("index.html"), url("https://escritorio.brevalon.py/"), false,
       "https://escritorio.brevalon.py/"},
      {shell::WebviewUrl::app_path("settings/profile"), url("https://escritorio.brevalon.py/"),
       false, "https://escritorio.brevalon.py/settings/profile"},
      {shell::WebviewUrl::app_path("index.html"), std::nullopt, false, "http://kavra.localhost/"},
      {shell::WebviewUrl::app_path("index.html"), std::nullopt, true, "https://kavra.localhost/"},
      {shell::WebviewUrl::app_path("a.html"), std::nullopt, false, "http://kavra.localhost/a.html"},
      {shell::WebviewUrl::external(url("https://example.com/x?y")), url("https://o.example/"),
       false, "https://example.com/x?y"},
  };
  for (const auto& c : cases) {
    auto resolved = resolve_webview_url(c.url, c.frontend, c.https);
    ASSERT_TRUE(resolved) << c.expected;
    EXPECT_EQ(resolved->serialize(), c.expected);
  }
}

TEST(WebviewUrl, RefusesDataUrls) {
  auto resolved = resolve_webview_url(shell::WebviewUrl::external(url("data:text/html,<p>x</p>")),
                                      std::nullopt, false);
  ASSERT_FALSE(resolved);
  EXPECT_EQ(resolved.error(),
            "data URLs are not supported without the `webview-data-url` feature.");
}

TEST(WebviewUrl, WindowOrigin) {
  // A default port is dropped, so example.com:443 loses it while 47801 stays. A data URL has the
  // opaque origin "null". The https flag changes the result in the kavra rows, whose origin is the
  // http or https form of kavra.localhost.
  struct Case {
    const char* url;
    bool https;
    const char* origin;
  } cases[] = {
      {"https://escritorio.brevalon.py/", false, "https://escritorio.brevalon.py"},
      {"https://escritorio.brevalon.py/a/b?c#d", false, "https://escritorio.brevalon.py"},
      {"http://127.0.0.1:47801/", false, "http://127.0.0.1:47801"},
      {"https://example.com:443/", false, "https://example.com"},
      {"data:text/plain,x", false, "null"},
      {"kavra://localhost/", false, "http://kavra.localhost"},
      {"kavra://localhost/", true, "https://kavra.localhost"},
  };
  for (const auto& c : cases) EXPECT_EQ(window_origin(url(c.url), c.https), c.origin) << c.url;
}

}  // namespace
}  // namespace quenora::shell
