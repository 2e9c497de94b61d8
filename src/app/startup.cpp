#include "app/startup.hpp"

#include <cstdio>

#include "app/groups.hpp"
#include "app/refusal_notes.hpp"
#include "support/text.hpp"

namespace quenora::app {

namespace {

void report_fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
}

}  // namespace

std::string draw_invoke_key(host::Host& host) {
  std::array<std::uint8_t, 16> bytes{};
  host.system().random_bytes(bytes);
  return z85_encode(bytes);
}

Application::Application(host::Host& host, Context context)
    : host_(host), context_(std::move(context)) {}

Application::~Application() {
  // Tasks may still hold references into the bridge: let them finish first,
  // and let those waiting for the (ended) loop give up.
  if (shell_) shell_->stop();
  if (pool_) pool_->wait_idle();
  pool_.reset();
}

Expected<std::unique_ptr<Application>, std::string> Application::build(
    host::Host& host, Context context, std::string invoke_key, const StartupOptions& options) {
  // A development run's own origin stands for the compiled-in one, in the
  // configuration everything else reads it from: the page's address, the
  // access check's local origin, the window origin of the scheme answers.
  if (options.development.frontend) {
    context.config.frontend =
        FrontendLocation{FrontendLocation::Kind::url, *options.development.frontend, {}};
  }
  std::unique_ptr<Application> app(new Application(host, std::move(context)));
  auto assembled = app->assemble(std::move(invoke_key), options);
  if (!assembled) return Unexpected(assembled.error());
  return app;
}

Expected<void, std::string> Application::assemble(std::string invoke_key,
                                                  const StartupOptions& options) {
  const AppConfig& config = context_.config;

  // The window shell and the bridge it hands page traffic to.
  auto window_system = host_.start_window_system();
  if (!window_system) return Unexpected(window_system.error());
  pool_ = std::make_unique<bridge::TaskPool>();
  shell::Shell::Options shell_options;
  if (const Url* frontend = config.frontend_url()) shell_options.frontend = *frontend;
  shell_options.default_icon = context_.default_window_icon;
  shell_options.application_identifier = config.identifier;
  shell_options.developer_tools = options.development.tools;
  shell_ = std::make_unique<shell::Shell>(host_, std::move(shell_options));

  acl::OriginConfig origins;
  if (const Url* frontend = config.frontend_url()) origins.frontend_base_url = *frontend;
  origins.custom_schemes = {std::string(shell::kIpcScheme), std::string(shell::kAppScheme)};
  gate_ = std::make_unique<bridge::AclAccessGate>(*context_.authority, std::move(origins), *shell_);
  // A development build says on standard error why a call was refused.
  if (options.development.tools.console) gate_ = std::make_unique<RefusalNotes>(std::move(gate_));
  router_ = std::make_unique<bridge::Router>(invoke_key, *gate_);
  events_ = std::make_unique<bridge::EventBus>(*shell_);
  resources_ = std::make_unique<commands::ResourceTables>(commands::ids_from_random_bytes(
      [this](std::span<std::uint8_t> out) { host_.system().random_bytes(out); }));

  // The groups, in their fixed order; their page scripts are installed in the
  // same order. The channel group comes last.
  GroupContext groups{host_,
                      *shell_,
                      context_,
                      bridge::CommandRuntime{pool_.get(), shell_.get()},
                      *events_,
                      queue_,
                      *resources_,
                      [](int code) {
                        std::fflush(stdout);
                        std::fflush(stderr);
                        std::_Exit(code);
                      }};
  for (const auto& group : command_groups()) {
    if (!group.make) continue;
    // A test's own groups come before the channel group, which is always last.
    if (group.name == bridge::kChannelGroup) {
      for (const auto& make : options.extra_groups) router_->register_group(make());
    }
    router_->register_group(group.make(groups));
  }

  // The command line, captured and otherwise unused.
  environment_.args = host_.system().arguments();

  // Page scripts: the invoke key was drawn before anything else was built;
  // the group scripts follow the registration order.
  std::vector<std::pair<std::string, std::string>> group_templates;
  for (const auto& group : router_->groups()) {
    std::string script = group->page_script();
    if (!script.empty())
      group_templates.emplace_back(std::string(group->name()), std::move(script));
  }
  scripts_ = bridge::render_process_scripts(std::move(invoke_key), group_templates,
                                            byte_result_commands());

  if (options.development.fallback_notice) {
    router_->on_first_fallback([notice = options.development.fallback_notice](
                                   const shell::WebViewRef&, std::string_view url, bool earlier) {
      notice(url, earlier);
    });
  }

  ipc_ = std::make_unique<bridge::IpcScheme>(*router_, *shell_);
  messages_ = std::make_unique<bridge::MessageTransport>(*router_, *shell_, queue_);
  PageRouting::Parts parts;
  parts.scripts = &scripts_;
  parts.freeze_prototype = config.security.freeze_prototype;
  parts.router = router_.get();
  parts.ipc = ipc_.get();
  parts.messages = messages_.get();
  parts.assets = &context_.assets.assets;
  parts.window_closed = [this](const std::string& label) { resources_->drop_window(label); };
  routing_ = std::make_unique<PageRouting>(std::move(parts));
  window_events_ = std::make_unique<bridge::WindowEventRelay>(*events_);
  shell_->connect(*routing_, *window_events_);

  // Initialization, in registration order, with each group's settings.
  for (const auto& group : router_->groups()) {
    auto settings = config.group_settings.find(std::string(group->name()));
    auto initialized = group->initialize(
        settings == config.group_settings.end() ? Json(nullptr) : settings->second);
    if (!initialized) return Unexpected(initialized.error());
  }
  return {};
}

Expected<void, std::string> Application::create_configured_windows() {
  for (const auto& record : context_.config.windows) {
    if (!record.create) continue;
    auto created = shell_->create_window(record);
    if (!created) return created;
  }
  return {};
}

int run_quenora(host::Host& host, const StartupOptions& options) {
  // 1. The invoke key comes first, before the context exists.
  std::string invoke_key = draw_invoke_key(host);

  // 2. The context record, on its own thread with an 8 MiB stack.
  auto context = build_context_on_thread(host, [&]() -> Expected<Context, std::string> {
    return options.build_context ? options.build_context(host) : build_context(host.system());
  });
  if (!context) {
    if (context.error() == ContextThreadError::ThreadNotCreated) {
      report_fatal("unable to create thread with 8MiB stack");
    } else {
      report_fatal("the generated Kavra `Context` panicked during creation");
    }
    return 101;
  }

  // 3. The application: window shell, command groups, initialization.
  auto app = Application::build(host, std::move(*context), std::move(invoke_key), options);
  if (!app) {
    report_fatal("no se pudo iniciar Quenora: " + app.error());
    return 101;
  }
  if (options.on_built) options.on_built(**app);

  // 4. The loop; the configured windows appear once it is ready.
  int code = host.run([&] {
    auto created = (*app)->create_configured_windows();
    if (!created) {
      report_fatal("Failed to setup app: " + created.error());
      host.exit(101);
    }
  });
  // From here on the loop cannot be asked for anything.
  (*app)->shell().stop();
  return code;
}

}  // namespace quenora::app
