// Native window events as the pages hear them: the window shell reports what
// happened to a window, and this relay emits the matching "kavra://" event
// with its payload to the window's target on the event bus. It also answers
// the close-request handshake: a page listening for "kavra://close-requested"
// on a window holds that window open.
#pragma once

#include <string>

#include "bridge/event_bus.hpp"
#include "shell/shell_listeners.hpp"

namespace quenora::bridge {

class WindowEventRelay final : public shell::ShellEvents {
 public:
  explicit WindowEventRelay(EventBus& bus) : bus_(bus) {}

  void window_created(const std::string& label) override;
  void webview_created(const std::string& label) override;
  void resized(const std::string& window, host::PhysicalSize inner) override;
  void moved(const std::string& window, host::PhysicalPosition outer) override;
  void focus_changed(const std::string& window, bool focused) override;
  bool close_requested(const std::string& window) override;
  void destroyed(const std::string& window) override;
  void scale_changed(const std::string& window, double scale_factor,
                     host::PhysicalSize inner) override;
  void theme_changed(const std::string& window, host::Theme theme) override;
  void file_drag(const std::string& window, bool over_webview,
                 const host::DragEvent& event) override;

 private:
  void emit(const EventTarget& target, std::string_view event, const JsonText& payload);
  EventBus& bus_;
};

}  // namespace quenora::bridge
