// The native path of one invoke on the headless host: from the "ipc" scheme
// request to the reply, with the whole shell (access check, routing, group).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/startup.hpp"
#include "bridge/taken_calls.hpp"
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
  // A page draws new callback ids for every call; the shell runs a call
  // whose id its document has used before only once (a second one gets the
  // first one's answer), so each request of a benchmark has ids of its own.
  HttpRequest request(const std::string& path, const std::string& type, std::string body,
                      std::uint32_t callback = 1234567) {
    HttpRequest r;
    r.method = "POST";
    r.url = "ipc://localhost/" + path;
    r.headers.add("Content-Type", type);
    r.headers.add("Kavra-Callback", std::to_string(callback));
    r.headers.add("Kavra-Error", std::to_string(callback ^ 0x5a5a5a5au));
    r.headers.add("Kavra-Invoke-Key", app->invoke_key());
    r.headers.add("Origin", origin);
    r.body = std::move(body);
    return r;
  }
  host::headless::HeadlessHost host;
  std::unique_ptr<app::Application> app;
  std::string origin;
};

// Requests with ids spread like a page's random ones, each handed over as a
// copy (a host builds a new request for every call). There are more of them
// than the shell keeps answered calls, so each id is new again when it comes
// round: every iteration runs the whole call.
std::vector<HttpRequest> distinct_requests(Shell& shell, const std::string& path) {
  std::vector<HttpRequest> requests;
  std::uint32_t id = 2463534242u;
  for (std::size_t i = 0; i < 4 * bridge::TakenCalls::kKeptCalls; ++i) {
    id ^= id << 13;
    id ^= id >> 17;
    id ^= id << 5;
    requests.push_back(shell.request(path, "application/json", "{}", id));
  }
  return requests;
}

void BM_InvokeAppVersion(benchmark::State& state) {
  Shell shell;
  auto& webview = *shell.host.window("main")->webview();
  const auto requests = distinct_requests(shell, "plugin%3Aapp%7Cversion");
  std::size_t replies = 0;
  std::size_t next = 0;
  bool right = true;
  for (auto _ : state) {
    webview.send_scheme_request("ipc", requests[next], [&](HttpResponse response) {
      benchmark::DoNotOptimize(response.body.data());
      right = right && response.body == "\"1.0.0\"";
      ++replies;
    });
    if (++next == requests.size()) next = 0;
  }
  if (replies != static_cast<std::size_t>(state.iterations())) state.SkipWithError("missing reply");
  if (!right) state.SkipWithError("a reply other than the version");
}
BENCHMARK(BM_InvokeAppVersion);

void BM_InvokeRawBody1MiB(benchmark::State& state) {
  Shell shell;
  auto& webview = *shell.host.window("main")->webview();
  const std::string body(1 << 20, '\x5a');
  std::uint32_t id = 1;
  for (auto _ : state) {
    state.PauseTiming();
    // The page's body arrives once; everything after it moves the bytes.
    HttpRequest request =
        shell.request("plugin%3Aapp%7Cversion", "application/octet-stream", body, ++id);
    state.ResumeTiming();
    webview.send_scheme_request("ipc", std::move(request), [&](HttpResponse response) {
      benchmark::DoNotOptimize(response.body.data());
    });
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(body.size()));
}
BENCHMARK(BM_InvokeRawBody1MiB);

}  // namespace
