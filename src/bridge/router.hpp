// Routing: every call from either transport passes here. In order: the invoke
// key, the calls already taken (a call runs at most once per document and
// success callback id, taken_calls.hpp), the access check, the command name,
// then the group's handler. The responder is called at most once; a call with
// a wrong key is never answered.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/access_check.hpp"
#include "bridge/command_group.hpp"
#include "bridge/invoke.hpp"
#include "bridge/taken_calls.hpp"
#include "shell/webview_directory.hpp"
#include "support/expected.hpp"

namespace quenora::bridge {

// The parts of a command name: "plugin:<group>|<command>[|ignored]".
struct CommandName {
  bool is_plugin = false;
  std::string_view group;
  std::string_view command;
};
CommandName parse_command_name(std::string_view name);

class Router {
 public:
  Router(std::string invoke_key, AccessGate& gate);

  // Groups are registered once at start-up, before the first call.
  void register_group(std::unique_ptr<CommandGroup> group);
  const std::vector<std::unique_ptr<CommandGroup>>& groups() const { return groups_; }
  CommandGroup* find_group(std::string_view name) const;
  // The members of a call's payload that its command reads as byte arrays
  // (none for an unknown command).
  std::span<const std::string_view> byte_array_members(std::string_view cmd) const;

  void route(InvokeRequest request, const shell::WebViewRef& webview, Responder responder);

  // A document or a web view has ended: its calls are forgotten.
  void document_ended(const shell::WebViewRef& webview) { calls_.document_ended(webview); }
  void webview_closed(const shell::WebViewRef& webview) { calls_.webview_closed(webview); }
  const TakenCalls& taken_calls() const { return calls_; }
  // A development build's notice of a document that has fallen back to the
  // message channel (TakenCalls::on_first_fallback).
  void on_first_fallback(TakenCalls::FallbackNotice notice) {
    calls_.on_first_fallback(std::move(notice));
  }

 private:
  std::string invoke_key_;
  AccessGate& gate_;
  std::vector<std::unique_ptr<CommandGroup>> groups_;
  std::atomic<std::uint64_t> wrong_keys_{0};
  TakenCalls calls_;
};

}  // namespace quenora::bridge
