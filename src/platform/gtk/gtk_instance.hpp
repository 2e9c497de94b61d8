// One GTK program per profile: the program that holds the application's
// profile brings its window to the front when another start asks it to
// (posix/single_instance.hpp), and a second start on the same profile ends
// once the running program has come forward.
#pragma once

#include <memory>
#include <string>

#include "support/expected.hpp"

namespace quenora::host::gtk {

class ProfileHold {
 public:
  virtual ~ProfileHold() = default;
};

struct ProfileClaim {
  // Another program runs on the profile and has come forward: end with 0.
  bool handed_over = false;
  // This program holds the profile while this lives; its window comes to
  // the front when another start asks. Null when handed over.
  std::unique_ptr<ProfileHold> hold;
};

// Claims the application's profile (application_profile_folder(identifier)) for this
// program, before anything uses it. Call on the main thread before the
// loop runs; the requests of later starts are served by the main loop.
// Fails when the profile can be neither held nor handed over.
Expected<ProfileClaim, std::string> claim_application_profile(const std::string& identifier);

}  // namespace quenora::host::gtk
