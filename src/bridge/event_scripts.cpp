/*
 * Builds, by concatenation, the JavaScript for both ends of event delivery. The scripts share a
 * table on window that leads from event name to listener id to handler: listening fills it,
 * delivery walks a list of ids through it, and unregistering reads it to release a callback. They
 * meet only when given the same object and function names. Payloads, targets and expressions go in
 * as script text, so callers must pass valid JSON or code.
 */
#include "bridge/event_scripts.hpp"

namespace quenora::bridge {

namespace {

// Adds the quotes and nothing else. A quote, backslash or line break in s would end or change the
// literal, so s must hold none.
std::string single_quoted(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '\'';
  out += s;
  out += '\'';
  return out;
}

}  // namespace

std::string event_initialization_script(std::string_view function_name,
                                        std::string_view object_name) {
  // An unknown event gives an empty array and an id without a listener is skipped. One eventData
  // object serves all ids and its id is overwritten before each callback, so a callback that keeps
  // the object may later see another listener's id.
  std::string s = "Object.defineProperty(window, " + single_quoted(function_name) +
                  ", { value: (eventData, ids) => { const table = window[" +
                  single_quoted(object_name) +
                  "]; const listeners = (table && table[eventData.event]) || []; "
                  "for (let i = 0; i < ids.length; i++) { const listener = listeners[ids[i]]; "
                  "if (listener) { eventData.id = ids[i]; "
                  "window.__KAVRA_INTERNALS__.runCallback(listener.handlerId, eventData) } } } });";
  return s;
}

std::string unregister_listener_snippet(std::string_view event_expr, std::string_view id_expr,
                                        std::string_view object_name) {
  // The empty object stands in for a table that does not exist yet, so the lookup does not throw
  // before the first listen.
  std::string s =
      "(function () { const listeners = (window[" + single_quoted(object_name) + "] || {})[";
  s += event_expr;
  s += "]; const listener = listeners && listeners[";
  s += id_expr;
  s += "]; if (listener) { window.__KAVRA_INTERNALS__.unregisterCallback(listener.handlerId) } "
       "})()";
  return s;
}

std::string unregister_listener_function(std::string_view object_name) {
  return "(event, eventId) => " + unregister_listener_snippet("event", "eventId", object_name);
}

std::string listen_script(std::string_view object_name, std::string_view event_name,
                          std::uint32_t event_id, std::string_view target_json,
                          std::uint32_t handler_id) {
  const std::string table = "window[" + single_quoted(object_name) + "]";
  // With table name T, event a/b and id 7, entry is window['T']['a/b'] and the listener becomes
  // its property '7'.
  const std::string entry = table + "[" + single_quoted(event_name) + "]";
  // Table and entry are defined only while undefined: both are non-configurable, so defining them
  // again with a new object would throw.
  std::string s =
      "(function () { if (" + table + " === undefined) { Object.defineProperty(window, " +
      single_quoted(object_name) + ", { value: Object.create(null) }) } if (" + entry +
      " === undefined) { Object.defineProperty(" + table + ", " + single_quoted(event_name) +
      ", { value: Object.create(null) }) } Object.defineProperty(" + entry + ", " +
      single_quoted(std::to_string(event_id)) + ", { value: { target: ";
  s += target_json;
  s += ", handlerId: " + std::to_string(handler_id) + " }, configurable: true }) })()";
  return s;
}

std::string delivery_script(std::string_view function_name, std::string_view event_name,
                            std::string_view payload_json, std::span<const std::uint32_t> ids) {
  // Ids 3 and 5 give [3,5]; no ids give [], and the delivery function's loop then does nothing.
  std::string list = "[";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) list += ',';
    list += std::to_string(ids[i]);
  }
  list += ']';
  // The guard on fn makes the script a no-op in a document that has no delivery function.
  std::string s = "(function () { const fn = window[" + single_quoted(function_name) +
                  "]; fn && fn({event: " + single_quoted(event_name) + ", payload: ";
  s += payload_json;
  s += "}, " + list + ") })()";
  return s;
}

}  // namespace quenora::bridge
