#include "bridge/window_events.hpp"

#include <cstdio>

#include "support/geometry_json.hpp"

namespace quenora::bridge {

namespace {
JsonText label_json(const std::string& label) { return JsonText::of(Json{{"label", label}}); }
}  // namespace

void WindowEventRelay::emit(const EventTarget& target, std::string_view event,
                            const JsonText& payload) {
  auto emitted = bus_.emit_to(target, event, payload);
  if (!emitted) {
    // The event name is a string_view, which need not end in a zero byte, so its length is passed
    // as the precision, which printf takes as an int.
    std::fprintf(stderr, "quenora: the event %.*s could not be delivered: %s\n",
                 static_cast<int>(event.size()), event.data(), emitted.error().c_str());
  }
}

void WindowEventRelay::window_created(const std::string& label) {
  emit(EventTarget::any(), "kavra://window-created", label_json(label));
}

void WindowEventRelay::webview_created(const std::string& label) {
  emit(EventTarget::any(), "kavra://webview-created", label_json(label));
}

void WindowEventRelay::resized(const std::string& window, host::PhysicalSize inner) {
  emit(EventTarget::window(window), "kavra://resize", size_json(inner.width, inner.height));
}

void WindowEventRelay::moved(const std::string& window, host::PhysicalPosition outer) {
  emit(EventTarget::window(window), "kavra://move", position_json(outer.x, outer.y));
}

void WindowEventRelay::focus_changed(const std::string& window, bool focused) {
  emit(EventTarget::window(window), focused ? "kavra://focus" : "kavra://blur", JsonText());
}

bool WindowEventRelay::close_requested(const std::string& window) {
  // Looked up before the event goes out, so the answer reflects the listeners as they stood at the
  // request. The event is emitted whether or not there is one.
  bool held = bus_.has_page_listener("kavra://close-requested", window);
  emit(EventTarget::window(window), "kavra://close-requested", JsonText());
  return held;
}

void WindowEventRelay::destroyed(const std::string& window) {
  emit(EventTarget::window(window), "kavra://destroyed", JsonText());
}

void WindowEventRelay::scale_changed(const std::string& window, double scale_factor,
                                     host::PhysicalSize inner) {
  nlohmann::ordered_json payload;
  payload["scaleFactor"] = scale_factor;
  payload["size"] = size_value(inner.width, inner.height);
  emit(EventTarget::window(window), "kavra://scale-change", JsonText::of(payload));
}

void WindowEventRelay::theme_changed(const std::string& window, host::Theme theme) {
  // Any value other than Dark is reported as light.
  emit(EventTarget::window(window), "kavra://theme-changed",
       JsonText::of(Json(theme == host::Theme::Dark ? "dark" : "light")));
}

void WindowEventRelay::file_drag(const std::string& window, bool over_webview,
                                 const host::DragEvent& event) {
  using Kind = host::DragEvent::Kind;
  // The main window and its web view share one label: every listener of
  // that label hears about a drag over the web view.
  EventTarget target = over_webview ? EventTarget::any_label(window) : EventTarget::window(window);
  Json position = {{"x", event.x}, {"y", event.y}};
  switch (event.kind) {
    case Kind::Enter:
    case Kind::Drop: {
      Json paths = Json::array();
      for (const auto& path : event.paths) paths.push_back(path);
      auto payload = JsonText::of_exact(Json{{"paths", paths}, {"position", position}});
      // A path that is not valid Unicode: this one event is dropped.
      if (!payload) return;
      emit(target, event.kind == Kind::Enter ? "kavra://drag-enter" : "kavra://drag-drop",
           *payload);
      return;
    }
    case Kind::Over:
      emit(target, "kavra://drag-over", JsonText::of(Json{{"position", position}}));
      return;
    case Kind::Leave:
      emit(target, "kavra://drag-leave", JsonText());
      return;
  }
}

}  // namespace quenora::bridge
