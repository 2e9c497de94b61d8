// The native path of one invoke on the headless host: from the "ipc" scheme
// request to the reply, with the whole shell (access check, routing, group).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/startup.hpp"
#include "platform/headless/headless_host.hpp"
#include "shell/webview_url.hpp"

namespace {

using namespace quenora;

struct Shell {
  Shell() {
    auto context = app::build_context(host);
    app = std::move(
        *app::Application::build(host, std::move(*context), app::draw_invoke_key(host), {}));
    (void)app->create_configured_windows();
    host.run_until_idle();
    const Url* frontend = app->context().config.frontend_url();
    origin = shell::window_origin(*frontend, false);
  }
  HttpRequest request(const std::string& path, const std::string& type, std::string body) {
    HttpRequest r;
    r.method = "POST";
    r.url = "ipc://localhost/" + path;
    r.headers.add("Content-Type", type);
    r.headers.add("Kavra-Callback", "1234567");
    r.headers.add("Kavra-Error", "7654321");
    r.headers.add("Kavra-Invoke-Key", app->invoke_key());
    r.headers.add("Origin", origin);
    r.body = std::move(body);
    return r;
  }
  host::headless::HeadlessHost host;
  std::unique_ptr<app::Application> app;
  std::string origin;
};

void BM_InvokeAppVersion(benchmark::State& state) {
  Shell shell;
  auto& webview = *shell.host.window("main")->webview();
  HttpRequest prototype = shell.request("plugin%3Aapp%7Cversion", "application/json", "{}");
  std::size_t replies = 0;
  for (auto _ : state) {
    webview.send_scheme_request("ipc", prototype, [&](HttpResponse response) {
      benchmark::DoNotOptimize(response.body.data());
      ++replies;
    });
  }
  if (replies != static_cast<std::size_t>(state.iterations())) state.SkipWithError("missing reply");
}
BENCHMARK(BM_InvokeAppVersion);

void BM_InvokeRawBody1MiB(benchmark::State& state) {
  Shell shell;
  auto& webview = *shell.host.window("main")->webview();
  const std::string body(1 << 20, '\x5a');
  for (auto _ : state) {
    state.PauseTiming();
    // The page's body arrives once; everything after it moves the bytes.
    HttpRequest request = shell.request("plugin%3Aapp%7Cversion", "application/octet-stream", body);
    state.ResumeTiming();
    webview.send_scheme_request("ipc", std::move(request), [&](HttpResponse response) {
      benchmark::DoNotOptimize(response.body.data());
    });
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(body.size()));
}
BENCHMARK(BM_InvokeRawBody1MiB);

}  // namespace
