/*
 * Spreads page traffic over the parts given at construction, where a null part means its step is
 * skipped or gets a fallback. A request or message goes to a single handler, while navigations and
 * endings visit the router's groups in the order groups() gives. When a document or web view ends,
 * the router is told before the groups; a window's end goes to the callback and then the groups.
 */
#include "app/page_routing.hpp"

#include "shell/shell.hpp"

namespace quenora::app {

std::vector<std::string> PageRouting::init_scripts(const std::string& window_label,
                                                   const std::string& webview_label,
                                                   bool use_https_scheme) {
  std::vector<std::string> scripts;
  // The shim heads the list and is returned even when there are no process scripts.
  scripts.emplace_back(bridge::kIpcMessageShim);
  if (parts_.scripts == nullptr) return scripts;
  for (auto& script : bridge::build_webview_scripts(*parts_.scripts, window_label, webview_label,
                                                    use_https_scheme, parts_.freeze_prototype)) {
    scripts.push_back(std::move(script.text));
  }
  return scripts;
}

void PageRouting::scheme_request(const shell::WebViewRef& webview, const std::string& origin,
                                 const std::string& scheme, HttpRequest request,
                                 HttpResponder respond) {
  // A known scheme whose part is null also ends in the 404 below, so the request still gets an
  // answer. The IPC branch moves the responder away, leaving the reply to the transport.
  if (scheme == shell::kIpcScheme && parts_.ipc != nullptr) {
    parts_.ipc->handle(webview, std::move(request), std::move(respond));
  } else if (scheme == shell::kAppScheme && parts_.assets != nullptr) {
    respond(shell::answer_app_scheme(request, *parts_.assets, origin));
  } else {
    HttpResponse response;
    response.status = 404;
    respond(std::move(response));
  }
}

void PageRouting::message_posted(const shell::WebViewRef& webview, std::string document_url,
                                 std::string message) {
  if (parts_.messages != nullptr) {
    parts_.messages->handle(webview, std::move(document_url), std::move(message));
  }
}

bool PageRouting::allows_navigation(const shell::WebViewRef& webview, const std::string& url) {
  if (parts_.router == nullptr) return true;
  for (const auto& group : parts_.router->groups()) {
    // The first refusal decides: later groups are not asked, so a group cannot count on seeing
    // every navigation.
    if (!group->allows_navigation(webview, url)) return false;
  }
  return true;
}

void PageRouting::document_ended(const shell::WebViewRef& webview) {
  // Taken calls, listeners and parked data belong to the document that made them.
  if (parts_.router == nullptr) return;
  parts_.router->document_ended(webview);
  for (const auto& group : parts_.router->groups()) group->document_ended(webview);
}

void PageRouting::webview_closed(const shell::WebViewRef& webview) {
  // The event, resources and channel groups drop what they keep for the web
  // view: listeners, resource tables, parked data.
  if (parts_.router == nullptr) return;
  parts_.router->webview_closed(webview);
  for (const auto& group : parts_.router->groups()) group->webview_closed(webview);
}

void PageRouting::window_closed(const std::string& window_label) {
  // Runs before the router check, so per-window data is dropped even without a router.
  if (parts_.window_closed) parts_.window_closed(window_label);
  // The menu group lets go of the window's menu bar.
  if (parts_.router == nullptr) return;
  for (const auto& group : parts_.router->groups()) group->window_closed(window_label);
}

}  // namespace quenora::app
