// The about box of a predefined About item: a message box owned by the
// window with the page's metadata.
#include <atomic>
#include <chrono>
#include <thread>

#include "support/utf16.hpp"
#include "win32/win32_test_support.hpp"

namespace quenora::host::win32::testing {
namespace {

// Checks that a window's about box shows the title and body text its AboutDialog calls for. The
// box is modal, so show_and_read starts a reader thread before showing it. That thread polls for a
// dialog owned by the window, copies its title and static text into a SeenBox and posts IDOK to
// close it. The two threads share the SeenBox without a lock: the owner is set before the reader
// starts, and the results are used after the join.
struct SeenBox {
  HWND owner = nullptr;
  HWND hwnd = nullptr;
  std::wstring title;
  std::wstring text;
};

BOOL CALLBACK read_static_text(HWND child, LPARAM data) {
  auto* seen = reinterpret_cast<SeenBox*>(data);
  wchar_t class_name[16] = {};
  GetClassNameW(child, class_name, 16);
  if (lstrcmpiW(class_name, L"Static") != 0) return TRUE;
  wchar_t text[1024] = {};
  GetWindowTextW(child, text, 1024);
  // Keeps the longest static text whatever order the children come in, so an icon control with
  // little or no text can't replace the body.
  if (wcslen(text) > seen->text.size()) seen->text = text;
  return TRUE;
}

// Shows the about box and reads it from another thread, which then closes it.
SeenBox show_and_read(Win32Window& window, const AboutDialog& about) {
  SeenBox seen;
  seen.owner = window.hwnd();
  std::thread reader([&] {
    const ULONGLONG deadline = GetTickCount64() + 60000;
    while (GetTickCount64() < deadline) {
      seen.hwnd = find_owned_dialog(seen.owner);
      if (seen.hwnd) {
        wchar_t title[128] = {};
        GetWindowTextW(seen.hwnd, title, 128);
        seen.title = title;
        EnumChildWindows(seen.hwnd, &read_static_text, reinterpret_cast<LPARAM>(&seen));
        // Posted last, because the title and text can only be read while the box exists.
        PostMessageW(seen.hwnd, WM_COMMAND, IDOK, 0);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  window.show_about(about);
  // The reader writes to the local through a reference, so it has to end before the value is
  // returned.
  reader.join();
  return seen;
}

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
  // With only a name, the body has no version, blank line or label left over.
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
    SeenBox seen = show_and_read(*window, c.about);
    ASSERT_NE(seen.hwnd, nullptr) << "no box owned by the window";
    EXPECT_EQ(seen.title, c.title);
    EXPECT_EQ(seen.text, c.text);
  }
}

}  // namespace
}  // namespace quenora::host::win32::testing
