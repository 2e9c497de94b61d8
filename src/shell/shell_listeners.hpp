// What the window shell hands on, without knowing who takes it: the page
// traffic of its web views (to the bridge's transports and the application
// scheme) and the events of its windows (to the pages, as "kavra://" events).
// The application wires both at start-up.
#pragma once

#include <string>
#include <vector>

#include "host/host_types.hpp"
#include "shell/webview_directory.hpp"
#include "support/http.hpp"

namespace quenora::shell {

class PageTraffic {
 public:
  virtual ~PageTraffic() = default;
  // The scripts installed into every document of a new web view, in order.
  virtual std::vector<std::string> init_scripts(const std::string& window_label,
                                                const std::string& webview_label,
                                                bool use_https_scheme) = 0;
  // A custom-scheme request of `webview`, whose pages have `origin`
  // ("http://127.0.0.1:8080"). Answer exactly once, from any thread.
  virtual void scheme_request(const WebViewRef& webview, const std::string& origin,
                              const std::string& scheme, HttpRequest request,
                              HttpResponder respond) = 0;
  virtual void message_posted(const WebViewRef& webview, std::string document_url,
                              std::string message) = 0;
  // A top-level navigation of `webview` is about to start; false cancels it.
  virtual bool allows_navigation(const WebViewRef& webview, const std::string& url) = 0;
  // The document `webview` names has ended (the web view shows another
  // one): drop what was kept for that document.
  virtual void document_ended(const WebViewRef& webview) = 0;
  // The web view is gone, or the window: drop what was kept for it.
  virtual void webview_closed(const WebViewRef& webview) = 0;
  virtual void window_closed(const std::string& window_label) = 0;
};

class ShellEvents {
 public:
  virtual ~ShellEvents() = default;
  virtual void window_created(const std::string& label) = 0;
  virtual void webview_created(const std::string& label) = 0;
  virtual void resized(const std::string& window, host::PhysicalSize inner) = 0;
  virtual void moved(const std::string& window, host::PhysicalPosition outer) = 0;
  virtual void focus_changed(const std::string& window, bool focused) = 0;
  // Tells the pages; true when one of them holds the window open.
  virtual bool close_requested(const std::string& window) = 0;
  virtual void destroyed(const std::string& window) = 0;
  virtual void scale_changed(const std::string& window, double scale_factor,
                             host::PhysicalSize inner) = 0;
  virtual void theme_changed(const std::string& window, host::Theme theme) = 0;
  // `over_webview`: the drag is over one of the window's web views.
  virtual void file_drag(const std::string& window, bool over_webview,
                         const host::DragEvent& event) = 0;
};

}  // namespace quenora::shell
