// The event bus: named events with a JSON payload, delivered to the page
// listeners registered through the "event" group and to native listeners.
//
// Who calls what:
//  - the event group (event_group.hpp) registers and removes page listeners
//    and emits what pages emit;
//  - the window-event relay (window_events.hpp) emits window and web-view
//    events with emit()/emit_to(), passing the payload as serialized JSON;
//  - the close-request handshake asks has_page_listener() before it emits
//    "kavra://close-requested";
//  - webview_closed() drops a closed web view's listeners (the event group
//    forwards its own webview_closed() here).
//
// Page listeners are kept per web-view label, then per event name, as a set
// of { target, id } entries ordered by id; one lock guards them together with
// the native listeners. Deliveries evaluate scripts outside that lock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "shell/webview_directory.hpp"
#include "support/expected.hpp"
#include "support/json_decode.hpp"
#include "support/json_text.hpp"

namespace quenora::bridge {

// Restricts which emissions a listener receives. JSON form: an object with the
// tag "kind" first, and "label" for the labelled kinds:
//   {"kind":"Any"}  {"kind":"Window","label":"main"}
struct EventTarget {
  enum class Kind { Any, AnyLabel, App, Window, Webview, WebviewWindow };

  Kind kind = Kind::Any;
  std::string label;  // empty for Any and App

  static EventTarget any() { return {Kind::Any, {}}; }
  static EventTarget any_label(std::string label) { return {Kind::AnyLabel, std::move(label)}; }
  static EventTarget app() { return {Kind::App, {}}; }
  static EventTarget window(std::string label) { return {Kind::Window, std::move(label)}; }
  static EventTarget webview(std::string label) { return {Kind::Webview, std::move(label)}; }
  static EventTarget webview_window(std::string label) {
    return {Kind::WebviewWindow, std::move(label)};
  }

  // AnyLabel, Window, Webview and WebviewWindow carry a label.
  bool labelled() const { return kind != Kind::Any && kind != Kind::App; }
  // Compact JSON text, "kind" first.
  std::string to_json() const;

  friend bool operator==(const EventTarget&, const EventTarget&) = default;
};

// "Any", "AnyLabel", "App", "Window", "Webview", "WebviewWindow".
std::string_view kind_name(EventTarget::Kind kind);

// Whether a listener registered with target `listener` receives an emission
// to `emission`. An Any listener and an Any emission match everything; else
//   AnyLabel{x}      reaches AnyLabel{x}, Window{x}, Webview{x}, WebviewWindow{x}
//   App              reaches App
//   Window{x}        reaches AnyLabel{x}, Window{x}
//   Webview{x}       reaches AnyLabel{x}, Webview{x}
//   WebviewWindow{x} reaches AnyLabel{x}, WebviewWindow{x}
// Labels compare exactly.
bool target_matches(const EventTarget& emission, const EventTarget& listener);

// The process-wide event-id counter shared by page and native listeners.
std::uint32_t next_event_id();

// What a native listener receives: its own id, the event name and the
// payload's JSON text.
struct NativeEvent {
  std::uint32_t id = 0;
  std::string_view name;
  std::string_view payload;
};
using NativeHandler = std::function<void(const NativeEvent&)>;

class EventBus {
 public:
  // `webviews` must outlive the bus.
  explicit EventBus(shell::WebViewDirectory& webviews);
  EventBus(const EventBus&) = delete;
  EventBus& operator=(const EventBus&) = delete;

  // --- page listeners (the event group) -----------------------------------
  // Takes a new id, evaluates the listen script in `webview` and registers
  // { target, id } under its label and `event`. A web view that is no longer
  // current gets nothing registered (its label may already belong to a new
  // one); the id is returned all the same. `event` must obey the name rule.
  std::uint32_t listen(const shell::WebViewRef& webview, const std::string& event,
                       const EventTarget& target, std::uint32_t handler);
  // Removes the entry `id` of `event` under the web view's label, if there is
  // one. The event's (possibly now empty) set stays: later emissions of the
  // event still evaluate one delivery with [] in that web view.
  void unlisten(const shell::WebViewRef& webview, const std::string& event, std::uint32_t id);

  // --- emission (page and shell) -------------------------------------------
  // `payload` is inserted into the delivery script as it is (it holds one
  // JSON value by construction). Fails only for a name that breaks the
  // event-name rule (nothing is delivered then).
  Expected<void, std::string> emit(std::string_view event, const JsonText& payload);
  Expected<void, std::string> emit_to(const EventTarget& target, std::string_view event,
                                      const JsonText& payload);

  // --- native listeners ------------------------------------------------------
  // Runs `handler` for every emission of `event` whose target matches `target`
  // (same rule as page listeners), after the page deliveries of that emission,
  // on the emitting thread and outside the bus's lock (a handler may emit,
  // listen or unlisten). Handlers must not throw.
  std::uint32_t listen_native(std::string event, EventTarget target, NativeHandler handler);
  void unlisten_native(std::uint32_t id);

  // --- shell queries ---------------------------------------------------------
  // The close-request handshake: true when some web view has a page listener
  // for `event` whose target carries exactly `label` (AnyLabel, Window,
  // Webview or WebviewWindow). Any and App listeners carry no label and do not
  // count, nor does the label the listener's own web view is registered under:
  // a page that listens on another window's label does not hold this one.
  bool has_page_listener(std::string_view event, std::string_view label) const;

  // Drops every page listener registered under the web view's label.
  // Call it once the web view is no longer current.
  void webview_closed(const shell::WebViewRef& webview);

  // The ids registered under `label` and `event`, ascending (diagnostics, tests).
  std::vector<std::uint32_t> page_listener_ids(std::string_view label,
                                               std::string_view event) const;

 private:
  struct NativeListener {
    std::string event;
    EventTarget target;
    std::shared_ptr<const NativeHandler> handler;
  };
  // id -> target, ordered by id.
  using EntrySet = std::map<std::uint32_t, EventTarget>;
  using EventMap = std::map<std::string, EntrySet, std::less<>>;

  // `target` null: every listener (emit to all).
  Expected<void, std::string> deliver(const EventTarget* target, std::string_view event,
                                      const JsonText& payload);

  shell::WebViewDirectory& webviews_;
  mutable std::mutex mutex_;
  std::map<std::string, EventMap, std::less<>> page_;  // web-view label -> event -> entries
  std::map<std::uint32_t, NativeListener> native_;
};

}  // namespace quenora::bridge

namespace quenora::json_decode {

// Only the six object forms above. Members other than "kind" and "label" are
// ignored. Failures, in the order they are checked:
//   not an object      -> invalid type: ..., expected internally tagged enum EventTarget
//   no "kind"          -> missing field `kind`
//   "kind" not a string -> invalid type: ..., expected variant identifier
//   unknown kind       -> unknown variant `x`, expected one of `Any`, `AnyLabel`, ...
//   labelled kind without a string "label" -> missing field `label` / invalid type: ...
template <>
struct Decode<bridge::EventTarget> {
  static Expected<bridge::EventTarget, Error> from(const Json& value);
};

}  // namespace quenora::json_decode
