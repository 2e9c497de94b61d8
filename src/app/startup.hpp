// Start-up and shutdown: from the compiled-in description of the application
// to a running shell, and from the last window (or an exit request) to the
// exit code.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/context.hpp"
#include "app/page_routing.hpp"
#include "bridge/access_check.hpp"
#include "bridge/channel.hpp"
#include "bridge/event_bus.hpp"
#include "bridge/init_scripts.hpp"
#include "bridge/ipc_scheme.hpp"
#include "bridge/message_transport.hpp"
#include "bridge/router.hpp"
#include "bridge/task_pool.hpp"
#include "bridge/window_events.hpp"
#include "commands/resource_table.hpp"
#include "host/host.hpp"
#include "shell/shell.hpp"

namespace quenora::app {

// The program's command line, captured once and otherwise unused.
struct Environment {
  std::vector<std::string> args;
};

// What a development build changes for its run (src/main decides, from how
// the program was built; the shipped program passes nothing here).
struct DevelopmentRun {
  // Replaces the compiled-in frontend origin: the page, the access check's
  // local origin and everything else that follows the origin.
  std::optional<Url> frontend;
  host::DeveloperTools tools;
  // Told once per document when a page has fallen back to the message
  // channel: the page's URL, and whether its POSTs had worked before.
  std::function<void(std::string_view url, bool earlier_calls)> fallback_notice;
};

// Hooks for tests and tools; the shipped program passes none.
struct StartupOptions {
  DevelopmentRun development;
  // Replaces the context builder.
  std::function<Expected<Context, std::string>(host::Host&)> build_context;
  // More groups, registered after the built-in ones and before the channel group.
  std::vector<std::function<std::unique_ptr<bridge::CommandGroup>()>> extra_groups;
  // Sees the application once it is built, before the loop runs.
  std::function<void(class Application&)> on_built;
};

// The running shell: everything start-up builds, owned in one place.
class Application {
 public:
  static Expected<std::unique_ptr<Application>, std::string> build(host::Host& host,
                                                                   Context context,
                                                                   std::string invoke_key,
                                                                   const StartupOptions& options);
  ~Application();

  host::Host& host() { return host_; }
  const Context& context() const { return context_; }
  const std::string& invoke_key() const { return scripts_.invoke_key; }
  const Environment& environment() const { return environment_; }
  shell::Shell& shell() { return *shell_; }
  bridge::Router& router() { return *router_; }
  bridge::EventBus& events() { return *events_; }
  bridge::DataQueue& data_queue() { return queue_; }
  commands::ResourceTables& resources() { return *resources_; }
  bridge::TaskPool& pool() { return *pool_; }
  const bridge::ProcessScripts& scripts() const { return scripts_; }

  // Creates every configured window whose `create` flag is set, in order.
  Expected<void, std::string> create_configured_windows();

 private:
  Application(host::Host& host, Context context);
  // Builds the whole program in start-up order: the window shell, access
  // check, router and groups, page scripts, transports and page routing, then
  // each group's initialization.
  Expected<void, std::string> assemble(std::string invoke_key, const StartupOptions& options);

  host::Host& host_;
  Context context_;
  Environment environment_;
  bridge::ProcessScripts scripts_;
  bridge::DataQueue queue_;
  std::unique_ptr<bridge::TaskPool> pool_;
  std::unique_ptr<shell::Shell> shell_;
  std::unique_ptr<bridge::AccessGate> gate_;
  std::unique_ptr<bridge::Router> router_;
  std::unique_ptr<bridge::EventBus> events_;
  std::unique_ptr<commands::ResourceTables> resources_;
  std::unique_ptr<bridge::IpcScheme> ipc_;
  std::unique_ptr<bridge::MessageTransport> messages_;
  std::unique_ptr<PageRouting> routing_;
  std::unique_ptr<bridge::WindowEventRelay> window_events_;
};

// Draws the per-process invoke key: 16 random bytes in Z85, 20 characters.
std::string draw_invoke_key(host::Host& host);

// Runs the whole program on `host` and returns its exit code: 0 after the
// last window closed, the code of an exit request, or 101 after a fatal
// start-up error (whose message is written to standard error).
int run_quenora(host::Host& host, const StartupOptions& options = {});

}  // namespace quenora::app
