// The whole shell on the headless host, driven step by step from a test:
// start-up builds the application, the loop is pumped by the test thread,
// and requests reach the main web view exactly as the page sends them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/startup.hpp"
#include "platform/headless/headless_host.hpp"
#include "support/text.hpp"

namespace quenora::testing {

class ShellHarness {
 public:
  explicit ShellHarness(app::StartupOptions options = {}) {
    auto context = app::build_context(host);
    EXPECT_TRUE(context.has_value());
    auto built =
        app::Application::build(host, std::move(*context), app::draw_invoke_key(host), options);
    EXPECT_TRUE(built.has_value()) << (built ? "" : built.error());
    app = std::move(*built);
    // Pages of the compiled-in frontend origin are the application's own.
    const Url* frontend = app->context().config.frontend_url();
    page_origin = frontend->scheme() + "://" + frontend->host().value_or("") +
                  (frontend->port() ? ":" + std::to_string(*frontend->port()) : std::string());
    auto created = app->create_configured_windows();
    EXPECT_TRUE(created.has_value());
    host.run_until_idle();
  }

  ~ShellHarness() {
    app->pool().wait_idle();
    host.run_until_idle();
  }

  host::headless::HeadlessWindow& window(const std::string& label = "main") {
    return *host.window(label);
  }
  host::headless::HeadlessWebView& webview(const std::string& label = "main") {
    return *host.window(label)->webview();
  }
  const std::string& key() const { return app->invoke_key(); }

  // A POST to http://ipc.localhost/<cmd> as the page script builds it, with
  // callback ids of its own (a call's ids are taken once per document).
  HttpRequest ipc_request(const std::string& cmd, const std::string& body,
                          const std::string& content_type = "application/json") {
    HttpRequest request;
    request.method = "POST";
    request.url = "ipc://localhost/" + encode(cmd);
    request.headers.add("Content-Type", content_type);
    request.headers.add("Kavra-Callback", std::to_string(next_id++));
    request.headers.add("Kavra-Error", std::to_string(next_id++));
    request.headers.add("Kavra-Invoke-Key", key());
    request.headers.add("Origin", page_origin);
    request.body = body;
    return request;
  }

  // Sends a request to the main web view's scheme and pumps the loop until
  // the answer arrives (nullopt when none comes).
  std::optional<HttpResponse> send(const std::string& scheme, HttpRequest request,
                                   std::chrono::milliseconds wait = std::chrono::seconds(5)) {
    auto answer = std::make_shared<std::optional<HttpResponse>>();
    auto lock = std::make_shared<std::mutex>();
    webview().send_scheme_request(scheme, std::move(request), [answer, lock](HttpResponse r) {
      std::lock_guard guard(*lock);
      *answer = std::move(r);
    });
    host.run_until(
        [&] {
          std::lock_guard guard(*lock);
          return answer->has_value();
        },
        wait);
    std::lock_guard guard(*lock);
    return *answer;
  }

  std::optional<HttpResponse> invoke(const std::string& cmd, const std::string& body = "{}") {
    return send("ipc", ipc_request(cmd, body));
  }

  // Pumps until the main web view has evaluated at least `count` scripts.
  std::vector<std::string> wait_for_scripts(
      std::size_t count = 1, std::chrono::milliseconds wait = std::chrono::seconds(5)) {
    host.run_until([&] { return webview().evaluated().size() >= count; }, wait);
    return webview().take_evaluated();
  }

  static std::string encode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
      if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '!' || c == '~' || c == '*' ||
          c == '\'' || c == '(' || c == ')') {
        out.push_back(static_cast<char>(c));
      } else {
        out.push_back('%');
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
      }
    }
    return out;
  }

  std::string page_origin;
  std::uint32_t next_id = 11;
  host::headless::HeadlessHost host;
  std::unique_ptr<app::Application> app;
};

}  // namespace quenora::testing
