// Hands a command to its group on the whole shell as routing does once the
// access check has admitted it, so that a test reaches the commands the
// main window is not granted too, and pumps the loop until it is answered.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell_harness.hpp"
#include "bridge/invoke.hpp"
#include "support/json.hpp"

namespace quenora::testing {

struct Answer {
  bool handled = false;
  std::optional<bridge::InvokeResult> result;
};

// Hands `command` with `payload` to `group` as routing does after the access
// check, from the main web view, and pumps the loop until it is answered.
inline Answer call(ShellHarness& shell, std::string_view group, const std::string& command,
                   const std::string& payload, const Headers& headers = {}) {
  struct Slot {
    std::mutex mutex;
    std::optional<bridge::InvokeResult> result;
  };
  auto slot = std::make_shared<Slot>();
  bridge::CommandGroup* target = shell.app->router().find_group(group);
  if (target == nullptr) return {};
  bridge::Invoke invoke{command,
                        Json::parse(payload),
                        headers,
                        shell.page_origin + "/",
                        shell.app->shell().webviews().at(0),
                        bridge::Resolver([slot](bridge::InvokeResult result) {
                          std::lock_guard lock(slot->mutex);
                          slot->result = std::move(result);
                        })};
  Answer answer;
  answer.handled = target->handle(invoke);
  shell.host.run_until(
      [&] {
        std::lock_guard lock(slot->mutex);
        return slot->result.has_value();
      },
      std::chrono::seconds(5));
  std::lock_guard lock(slot->mutex);
  answer.result = slot->result;
  return answer;
}

inline std::optional<std::string> error_text(const Answer& answer) {
  if (!answer.result || answer.result->kind != bridge::InvokeResult::Kind::Error) {
    return std::nullopt;
  }
  return Json::parse(answer.result->body).get<std::string>();
}

}  // namespace quenora::testing
