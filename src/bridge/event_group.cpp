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
  // The one decoding failure worth naming: the event-name rule.
  // Appended piece by piece: gcc 12 at -O3 takes a literal-plus-string chain
  // for an out-of-bounds copy.
  std::string bad_event_name = "invalid args `event` for command `{}`: ";
  bad_event_name += kInvalidEventNameMessage;
  static const CommandTable<EventGroup> table{
      command("listen", RunsOn::Pool, &listen, Required<EventName>{"event"},
              Required<EventTarget>{"target"}, Required<std::uint32_t>{"handler"})
          .about("Registers a listener of `event` for the calling page: `handler` is a callback id "
                 "from `transformCallback`, called with the event object `{ event, id, payload }` "
                 "for every emission that `target` matches. Answers the new event id.",
                 "number", {bad_event_name})
          .example(R"({"event":"order-saved","target":{"kind":"Any"},"handler":"$callback"})"),
      command("unlisten", RunsOn::Pool, &unlisten, Required<EventName>{"event"},
              Required<std::uint32_t>{"eventId"})
          .about("Removes the listener `eventId` of `event` (nothing happens when there is none). "
                 "The page drops its callback itself "
                 "(`__KAVRA_EVENT_PLUGIN_INTERNALS__.unregisterListener`).",
                 "null", {bad_event_name})
          .example(R"({"event":"order-saved","eventId":1})", "null"),
      command("emit", RunsOn::Pool, &emit, Required<EventName>{"event"}, Optional<Json>{"payload"})
          .about("Emits `event` with `payload` (absent: null) to every listener. Object members of "
                 "the payload arrive sorted by name.",
                 "null", {bad_event_name})
          .example(R"({"event":"order-saved","payload":{"id":7}})", "null"),
      command("emit_to", RunsOn::Pool, &emit_to, Required<EventTarget>{"target"},
              Required<EventName>{"event"}, Optional<Json>{"payload"})
          .about("Emits `event` with `payload` to the listeners whose target `target` matches (an "
                 "Any listener hears every emission).",
                 "null", {bad_event_name})
          .example(
              R"({"target":{"kind":"Window","label":"main"},"event":"order-saved","payload":{"id":7}})",
              "null"),
  };
  return table;
}

void EventGroup::webview_closed(const shell::WebViewRef& webview) { bus_.webview_closed(webview); }

// The listener table lives on the document's window and is gone with it, so the bus must forget
// those ids although the web view stays open.
void EventGroup::document_ended(const shell::WebViewRef& webview) { bus_.webview_closed(webview); }

}  // namespace quenora::bridge
