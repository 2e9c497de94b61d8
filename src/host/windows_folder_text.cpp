/*
 * Adds the drive only when the text starts with a slash, and passes other bytes unchanged.
 */
#include "host/windows_folder_text.hpp"

namespace quenora::host {

std::string windows_folder_text(std::string_view posix_path) {
  std::string out;
  out.reserve(posix_path.size() + 2);
  if (posix_path.starts_with('/')) out = "Z:";
  for (char c : posix_path) out.push_back(c == '/' ? '\\' : c);
  return out;
}

}  // namespace quenora::host
