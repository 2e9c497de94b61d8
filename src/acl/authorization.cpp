/*
 * Both grant lookups share one walk over the authority's tables, and differ only in the callback
 * that receives each matching grant: one copies them all, the other stops at the first. The gate
 * is separate and holds no lock; it works from the caller's origin, the command text and whether
 * the lookup found a grant. A lookup result therefore reflects the tables as they were during the
 * walk, not when the gate runs.
 */
#include "acl/authorization.hpp"

#include <algorithm>
#include <mutex>

namespace quenora::acl {

namespace {

// Hands `take` each allowed grant that matches the caller, in table order,
// until it returns false. False when the command is denied for the origin or
// has no allowed entry.
template <class Take>
bool visit_grants(const CommandAuthority& authority, std::string_view command,
                  const WindowLabelReader& read_window_label, std::string_view webview_label,
                  const CallOrigin& origin, Take take) {
  // Held until the walk ends, so the table entries found below are read, and `take` is called,
  // under the lock.
  std::lock_guard authority_lock(authority.mutex());
  const std::string window_label = read_window_label();

  if (const auto* denied = authority.find_denied(command)) {
    // Labels play no part here: a denied grant written for window "a" also denies the command in
    // window "b" when the origin matches.
    if (std::any_of(denied->begin(), denied->end(),
                    [&](const CommandGrant& grant) { return grant.context.matches(origin); })) {
      return false;
    }
  }

  const auto* allowed = authority.find_allowed(command);
  if (!allowed) return false;
  for (const CommandGrant& grant : *allowed) {
    if (grant.context.matches(origin) && grant.matches_labels(window_label, webview_label)) {
      if (!take(grant)) break;
    }
  }
  // True even if no grant matched, so callers judge by what their callback recorded.
  return true;
}

}  // namespace

std::optional<std::vector<CommandGrant>> authorize_call(const CommandAuthority& authority,
                                                        std::string_view command,
                                                        const WindowLabelReader& read_window_label,
                                                        std::string_view webview_label,
                                                        const CallOrigin& origin) {
  std::vector<CommandGrant> matched;
  visit_grants(authority, command, read_window_label, webview_label, origin,
               [&](const CommandGrant& grant) {
                 // Copied, because the result is used after the lock is released.
                 matched.push_back(grant);
                 return true;
               });
  // An engaged result thus holds at least one grant.
  if (matched.empty()) return std::nullopt;
  return matched;
}

bool call_has_grant(const CommandAuthority& authority, std::string_view command,
                    const WindowLabelReader& read_window_label, std::string_view webview_label,
                    const CallOrigin& origin) {
  bool found = false;
  visit_grants(authority, command, read_window_label, webview_label, origin,
               [&](const CommandGrant&) {
                 found = true;
                 return false;
               });
  return found;
}

std::string command_not_allowed_message(std::string_view command) {
  std::string message = "Command ";
  message += command;
  message += " not allowed by ACL";
  return message;
}

Expected<void, std::string> check_command_gate(
    const CallOrigin& origin, std::string_view command,
    const std::optional<std::vector<CommandGrant>>& grants, bool has_app_manifest) {
  // An absent list and an empty one both count as no grant.
  return check_command_gate(origin, command, grants && !grants->empty(), has_app_manifest);
}

Expected<void, std::string> check_command_gate(const CallOrigin& origin, std::string_view command,
                                               bool has_grant, bool has_app_manifest) {
  const bool applies =
      origin.is_remote() || command.starts_with(kPluginCommandPrefix) || has_app_manifest;
  // For example, a local "greet" without a grant passes while has_app_manifest is false, and is
  // refused once it is true.
  if (!applies || command == kChannelFetchCommand || has_grant) return {};
  return Unexpected(command_not_allowed_message(command));
}

}  // namespace quenora::acl
