/*
 * Wraps another access gate and returns its verdict unchanged; the first refusal of each command
 * also writes one explanatory line to standard error. The explanation comes from looking the
 * command up in the permission catalogue, not from the grants. The set of commands already noted
 * is shared between calls and guarded by the mutex.
 */
#include "app/refusal_notes.hpp"

#include <cstdio>

#include "app/groups.hpp"

namespace quenora::app {

std::string refusal_note(const acl::PermissionCatalogue& catalogue, std::string_view command,
                         std::string_view refusal) {
  std::string note = "quenora (development build): \"";
  note.append(refusal).append("\": ");
  bool exists = false;
  if (command.starts_with("plugin:")) {
    // Seven is the length of "plugin:". For "plugin:window|title" the bar is at 6, so the manifest
    // sought is "core:window" and the permission is the allow one for "title". A name without the
    // prefix or the bar counts as nonexistent.
    const std::string_view rest = command.substr(7);
    const auto bar = rest.find('|');
    if (bar != std::string_view::npos) {
      const std::string group = "core:" + std::string(rest.substr(0, bar));
      const auto* manifest = acl::find_manifest(catalogue, group);
      exists = manifest &&
               manifest->find_permission(acl::allow_permission_identifier(rest.substr(bar + 1)));
    }
  }
  if (exists) {
    note.append(
        "the command exists, but no grant names it for this page (the main window's "
        "pages of the application's origin are granted the commands docs/page-api.md "
        "marks as granted; other windows and origins nothing)");
  } else {
    note.append("no command ")
        .append(command)
        .append(
            " exists (a misspelled name?); the access check runs before routing and refuses what "
            "no grant names, so an unknown command reads as a refusal (docs/page-api.md lists the "
            "commands)");
  }
  return note;
}

RefusalNotes::RefusalNotes(std::unique_ptr<bridge::AccessGate> gate)
    : gate_(std::move(gate)), catalogue_(application_catalogue()) {}

Expected<void, std::string> RefusalNotes::admit(const std::string& command,
                                                const shell::WebViewRef& webview,
                                                const std::string& page_url) {
  auto admitted = gate_->admit(command, webview, page_url);
  if (admitted) return admitted;
  {
    // Keyed by the command alone: a later refusal on another page or web view adds no note. The
    // lock ends with this block, so it is not held during the write.
    std::lock_guard lock(mutex_);
    if (!noted_.insert(command).second) return admitted;
  }
  std::string line = refusal_note(catalogue_, command, admitted.error());
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return admitted;
}

}  // namespace quenora::app
