// Links the engine does not show go to the desktop; the engine's own
// schemes and the shell's never do.
#include "host/external_links.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenora::host {
namespace {

TEST(ExternalLinks, OnlySchemesTheEngineDoesNotLoadGoToTheDesktop) {
  // The shell's own schemes are passed in. `webkit-pdfjs-viewer` is not among them and must still
  // stay with the engine, so `link_target` has to know it by itself.
  const std::vector<std::string> schemes = {"ipc", "kavra"};
  struct Case {
    const char* url;
    LinkTarget target;
  };
  // Schemes match in either case, in the built-in set and in the passed list alike. A scheme
  // starts with a letter and goes on with letters, digits, "+", "-" or ".", so "x-custom+app.v2"
  // is one. An empty one, "1tel" and "mail to" are not, and text without a valid scheme is left to
  // the engine instead of being handed to the desktop.
  const Case cases[] = {
      {"mailto:ventas@example.com?subject=Hola", LinkTarget::Desktop},
      {"MAILTO:ventas@example.com", LinkTarget::Desktop},
      {"tel:+595211234567", LinkTarget::Desktop},
      {"sms:+595981000000", LinkTarget::Desktop},
      {"zoommtg://zoom.us/join?confno=1", LinkTarget::Desktop},
      {"x-custom+app.v2:open", LinkTarget::Desktop},
      {"ftp://files.example.com/a.txt", LinkTarget::Desktop},
      {"https://escritorio.brevalon.py/", LinkTarget::Engine},
      {"HTTP://example.com/", LinkTarget::Engine},
      {"file:///etc/passwd", LinkTarget::Engine},
      {"FILE:///home/u/informe.csv", LinkTarget::Engine},
      {"data:text/html,<b>x</b>", LinkTarget::Engine},
      {"blob:https://escritorio.brevalon.py/1f2e", LinkTarget::Engine},
      {"about:blank", LinkTarget::Engine},
      {"javascript:void(0)", LinkTarget::Engine},
      {"kavra://localhost/index.html", LinkTarget::Engine},
      {"ipc://localhost/plugin%3Aapp%7Cversion", LinkTarget::Engine},
      {"IPC://localhost/", LinkTarget::Engine},
      {"webkit-pdfjs-viewer://pdfjs/web/viewer.html", LinkTarget::Engine},
      {"no scheme at all", LinkTarget::Engine},
      {":mailto", LinkTarget::Engine},
      {"1tel:123", LinkTarget::Engine},
      {"mail to:x", LinkTarget::Engine},
      {"", LinkTarget::Engine},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(link_target(c.url, schemes), c.target) << c.url;
  }
}

}  // namespace
}  // namespace quenora::host
