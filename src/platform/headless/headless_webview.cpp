/*
 * Records what the shell asks of a web view and turns a test's page actions into calls on the
 * shell's listener. The view and its window point at each other without owning; `detach` undoes
 * both sides, and a window that goes first clears the view's pointer. After closing, scripts,
 * messages and crashes are dropped.
 */
#include "platform/headless/headless_webview.hpp"

#include <algorithm>

#include "platform/headless/headless_window.hpp"

namespace quenora::host::headless {

HeadlessWebView::HeadlessWebView(HeadlessHost&, WebViewOptions options, WebViewEvents& events)
    : options_(std::move(options)), events_(events), url_(options_.url) {
  // A view given its own bounds keeps them when the window is resized.
  if (options_.bounds) {
    bounds_ = *options_.bounds;
    auto_resize_ = false;
  }
  background_ = options_.background_rgba;
}

void HeadlessWebView::evaluate_script(const std::string& script) {
  if (!closed_) evaluated_.push_back(script);
}

void HeadlessWebView::reload() {
  ++reloads_;
  events_.document_started(url_);
}

void HeadlessWebView::crash(const std::string& reason) {
  if (!closed_) events_.process_failed(reason);
}

HeadlessWebView::~HeadlessWebView() { detach(); }

void HeadlessWebView::detach() {
  // Already detached, or never attached: this lets the destructor follow `close` without touching
  // the window again.
  if (window_ == nullptr) return;
  auto& list = window_->webviews_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  window_ = nullptr;
}

void HeadlessWebView::close() {
  closed_ = true;
  detach();
}

std::vector<std::string> HeadlessWebView::take_evaluated() {
  std::vector<std::string> out;
  out.swap(evaluated_);
  return out;
}

void HeadlessWebView::post_message(const std::string& message) { post_message_from(url_, message); }

void HeadlessWebView::post_message_from(const std::string& document_url,
                                        const std::string& message) {
  if (!closed_) events_.message_posted(document_url, message);
}

void HeadlessWebView::send_scheme_request(const std::string& scheme, HttpRequest request,
                                          HttpResponder on_response) {
  events_.scheme_request(scheme, std::move(request), std::move(on_response));
}

bool HeadlessWebView::request_navigation(const std::string& url) {
  // The listener decides before `url_` changes, so after a refusal `post_message` still names the
  // old document.
  if (!events_.navigation_starting(url)) return false;
  url_ = url;
  events_.document_started(url_);
  return true;
}

void HeadlessWebView::close_by_script() {
  closed_ = true;
  detach();
  // Comes last, when the view has already left the window's list, so the listener finds the window
  // without it.
  events_.closed_by_script();
}

void HeadlessWebView::set_element_fullscreen(bool fullscreen) {
  events_.fullscreen_element_changed(fullscreen);
}

void HeadlessWebView::resize_to_window(PhysicalSize size) {
  if (auto_resize_) bounds_ = {{0, 0}, size};
}

}  // namespace quenora::host::headless
