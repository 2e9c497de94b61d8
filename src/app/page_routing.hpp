// Where the page traffic of every web view goes: "ipc" requests to the invoke
// transport, "kavra" requests to the application scheme, posted messages to
// the message channel, navigations past every command group, and the end of
// a web view or a window to everything that kept something for it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bridge/init_scripts.hpp"
#include "bridge/ipc_scheme.hpp"
#include "bridge/message_transport.hpp"
#include "bridge/router.hpp"
#include "shell/app_scheme.hpp"
#include "shell/shell_listeners.hpp"

namespace quenora::app {

class PageRouting final : public shell::PageTraffic {
 public:
  struct Parts {
    const bridge::ProcessScripts* scripts = nullptr;
    bool freeze_prototype = false;
    bridge::Router* router = nullptr;
    bridge::IpcScheme* ipc = nullptr;
    bridge::MessageTransport* messages = nullptr;
    const shell::AssetTable* assets = nullptr;
    // Drops what is kept per window outside the groups (the window's resource table).
    std::function<void(const std::string& window_label)> window_closed;
  };
  explicit PageRouting(Parts parts) : parts_(std::move(parts)) {}

  std::vector<std::string> init_scripts(const std::string& window_label,
                                        const std::string& webview_label,
                                        bool use_https_scheme) override;
  void scheme_request(const shell::WebViewRef& webview, const std::string& origin,
                      const std::string& scheme, HttpRequest request,
                      HttpResponder respond) override;
  void message_posted(const shell::WebViewRef& webview, std::string document_url,
                      std::string message) override;
  bool allows_navigation(const shell::WebViewRef& webview, const std::string& url) override;
  void document_ended(const shell::WebViewRef& webview) override;
  void webview_closed(const shell::WebViewRef& webview) override;
  void window_closed(const std::string& window_label) override;

 private:
  Parts parts_;
};

}  // namespace quenora::app
