/*
 * Decides whether a command call may proceed. authorize_call gathers the grants that match the
 * caller, and check_command_gate turns them into a pass or a refusal text. A denied command and
 * one without a matching grant both come back as nullopt, so the gate answers them alike.
 */
#include "acl/authorization.hpp"

#include <algorithm>
#include <mutex>

namespace quenora::acl {

std::optional<std::vector<CommandGrant>> authorize_call(const CommandAuthority& authority,
                                                        std::string_view command,
                                                        const WindowLabelReader& read_window_label,
                                                        std::string_view webview_label,
                                                        const CallOrigin& origin) {
  std::lock_guard authority_lock(authority.mutex());
  const std::string window_label = read_window_label();

  // One matching denial ends the search whatever the window or web view label, so it outweighs any
  // allowed grant.
  if (const auto* denied = authority.find_denied(command)) {
    if (std::any_of(denied->begin(), denied->end(),
                    [&](const CommandGrant& grant) { return grant.context.matches(origin); })) {
      return std::nullopt;
    }
  }

  const auto* allowed = authority.find_allowed(command);
  if (!allowed) return std::nullopt;
  std::vector<CommandGrant> matched;
  for (const CommandGrant& grant : *allowed) {
    if (grant.context.matches(origin) && grant.matches_labels(window_label, webview_label)) {
      // The grant is copied, so the result does not depend on the table once the lock is released.
      matched.push_back(grant);
    }
  }
  if (matched.empty()) return std::nullopt;
  return matched;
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
  // With no grants, a local "greet" passes if the application has no manifest, but a remote
  // "greet" or a local "plugin:app|version" is refused.
  const bool applies =
      origin.is_remote() || command.starts_with(kPluginCommandPrefix) || has_app_manifest;
  if (!applies || command == kChannelFetchCommand || (grants && !grants->empty())) return {};
  return Unexpected(command_not_allowed_message(command));
}

}  // namespace quenora::acl
