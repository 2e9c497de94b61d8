// Generated scripts of the event bus: the page-side delivery function, the
// listener-table writes done by listen, the lookup behind unregisterListener
// and the script that delivers one emission.
//
// Names and event names are inserted unescaped inside single quotes: the
// listener names are fixed identifiers and event names are restricted to
// letters, digits and "-", "/", ":", "_" before they get here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quenora::bridge {

// Property of `window` holding the delivery function.
inline constexpr std::string_view kListenersFunctionName =
    "__internal_unstable_listeners_function_id__";
// Property of `window` holding the listener table (created by the first listen).
inline constexpr std::string_view kListenersObjectName =
    "__internal_unstable_listeners_object_id__";

// Defines window[function_name] = (eventData, ids) => …: for each id of `ids`
// in order whose listener exists in window[object_name][eventData.event], sets
// eventData.id and runs the listener's handler callback with eventData.
std::string event_initialization_script(std::string_view function_name = kListenersFunctionName,
                                        std::string_view object_name = kListenersObjectName);

// An immediately invoked function that looks up window[object_name] (or an
// empty object), indexes it with `event_expr`, then with `id_expr`, and calls
// unregisterCallback(listener.handlerId) when a listener is found. Both
// expressions are inserted as script code.
std::string unregister_listener_snippet(std::string_view event_expr, std::string_view id_expr,
                                        std::string_view object_name = kListenersObjectName);

// "(event, eventId) => " followed by the snippet above for those two names:
// the value of __KAVRA_EVENT_PLUGIN_INTERNALS__.unregisterListener.
std::string unregister_listener_function(std::string_view object_name = kListenersObjectName);

// Evaluated in the listening web view: creates the listener table and the
// event's entry when missing (both without prototype, non-configurable) and
// defines the listener `event_id` (configurable) as
// { target: <target_json>, handlerId: <handler_id> }.
std::string listen_script(std::string_view object_name, std::string_view event_name,
                          std::uint32_t event_id, std::string_view target_json,
                          std::uint32_t handler_id);

// "(function () { const fn = window['<function>']; fn && fn({event: '<event>',
// payload: <payload>}, [<ids>]) })()", the ids as a compact JSON array.
std::string delivery_script(std::string_view function_name, std::string_view event_name,
                            std::string_view payload_json, std::span<const std::uint32_t> ids);

}  // namespace quenora::bridge
