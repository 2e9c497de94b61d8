// image.new with a 1024 x 1024 RGBA payload, sent the way a page sends it: a
// JSON text whose "rgba" is an array of 4 Mi numbers.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "bridge/command_group.hpp"
#include "bridge/page_json.hpp"
#include "commands/image_commands.hpp"
#include "support/json.hpp"

namespace {

using namespace quenora;

constexpr std::uint32_t kSide = 1024;

std::string request_body_text() {
  std::string text = "{\"rgba\":[";
  const std::size_t count = std::size_t{kSide} * kSide * 4;
  text.reserve(count * 4 + 64);
  for (std::size_t i = 0; i < count; ++i) {
    if (i) text += ',';
    text += std::to_string((i * 2654435761u >> 7) & 0xff);  // mixed 1-, 2- and 3-digit numbers
  }
  text += "],\"width\":" + std::to_string(kSide) + ",\"height\":" + std::to_string(kSide) + "}";
  return text;
}

commands::RandomSource counting() {
  auto next = std::make_shared<std::uint32_t>(0);
  return [next] { return ++*next; };
}

// One call of "plugin:image|new" from web view "main". The call (with its
// parsed body) is kept in `call`, so that the caller decides when it is freed.
std::uint32_t run_new(commands::ImageCommands& group, Json body,
                      std::optional<bridge::Invoke>& call) {
  std::optional<bridge::InvokeResult> result;
  call.emplace(bridge::Invoke{
      "new",
      std::move(body),
      {},
      "",
      shell::WebViewRef{"main", 1},
      bridge::Resolver([&result](bridge::InvokeResult r) { result = std::move(r); })});
  group.handle(*call);
  if (!result || result->kind != bridge::InvokeResult::Kind::Json) std::abort();
  return static_cast<std::uint32_t>(std::stoul(result->body));
}

// Not timed: freeing the parsed body and closing the image.
void release(commands::ResourceTables& tables, std::optional<bridge::Invoke>& call,
             std::uint32_t id) {
  call.reset();
  if (!tables.webview_table(shell::WebViewRef{"main", 1})->close(id)) std::abort();
}

// From the request body text to the resource id: the transport's reading of
// the body (with the command's byte-array members), argument decoding, table
// add.
void BM_ImageNewFromBodyText(benchmark::State& state) {
  const std::string text = request_body_text();
  commands::ResourceTables tables(counting());
  commands::ImageCommands group(bridge::CommandRuntime{}, tables);
  const auto byte_members = group.byte_array_members("new");
  std::optional<bridge::Invoke> call;
  for (auto _ : state) {
    auto body = bridge::read_page_json(text, {}, byte_members);
    if (!body) std::abort();
    const auto id = run_new(group, std::move(*body), call);
    benchmark::DoNotOptimize(id);
    state.PauseTiming();
    release(tables, call, id);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ImageNewFromBodyText)->Unit(benchmark::kMillisecond)->UseRealTime();

// The command alone, from the parsed body: decoding "rgba" and the add.
void BM_ImageNewFromParsedBody(benchmark::State& state) {
  const Json parsed = Json::parse(request_body_text());
  commands::ResourceTables tables(counting());
  commands::ImageCommands group(bridge::CommandRuntime{}, tables);
  std::optional<bridge::Invoke> call;
  for (auto _ : state) {
    state.PauseTiming();
    Json body = parsed;
    state.ResumeTiming();
    const auto id = run_new(group, std::move(body), call);
    benchmark::DoNotOptimize(id);
    state.PauseTiming();
    release(tables, call, id);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ImageNewFromParsedBody)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
