// One running program per profile folder in this user's session: a second
// start that would use the same profile hands over to the running one, which
// brings its window to the front, and ends. Programs on other profiles (tests
// with profiles of their own, other users' sessions) run side by side.
//
// The mark is a named mutex in the session's own namespace ("Local\"), named
// after the profile folder; the running program also keeps a message-only
// window of that name, which the second start asks to come forward.
#pragma once

#include <windows.h>

#include <string>

namespace quenora::host::win32 {

// The name both objects of the profile folder `profile` carry: the same for
// the same folder however its letters are cased.
std::wstring instance_name(const std::wstring& profile);

// Claims `profile` for this process, for the rest of its life. False when a
// program of this session already has it: that program has been asked to
// bring its window to the front. Call on the thread that runs the loop.
bool claim_profile(const std::wstring& profile);

}  // namespace quenora::host::win32
