// What the bridge needs to know about live web views, without knowing any
// platform: whether a web view is still the one registered under its label,
// its window's label, and a way to run a script in it. The window shell
// implements it; tests use small fakes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quenora::shell {

// Names one web view and the document it shows. `id` is unique for the life
// of the process, so a web view that was closed and replaced under the same
// label is told apart; `document` changes with every top-level document the
// web view loads (a navigation, a reload), so whatever a document left
// behind (a late reply, a listener, parked data) never reaches the next one.
struct WebViewRef {
  std::string label;
  std::uint64_t id = 0;
  std::uint64_t document = 0;
  friend bool operator==(const WebViewRef&, const WebViewRef&) = default;
};

class WebViewDirectory {
 public:
  virtual ~WebViewDirectory() = default;
  // True while `webview` is the web view registered under its label and
  // still shows the same document.
  virtual bool is_current(const WebViewRef& webview) const = 0;
  // The label of the window that hosts `webview`, or nullopt once it is gone.
  virtual std::optional<std::string> window_label(const WebViewRef& webview) const = 0;
  // Runs `script` in the web view's current document. Any thread; the script
  // is dropped when the web view is gone by the time it would run.
  virtual void evaluate_script(const WebViewRef& webview, std::string script) = 0;
  // Every registered web view.
  virtual std::vector<WebViewRef> webviews() const = 0;
  // The address of the top-level document `webview` shows, while it shows
  // it; nullopt when unknown.
  virtual std::optional<std::string> document_url(const WebViewRef& /*webview*/) const {
    return std::nullopt;
  }
};

}  // namespace quenora::shell
