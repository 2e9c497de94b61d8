// Calls one command of a command group as routing hands it over, and waits
// (with a deadline) for the answer, whichever thread gives it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "bridge/command_group.hpp"
#include "bridge/invoke.hpp"

namespace quenora::testing {

// Builds an invoke whose resolver writes into a slot, offers it to the group, and copies the
// slot's result out once it is filled. A command the group declines returns at once with handled
// false and no result, without waiting. Handled true with an empty result means the deadline
// passed first.
struct GroupCall {
  bool handled = false;
  std::optional<bridge::InvokeResult> result;  // nullopt: no answer by the deadline
};

inline GroupCall call_group(bridge::CommandGroup& group, const shell::WebViewRef& webview,
                            std::string command, bridge::InvokeBody body,
                            std::string page_url = "https://app.example/",
                            std::chrono::milliseconds deadline = std::chrono::seconds(5)) {
  struct Slot {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<bridge::InvokeResult> result;
  };
  // Shared, because the resolver may still be called after the deadline, when this function has
  // returned; the copy held by the lambda keeps the mutex and condition variable alive for it.
  auto slot = std::make_shared<Slot>();
  bridge::Invoke invoke{std::move(command),
                        std::move(body),
                        {},
                        std::move(page_url),
                        webview,
                        bridge::Resolver([slot](bridge::InvokeResult result) {
                          {
                            std::lock_guard lock(slot->mutex);
                            slot->result = std::move(result);
                          }
                          slot->answered.notify_all();
                        })};
  GroupCall call;
  call.handled = group.handle(invoke);
  if (!call.handled) return call;
  std::unique_lock lock(slot->mutex);
  // The predicate is tested before sleeping, so an answer given inside handle itself is not
  // missed.
  slot->answered.wait_for(lock, deadline, [&] { return slot->result.has_value(); });
  call.result = slot->result;
  return call;
}

}  // namespace quenora::testing
