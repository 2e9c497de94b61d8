#include "host/windows_folder_text.hpp"

#include <gtest/gtest.h>

#include "commands/windows_path.hpp"

namespace quenora::host {
namespace {

TEST(WindowsFolderText, PosixFoldersReadAsAbsolutePathsOnDriveZ) {
  struct Case {
    const char* posix;
    const char* expected;
  };
  const Case cases[] = {
      {"/home/user", "Z:\\home\\user"},
      {"/home/user/.config", "Z:\\home\\user\\.config"},
      {"/tmp/", "Z:\\tmp\\"},
      {"/", "Z:\\"},
      {"/srv/año/日本", "Z:\\srv\\año\\日本"},
      // Not absolute: only the separators turn.
      {"rel/dir", "rel\\dir"},
      {"", ""},
  };
  for (const auto& c : cases) {
    const std::string text = windows_folder_text(c.posix);
    EXPECT_EQ(text, c.expected) << c.posix;
    // The path group's own rules agree: a POSIX absolute path is absolute.
    EXPECT_EQ(commands::winpath::is_absolute(text), std::string_view(c.posix).starts_with('/'))
        << c.posix;
  }
}

}  // namespace
}  // namespace quenora::host
