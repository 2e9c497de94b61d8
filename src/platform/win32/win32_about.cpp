// The about box of a predefined About menu item on Windows: a message box
// owned by the window, with the metadata the page gave, one fact a line.
#include "platform/win32/win32_host.hpp"
#include "support/utf16.hpp"

namespace quenora::host::win32 {
namespace {

// The name and version, a blank line, then the other facts one a line.
std::string about_text(const AboutDialog& about) {
  std::string text;
  auto line = [&text](const std::string& value) {
    if (!text.empty()) text += '\n';
    text += value;
  };
  std::string heading = about.name.value_or("");
  if (about.version) heading += (heading.empty() ? "" : " ") + *about.version;
  if (!heading.empty()) line(heading);
  // One blank line between the heading and the rest.
  const std::size_t heading_end = text.size();
  if (about.comments) line(*about.comments);
  if (about.copyright) line(*about.copyright);
  if (about.authors && !about.authors->empty()) {
    std::string authors = "Authors: ";
    for (std::size_t i = 0; i < about.authors->size(); ++i) {
      authors += (i ? ", " : "") + (*about.authors)[i];
    }
    line(authors);
  }
  if (about.license) line("License: " + *about.license);
  if (about.website) {
    line(about.website_label ? *about.website_label + ": " + *about.website : *about.website);
  }
  if (about.credits) line(*about.credits);
  // (A character inserted at an iterator: gcc 12 at -O2 warns falsely on the
  // insertion of a one-character string at an index.)
  if (heading_end > 0 && text.size() > heading_end) text.insert(text.begin() + heading_end, '\n');
  return text;
}

}  // namespace

void Win32Window::show_about(const AboutDialog& about) {
  const std::wstring title = wide_from_utf8(about.name ? "About " + *about.name : "About");
  const std::wstring text = wide_from_utf8(about_text(about));
  MessageBoxW(hwnd_, text.c_str(), title.c_str(), MB_OK | MB_ICONINFORMATION);
}

}  // namespace quenora::host::win32
