// A POSIX folder as the page's path commands read folders: Windows path text.
//
// The path group works by the Windows program's rules (its page script
// publishes sep "\" and delimiter ";"), and every folder it answers with is
// built on the four folder facts of SystemFacts. On Linux those facts are
// POSIX paths; read by the Windows rules, "/home/user" has a root but no
// drive, so it is not absolute, and "a" resolved against it became
// "\home\user\a". The Linux hosts therefore report each folder on drive Z:,
// the drive Wine gives the POSIX root:
//
//   /home/user/.config  ->  Z:\home\user\.config
//   /tmp/               ->  Z:\tmp\ (with its trailing separator)
//
// so that every folder, and every path `resolve` builds on one, is an
// absolute Windows path, and the page's code, written for the Windows
// program, handles it with the same rules. A name holding "\" (legal on
// POSIX) reads as two names; a text that is not absolute (no leading "/")
// only has its separators turned.
#pragma once

#include <string>
#include <string_view>

namespace quenora::host {

std::string windows_folder_text(std::string_view posix_path);

}  // namespace quenora::host
