// The Chromium program's browser profile: one folder per user that outlives
// every run (site data, cookies, the browser's settings), held by one program
// at a time.
//
// The folder is "$XDG_DATA_HOME/<application identifier>/chromium" (with
// ~/.local/share when XDG_DATA_HOME is not set), beside the GTK program's
// data in the application's own data folder. Before the browser starts, the
// settings the product turns off are written into the profile's preferences
// (the password manager's offers to save passwords).
#pragma once

#include <memory>
#include <string>

#include "platform/posix/single_instance.hpp"
#include "support/expected.hpp"

namespace quenora::host::chromium {

// The application identifier that names the profile's folder.
inline constexpr const char* kProfileIdentifier = "py.brevalon.escritorio";

// The application profile's folder, from the environment.
std::string application_profile_folder();

struct ProfileClaim {
  // Another program runs on the profile and has come forward: end with 0.
  bool handed_over = false;
  // The profile's folder, held by this program while `lock` lives (null when
  // handed over).
  std::string folder;
  std::unique_ptr<posix::InstanceLock> lock;
};

// Claims the application's profile for this program before the browser
// starts on it (posix/single_instance.hpp). Fails when the profile can be
// neither held nor handed over.
Expected<ProfileClaim, std::string> claim_application_profile();

// Removes what a browser that did not end (killed, or on a computer that has
// since been renamed) left of its claim on the profile in `folder`: the
// browser would take the profile for another computer's and refuse it. Only
// for a profile this program holds (claim_application_profile), which no
// other browser of the program can be using.
void remove_stale_browser_lock(const std::string& folder);

// Writes the settings the product turns off into the preferences of the
// profile in `folder` ("Default/Preferences"), keeping every other setting
// the browser has stored there. A file that is no JSON object is replaced.
Expected<void, std::string> apply_profile_settings(const std::string& folder);

}  // namespace quenora::host::chromium
