// A named group of commands behind the router ("path", "event", "window", ...).
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/invoke.hpp"
#include "shell/webview_directory.hpp"
#include "support/expected.hpp"
#include "support/json.hpp"

namespace quenora::bridge {

// What a group's handler receives for one admitted call.
struct Invoke {
  std::string command;  // the command part of the name ("title" of "plugin:window|title")
  InvokeBody body;
  Headers headers;
  std::string url;            // the calling page's URL
  shell::WebViewRef webview;  // the calling web view
  Resolver resolver;          // answer exactly once, from any thread
};

class CommandGroup {
 public:
  virtual ~CommandGroup() = default;
  // The name pages use after "plugin:".
  virtual std::string_view name() const = 0;
  // The group's page script with its own markers filled, or empty for none.
  virtual std::string page_script() const { return {}; }
  // Runs once at start-up, in registration order, with the group's settings.
  virtual Expected<void, std::string> initialize(const Json& /*settings*/) { return {}; }
  // True when the group knows `invoke.command`: it then owns the resolver and
  // answers (possibly later, from another thread). False leaves the answer to
  // the router.
  virtual bool handle(Invoke& invoke) = 0;
  // Asked before every top-level navigation of a web view; false cancels it.
  virtual bool allows_navigation(const shell::WebViewRef& /*webview*/, const std::string& /*url*/) {
    return true;
  }
  // The document `webview` names has ended (the web view shows another one):
  // drop anything kept for that document.
  virtual void document_ended(const shell::WebViewRef& /*webview*/) {}
  // A web view was closed or destroyed: drop anything kept for it.
  virtual void webview_closed(const shell::WebViewRef& /*webview*/) {}
  // A window is gone (main thread): drop anything kept for it.
  virtual void window_closed(const std::string& /*window_label*/) {}
  // The names of the commands the group knows, in its table's order.
  virtual std::vector<std::string_view> command_names() const = 0;
  // The members of `command`'s payload that it reads only as byte arrays:
  // the transport may hand them over as packed bytes.
  virtual std::span<const std::string_view> byte_array_members(std::string_view /*command*/) const {
    return {};
  }
};

}  // namespace quenora::bridge
