// The "event" command group: listen, unlisten, emit and emit_to. All four run
// as tasks on the task pool.
//
//   listen   (event, target, handler u32)        -> the new event id
//   unlisten (event, eventId u32)                -> null
//   emit     (event, payload optional)           -> null
//   emit_to  (target, event, payload optional)   -> null
//
// A payload from the page is parsed already; it is serialized again before
// delivery, so its object members arrive sorted by name (byte order) and a
// repeated member keeps its last value. An absent or null payload is null.
#pragma once

#include <string_view>

#include "bridge/command_table.hpp"
#include "bridge/event_bus.hpp"

namespace quenora::bridge {

class EventGroup final : public TableGroup<EventGroup> {
 public:
  // The bus (and the runtime's pool) must outlive the group.
  EventGroup(CommandRuntime runtime, EventBus& bus);

  // The name pages use after "plugin:"; the group list (app/groups.cpp) and
  // everything made from it take it from here.
  static constexpr std::string_view kName = "event";
  std::string_view name() const override { return kName; }
  // Defines __KAVRA_EVENT_PLUGIN_INTERNALS__.unregisterListener.
  std::string page_script() const override;
  static const CommandTable<EventGroup>& commands();
  // Drops the web view's page listeners from the bus.
  void webview_closed(const shell::WebViewRef& webview) override;
  // A document's listeners end with it.
  void document_ended(const shell::WebViewRef& webview) override;

  EventBus& bus() { return bus_; }

 private:
  EventBus& bus_;
};

}  // namespace quenora::bridge
