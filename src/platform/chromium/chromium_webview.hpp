// The web view of a Chromium window: the window's page target, driven over
// its own protocol session.
//  - init scripts: Page.addScriptToEvaluateOnNewDocument, first the message
//    shim, in every frame of every document;
//  - custom schemes at http(s)://<scheme>.localhost/*: Fetch.enable and
//    requestPaused, answered with fulfillRequest;
//  - the message channel: a Runtime binding, accepted only from the default
//    world of the top-level document;
//  - the navigation check: top-level document requests are paused before
//    they are sent and failed when the shell refuses them.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "platform/chromium/devtools_pipe.hpp"

namespace quenora::host::chromium {

class ChromiumHost;
class ChromiumWindow;

// The binding that carries the page's messages, and the one that carries a
// top-level window.close().
inline constexpr const char* kPostBinding = "__quenoraPostMessage";
inline constexpr const char* kCloseBinding = "__quenoraCloseWindow";
// A development build's: the inspector keys pressed while the browser's
// developer tools are shown.
inline constexpr const char* kInspectorBinding = "__quenoraCloseInspector";

// The script installed before every other one: window.chrome.webview with
// postMessage(string), and window.close() of the top-level document reported
// to the host (Chromium itself ignores it in a window no script opened).
// The browser's own developer-tools keys (F12, Ctrl+Shift+I/J/C) stay the
// browser's where the web view's developer tools ask for the inspector;
// otherwise the shim keeps them from it, as the shipped program's web view
// has no developer tools. With the inspector, F12 and Ctrl+Shift+I also close
// the developer tools when they are shown: the browser shows them in a window
// of their own, to which it only brings the focus on those keys, so the shim
// keeps the keys from the browser then and asks the host to close them. The browser's reload keys
// (F5, Ctrl+R) are its own in every build, as on the product's engine, whose browser keys are on,
// and so are find, print and history; the browser's keys for what the product's web view does not
// do (Ctrl+W, Ctrl+S, F11, the zoom keys and Ctrl+wheel, new windows, the browser's own pages) do
// nothing.
std::string message_shim_script(const DeveloperTools& tools = {});

class ChromiumWebView final : public NativeWebView {
 public:
  static Expected<std::unique_ptr<ChromiumWebView>, std::string> create(
      ChromiumHost& host, ChromiumWindow& window, const WebViewOptions& options,
      WebViewEvents& events);
  ~ChromiumWebView() override;

  // The window's page is gone: nothing is sent any more.
  void detach();
  // The window itself is going: the web view is cut off from it.
  void orphan();
  void crashed();

  void evaluate_script(const std::string& script) override;
  // Loads `url` as the page's next document.
  void navigate(const std::string& url);
  void reload() override;
  WebViewBounds bounds() const override;
  void set_bounds(const WebViewBounds& bounds) override { bounds_ = bounds; }
  void set_auto_resize(bool follow_window) override { follow_window_ = follow_window; }
  void set_visible(bool visible) override { visible_ = visible; }
  void focus() override;
  void set_zoom(double factor) override;
  void set_background_color(std::optional<std::uint32_t> rgba) override;
  void clear_browsing_data() override;
  void close() override;
  void run_editing_command(EditingCommand command) override;
  // Whether the browser's developer tools are shown (the page's inspector
  // keys close them then).
  void developer_tools_shown(bool shown);

 private:
  ChromiumWebView(ChromiumHost& host, ChromiumWindow& window, WebViewEvents& events);
  void event(const std::string& method, const Json& params);
  void request_paused(const Json& params);
  void serve_scheme(const std::string& request_id, std::string scheme, HttpRequest request);
  void answer(const std::string& request_id, const HttpResponse& response);
  void binding_called(const Json& params);
  void console_called(const Json& params);
  void exception_thrown(const Json& params);
  void closed_by_script();
  void send(const std::string& method, Json params = Json::object());

  struct Context {
    std::string frame;
    bool is_default = false;
  };

  ChromiumHost& host_;
  ChromiumWindow* window_;  // null once the window is destroyed
  WebViewEvents& events_;
  std::string session_;
  std::string main_frame_;
  std::string document_url_;
  std::string requested_url_;  // the address the last navigate() asked for
  std::vector<std::string> custom_schemes_;
  std::map<int, Context> contexts_;
  std::shared_ptr<bool> alive_;
  bool attached_ = true;
  bool console_ = false;    // a development build's: console messages to standard error
  bool inspector_ = false;  // a development build's: the inspector keys
  std::optional<WebViewBounds> bounds_;
  bool follow_window_ = true;
  bool visible_ = true;
};

}  // namespace quenora::host::chromium
