#include "bridge/event_group.hpp"

#include <optional>

#include "bridge/command_args.hpp"
#include "bridge/event_name.hpp"
#include "bridge/init_scripts.hpp"

namespace quenora::bridge {

namespace {

std::string payload_text(const std::optional<Json>& payload) {
  if (!payload) return "null";
  return payload->dump(-1, ' ', false, Json::error_handler_t::replace);
}

void listen(EventBus& bus, Invoke& call) {
  auto args = decode_args(call.command, call.body, Required<EventName>{"event"},
                          Required<EventTarget>{"target"}, Required<std::uint32_t>{"handler"});
  if (!args) return call.resolver.reject(args.error());
  auto& [event, target, handler] = *args;
  call.resolver.resolve(bus.listen(call.webview, event.value, target, handler));
}

void unlisten(EventBus& bus, Invoke& call) {
  auto args = decode_args(call.command, call.body, Required<EventName>{"event"},
                          Required<std::uint32_t>{"eventId"});
  if (!args) return call.resolver.reject(args.error());
  auto& [event, id] = *args;
  bus.unlisten(call.webview, event.value, id);
  call.resolver.resolve(nullptr);
}

void answer(Invoke& call, const Expected<void, std::string>& delivered) {
  if (!delivered) return call.resolver.reject(delivered.error());
  call.resolver.resolve(nullptr);
}

void emit(EventBus& bus, Invoke& call) {
  auto args =
      decode_args(call.command, call.body, Required<EventName>{"event"}, Optional<Json>{"payload"});
  if (!args) return call.resolver.reject(args.error());
  auto& [event, payload] = *args;
  answer(call, bus.emit(event.value, payload_text(payload)));
}

void emit_to(EventBus& bus, Invoke& call) {
  auto args = decode_args(call.command, call.body, Required<EventTarget>{"target"},
                          Required<EventName>{"event"}, Optional<Json>{"payload"});
  if (!args) return call.resolver.reject(args.error());
  auto& [target, event, payload] = *args;
  answer(call, bus.emit_to(target, event.value, payload_text(payload)));
}

}  // namespace

EventGroup::EventGroup(EventBus& bus, TaskPool& pool) : bus_(bus), pool_(pool) {}

std::string EventGroup::page_script() const { return event_group_script_template(); }

bool EventGroup::handle(Invoke& invoke) {
  void (*command)(EventBus&, Invoke&) = nullptr;
  if (invoke.command == "listen") {
    command = &listen;
  } else if (invoke.command == "unlisten") {
    command = &unlisten;
  } else if (invoke.command == "emit") {
    command = &emit;
  } else if (invoke.command == "emit_to") {
    command = &emit_to;
  } else {
    return false;
  }
  spawn_command(pool_, std::move(invoke), [this, command](Invoke& call) { command(bus_, call); });
  return true;
}

void EventGroup::webview_closed(const WebViewRef& webview) { bus_.webview_closed(webview); }

}  // namespace quenora::bridge
