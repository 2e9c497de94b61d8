// A development build's word on a refused call: the access check answers a
// command that does not exist as it answers one that is not granted
// ("Command plugin:path|jion not allowed by ACL": it runs before routing and
// refuses whatever no grant names), so a misspelled command reads like a
// refusal. In a development build the shell says, once per command and run,
// on standard error, which of the two it is:
//
//   quenora (development build): "Command plugin:path|jion not allowed by ACL":
//   no command plugin:path|jion exists (a misspelled name?) ...
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "acl/permission_catalogue.hpp"
#include "bridge/access_check.hpp"

namespace quenora::app {

// The note for `command`, refused with `refusal`: whether any command group
// of the catalogue has the command.
std::string refusal_note(const acl::PermissionCatalogue& catalogue, std::string_view command,
                         std::string_view refusal);

// The access check, and the note on standard error after a refusal.
class RefusalNotes final : public bridge::AccessGate {
 public:
  explicit RefusalNotes(std::unique_ptr<bridge::AccessGate> gate);

  Expected<void, std::string> admit(const std::string& command, const shell::WebViewRef& webview,
                                    const std::string& page_url) override;

 private:
  std::unique_ptr<bridge::AccessGate> gate_;
  acl::PermissionCatalogue catalogue_;
  std::mutex mutex_;
  std::set<std::string, std::less<>> noted_;
};

}  // namespace quenora::app
