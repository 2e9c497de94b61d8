// The check every command call passes before dispatch: grant resolution for
// the caller, then the gate that refuses calls without a matching grant.
//
// Calling order for one call: classify_call_origin -> authorize_call ->
// check_command_gate -> dispatch with the admitted grants.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "acl/call_origin.hpp"
#include "acl/command_authority.hpp"
#include "acl/command_grant.hpp"
#include "support/expected.hpp"

namespace quenora::acl {

// The channel group's fetch command, which the gate never refuses.
inline constexpr std::string_view kChannelFetchCommand = "plugin:__KAVRA_CHANNEL__|fetch";
inline constexpr std::string_view kPluginCommandPrefix = "plugin:";

// Reads the label of the window hosting the calling web view (taking the web
// view's own lock).
using WindowLabelReader = std::function<std::string()>;

// The grants that match this caller, or nothing when the command is denied for
// the origin, has no allowed entry, or no allowed grant matches.
//
// Takes the authority's lock and, while holding it, calls `read_window_label`;
// the label reader's lock is thus always taken after the authority's, and both
// are released before this returns. Callers must not hold a web view's lock
// when calling this.
//
// The denied table is consulted first, by context only; then the allowed
// table's grants are kept, in table order, when their context matches and a
// web-view pattern (tried first) or a window pattern matches the whole label.
// Command keys are compared exactly, byte for byte.
std::optional<std::vector<CommandGrant>> authorize_call(const CommandAuthority& authority,
                                                        std::string_view command,
                                                        const WindowLabelReader& read_window_label,
                                                        std::string_view webview_label,
                                                        const CallOrigin& origin);

// Whether authorize_call would find a grant for this caller: the same tables,
// lock and label read, without copying the grants.
bool call_has_grant(const CommandAuthority& authority, std::string_view command,
                    const WindowLabelReader& read_window_label, std::string_view webview_label,
                    const CallOrigin& origin);

// "Command {} not allowed by ACL" with the full command string.
std::string command_not_allowed_message(std::string_view command);

// Decides whether a call may go on to dispatch. The check applies to remote
// callers, to "plugin:" commands and to everything when the application has a
// manifest of its own; a local call of another command is exempt (routing
// answers it). The channel fetch command always passes; any other call subject
// to the check without grants is refused with command_not_allowed_message.
Expected<void, std::string> check_command_gate(
    const CallOrigin& origin, std::string_view command,
    const std::optional<std::vector<CommandGrant>>& grants, bool has_app_manifest);
// The same with only whether there are grants (call_has_grant).
Expected<void, std::string> check_command_gate(const CallOrigin& origin, std::string_view command,
                                               bool has_grant, bool has_app_manifest);

}  // namespace quenora::acl
