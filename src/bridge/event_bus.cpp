#include "bridge/event_bus.hpp"

#include <array>
#include <atomic>
#include <utility>

#include "bridge/event_name.hpp"
#include "bridge/event_scripts.hpp"
#include "support/enum_names.hpp"

namespace quenora::bridge {

namespace {

constexpr EnumNames<EventTarget::Kind> kKindNames{"Any",    "AnyLabel", "App",
                                                  "Window", "Webview",  "WebviewWindow"};

// Quotes and escapes the text as a JSON string, so a label such as a"b becomes "a\"b". The replace
// handler substitutes invalid UTF-8, where the default one would throw.
std::string json_string(std::string_view text) {
  return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::string_view kind_name(EventTarget::Kind kind) { return kKindNames[kind]; }

std::string EventTarget::to_json() const {
  std::string text = "{\"kind\":\"";
  text += kind_name(kind);
  text += '"';
  if (labelled()) {
    text += ",\"label\":";
    text += json_string(label);
  }
  text += '}';
  return text;
}

// An Any on either side settles the match before the switch, so its Any case only completes the
// enum. Kind matters as well as label: an emission to Window "main" reaches a Window or AnyLabel
// listener on "main", but not a Webview listener on "main".
bool target_matches(const EventTarget& emission, const EventTarget& listener) {
  using Kind = EventTarget::Kind;
  if (emission.kind == Kind::Any || listener.kind == Kind::Any) return true;
  switch (emission.kind) {
    case Kind::App:
      return listener.kind == Kind::App;
    case Kind::AnyLabel:
      return listener.labelled() && listener.label == emission.label;
    case Kind::Window:
    case Kind::Webview:
    case Kind::WebviewWindow:
      return (listener.kind == Kind::AnyLabel || listener.kind == emission.kind) &&
             listener.label == emission.label;
    case Kind::Any:
      break;
  }
  return true;
}

std::uint32_t next_event_id() {
  static std::atomic<std::uint32_t> counter{0};
  // Relaxed order is enough because callers need only distinct numbers, not ordering of other
  // memory. The first id is 0, so 0 is no marker for "none"; the counter wraps after 2^32 ids.
  return counter.fetch_add(1, std::memory_order_relaxed);
}

EventBus::EventBus(shell::WebViewDirectory& webviews) : webviews_(webviews) {}

std::uint32_t EventBus::listen(const shell::WebViewRef& webview, const std::string& event,
                               const EventTarget& target, std::uint32_t handler) {
  const std::uint32_t id = next_event_id();
  // Evaluated before the entry exists in page_, so no delivery can pick up this id before its
  // listen script has been handed over. An emission in between does not include it.
  webviews_.evaluate_script(
      webview, listen_script(kListenersObjectName, event, id, target.to_json(), handler));
  std::lock_guard lock(mutex_);
  // Checked under the registry lock: webview_closed() runs after the web view
  // stopped being current, so either it sees this entry or the check fails.
  if (webviews_.is_current(webview)) page_[webview.label][event].emplace(id, target);
  return id;
}

void EventBus::unlisten(const shell::WebViewRef& webview, const std::string& event,
                        std::uint32_t id) {
  std::lock_guard lock(mutex_);
  auto label = page_.find(webview.label);
  if (label == page_.end()) return;
  auto entries = label->second.find(event);
  if (entries == label->second.end()) return;
  entries->second.erase(id);
}

Expected<void, std::string> EventBus::emit(std::string_view event, const JsonText& payload) {
  return deliver(nullptr, event, payload);
}

Expected<void, std::string> EventBus::emit_to(const EventTarget& target, std::string_view event,
                                              const JsonText& payload) {
  // An Any target would match every listener anyway, so it takes the same null path as emit().
  return deliver(target.kind == EventTarget::Kind::Any ? nullptr : &target, event, payload);
}

Expected<void, std::string> EventBus::deliver(const EventTarget* target, std::string_view event,
                                              const JsonText& payload_json) {
  if (!is_valid_event_name(event)) return Unexpected(std::string(kInvalidEventNameMessage));
  const std::string_view payload = payload_json.view();

  std::vector<std::uint32_t> ids;
  for (const shell::WebViewRef& webview : webviews_.webviews()) {
    {
      // Held only while ids are collected. Either continue leaves this scope too, releasing the
      // lock before the next web view.
      std::lock_guard lock(mutex_);
      auto label = page_.find(webview.label);
      if (label == page_.end()) continue;
      auto entries = label->second.find(event);
      if (entries == label->second.end()) continue;
      // The vector is reused across web views; without this, ids from the previous one would leak
      // into this script.
      ids.clear();
      for (const auto& [id, listener] : entries->second) {
        if (target == nullptr || target_matches(*target, listener)) ids.push_back(id);
      }
    }
    // Runs even when ids is empty: a web view that has a set for the event but no matching target
    // gets a delivery with no ids.
    webviews_.evaluate_script(webview,
                              delivery_script(kListenersFunctionName, event, payload, ids));
  }

  // Shared pointers keep the handlers alive once the lock is gone. A handler that an earlier one
  // unlistens during this emission therefore still runs, and one added meanwhile waits for the
  // next emission.
  std::vector<std::pair<std::uint32_t, std::shared_ptr<const NativeHandler>>> handlers;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, listener] : native_) {
      if (listener.event == event &&
          (target == nullptr || target_matches(*target, listener.target)))
        handlers.emplace_back(id, listener.handler);
    }
  }
  // The mutex is not recursive, so calling these under it would deadlock as soon as a handler used
  // the bus. The name and payload are views into the caller's data; a handler that keeps them must
  // copy.
  for (const auto& [id, handler] : handlers) (*handler)(NativeEvent{id, event, payload});
  return {};
}

std::uint32_t EventBus::listen_native(std::string event, EventTarget target,
                                      NativeHandler handler) {
  const std::uint32_t id = next_event_id();
  auto shared = std::make_shared<const NativeHandler>(std::move(handler));
  std::lock_guard lock(mutex_);
  native_.emplace(id, NativeListener{std::move(event), std::move(target), std::move(shared)});
  return id;
}

void EventBus::unlisten_native(std::uint32_t id) {
  std::lock_guard lock(mutex_);
  native_.erase(id);
}

bool EventBus::has_page_listener(std::string_view event, std::string_view label) const {
  std::lock_guard lock(mutex_);
  // Scans the listeners of all web views, since the label sought is the one in the target, not the
  // key of page_. A listener in web view "a" with target Window "b" counts for "b" and not for
  // "a".
  for (const auto& [webview_label, events] : page_) {
    auto entries = events.find(event);
    if (entries == events.end()) continue;
    for (const auto& [id, target] : entries->second) {
      if (target.labelled() && target.label == label) return true;
    }
  }
  return false;
}

void EventBus::webview_closed(const shell::WebViewRef& webview) {
  std::lock_guard lock(mutex_);
  auto label = page_.find(webview.label);
  if (label != page_.end()) page_.erase(label);
}

std::vector<std::uint32_t> EventBus::page_listener_ids(std::string_view label,
                                                       std::string_view event) const {
  std::vector<std::uint32_t> ids;
  std::lock_guard lock(mutex_);
  auto events = page_.find(label);
  if (events == page_.end()) return ids;
  auto entries = events->second.find(event);
  if (entries == events->second.end()) return ids;
  // The map is keyed by id, so plain iteration already yields ascending order.
  for (const auto& entry : entries->second) ids.push_back(entry.first);
  return ids;
}

}  // namespace quenora::bridge

namespace quenora::json_decode {

Expected<bridge::EventTarget, Error> Decode<bridge::EventTarget>::from(const Json& value) {
  using bridge::EventTarget;
  if (!value.is_object()) {
    return Unexpected(invalid_type(value, "internally tagged enum EventTarget"));
  }
  auto kind = value.find("kind");
  if (kind == value.end()) return Unexpected(missing_field("kind"));
  if (!kind->is_string()) return Unexpected(invalid_type(*kind, "variant identifier"));
  const auto& name = kind->get_ref<const std::string&>();
  const auto target_kind = bridge::kKindNames.find(name);
  if (!target_kind) return Unexpected(unknown_variant(name, bridge::kKindNames));
  EventTarget target;
  target.kind = *target_kind;
  if (target.labelled()) {
    auto label = value.find("label");
    if (label == value.end()) return Unexpected(missing_field("label"));
    auto text = Decode<std::string>::from(*label);
    if (!text) return Unexpected(std::move(text).error());
    target.label = std::move(*text);
  }
  return target;
}

}  // namespace quenora::json_decode
