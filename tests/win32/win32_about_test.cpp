// The about box of a predefined About item: a message box owned by the
// window with the page's metadata.
#include <algorithm>

#include "support/utf16.hpp"
#include "win32/win32_test_support.hpp"

namespace quenora::host::win32::testing {
namespace {

TEST_F(Win32HostTest, AboutBoxShowsTheMetadataTheItemCarries) {
  WindowOptions options;
  options.title = "Quenora";
  options.focus = false;
  auto window = make_window(options);
  ASSERT_TRUE(window);
  struct Case {
    const char* name;
    AboutDialog about;
    std::wstring title;
    std::wstring text;
  };
  AboutDialog full;
  full.name = "Quenora";
  full.version = "1.0.0";
  full.comments = "Escritorio de Brevalon";
  full.copyright = "© 2026 Brevalon";
  full.authors = std::vector<std::string>{"Ana", "Nicolás"};
  full.website = "https://escritorio.brevalon.py/";
  full.website_label = "Sitio";
  AboutDialog bare;
  bare.name = "Quenora";
  const Case cases[] = {
      {"every field", full, L"About Quenora",
       L"Quenora 1.0.0\n\nEscritorio de Brevalon\n© 2026 Brevalon\nAuthors: Ana, Nicolás\n"
       L"Sitio: https://escritorio.brevalon.py/"},
      {"a name alone", bare, L"About Quenora", L"Quenora"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read once the box is on screen with its texts, then closed with OK.
    DialogWatcher box(window->hwnd());
    window->show_about(c.about);
    ASSERT_TRUE(box.finish()) << "no box owned by the window";
    EXPECT_EQ(box.title(), c.title);
    EXPECT_NE(std::find(box.texts().begin(), box.texts().end(), c.text), box.texts().end())
        << "no control reads exactly the metadata; they read:\n"
        << utf8_from_wide(box.text());
  }
}

}  // namespace
}  // namespace quenora::host::win32::testing
