/*
 * Turns the page's event calls into operations on one shared event bus. The command table declares
 * how each named argument is decoded, so a handler starts with typed values and an event name has
 * passed the name rule before it reaches the bus. Handlers keep no state of their own; they go
 * through the group's bus reference, and the end of a document or web view is passed to that same
 * bus.
 */
#include "bridge/event_group.hpp"

#include <optional>

#include "bridge/event_name.hpp"
#include "bridge/init_scripts.hpp"

namespace quenora::bridge {

namespace {

JsonText payload_text(const std::optional<Json>& payload) {
  if (!payload) return JsonText();
  return JsonText::of(*payload);
}

// A failed delivery rejects the call with the bus's own message; success carries no value and
// becomes null.
Reply answer(const Expected<void, std::string>& delivered) {
  if (!delivered) return Unexpected(delivered.error());
  return Reply::null();
}

Reply listen(EventGroup& group, const Call& call, EventName event, EventTarget target,
             std::uint32_t handler) {
  // Registers under the caller; unlisten passes that same caller together with the id returned
  // here.
  return Json(group.bus().listen(call.caller(), event.value, target, handler));
}

Reply unlisten(EventGroup& group, const Call& call, EventName event, std::uint32_t id) {
  // No return value is checked, so the reply does not tell the page whether the id was known.
  group.bus().unlisten(call.caller(), event.value, id);
  return Reply::null();
}

Reply emit(EventGroup& group, const Call&, EventName event, std::optional<Json> payload) {
  return answer(group.bus().emit(event.value, payload_text(payload)));
}

Reply emit_to(EventGroup& group, const Call&, EventTarget target, EventName event,
              std::optional<Json> payload) {
  return answer(group.bus().emit_to(target, event.value, payload_text(payload)));
}

}  // namespace

EventGroup::EventGroup(CommandRuntime runtime, EventBus& bus) : TableGroup(runtime), bus_(bus) {}

std::string EventGroup::page_script() const { return event_group_script_template(); }

const CommandTable<EventGroup>& EventGroup::commands() {
  // Built on the first call and shared by every EventGroup. The quoted names are the argument keys
  // the page sends, so they must match the page side: unlisten reads "eventId", not "id".
  static const CommandTable<EventGroup> table{
      command("listen", RunsOn::Pool, &listen, Required<EventName>{"event"},
              Required<EventTarget>{"target"}, Required<std::uint32_t>{"handler"}),
      command("unlisten", RunsOn::Pool, &unlisten, Required<EventName>{"event"},
              Required<std::uint32_t>{"eventId"}),
      command("emit", RunsOn::Pool, &emit, Required<EventName>{"event"}, Optional<Json>{"payload"}),
      command("emit_to", RunsOn::Pool, &emit_to, Required<EventTarget>{"target"},
              Required<EventName>{"event"}, Optional<Json>{"payload"}),
  };
  return table;
}

void EventGroup::webview_closed(const shell::WebViewRef& webview) { bus_.webview_closed(webview); }

// The listener table lives on the document's window and is gone with it, so the bus must forget
// those ids although the web view stays open.
void EventGroup::document_ended(const shell::WebViewRef& webview) { bus_.webview_closed(webview); }

}  // namespace quenora::bridge
