#include "app/startup.hpp"

#include <cstdio>

#include "app/command_line.hpp"
#include "bridge/event_group.hpp"
#include "commands/app_commands.hpp"
#include "commands/image_commands.hpp"
#include "commands/image_value.hpp"
#include "commands/path_commands.hpp"
#include "commands/resources_commands.hpp"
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
  host.random_bytes(bytes);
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
  std::unique_ptr<Application> app(new Application(host, std::move(context)));
  auto registered = app->register_groups(std::move(invoke_key), options);
  if (!registered) return Unexpected(registered.error());
  return app;
}

Expected<void, std::string> Application::register_groups(std::string invoke_key,
                                                         const StartupOptions& options) {
  const AppConfig& config = context_.config;

  // The window shell and the bridge it hands page traffic to.
  auto window_system = host_.start_window_system();
  if (!window_system) return Unexpected(window_system.error());
  pool_ = std::make_unique<bridge::TaskPool>();
  host::Shell::Options shell_options;
  if (const Url* frontend = config.frontend_url()) shell_options.frontend = *frontend;
  shell_options.assets = context_.assets.assets;
  shell_options.default_icon = context_.default_window_icon;
  shell_options.scripts = &scripts_;
  shell_options.freeze_prototype = config.security.freeze_prototype;
  shell_ = std::make_unique<host::Shell>(host_, std::move(shell_options));

  acl::OriginConfig origins;
  if (const Url* frontend = config.frontend_url()) origins.frontend_base_url = *frontend;
  origins.custom_schemes = {std::string(host::kIpcScheme), std::string(host::kAppScheme)};
  gate_ = std::make_unique<bridge::AclAccessGate>(*context_.authority, std::move(origins), *shell_);
  router_ = std::make_unique<bridge::Router>(invoke_key, *gate_);
  events_ = std::make_unique<bridge::EventBus>(*shell_);
  resources_ = std::make_unique<commands::ResourceTables>(commands::ids_from_random_bytes(
      [this](std::span<std::uint8_t> out) { host_.random_bytes(out); }));

  // The built-in groups, in their fixed order; their page scripts are
  // installed in the same order.
  router_->register_group(std::make_unique<commands::PathCommands>(
      commands::PathEnvironment::of_host(host_, config.identifier)));
  router_->register_group(std::make_unique<bridge::EventGroup>(*events_, *pool_));

  commands::AppEnvironment app_env;
  app_env.name = context_.package.name;
  app_env.version = context_.package.version.to_string();
  app_env.identifier = config.identifier;
  app_env.pool = pool_.get();
  app_env.add_default_icon =
      [this](const bridge::WebViewRef& webview) -> std::optional<std::uint32_t> {
    if (!context_.default_window_icon) return std::nullopt;
    // A fresh copy of the pixels for every call.
    auto image = std::make_shared<commands::Image>(*context_.default_window_icon);
    return resources_->webview_table(webview)->add(std::move(image));
  };
  app_env.request_exit = [this](int code) {
    shell_->request_exit(code);
    return true;
  };
  app_env.exit_now = [](int code) { std::_Exit(code); };
  app_env.set_app_theme = [this](std::optional<host::Theme> theme) {
    shell_->set_app_theme(theme);
  };
  router_->register_group(std::make_unique<commands::AppCommands>(std::move(app_env)));

  router_->register_group(std::make_unique<commands::ResourcesCommands>(*resources_, *shell_));
  router_->register_group(std::make_unique<commands::ImageCommands>(*resources_));
  for (const auto& make : options.extra_groups) router_->register_group(make());

  // The command line, captured and otherwise unused.
  auto program = host_.program_path();
  environment_.args =
      split_windows_command_line(host_.command_line(), program ? *program : std::string());

  // Shared state (the channel data queue) exists; the channel group comes last.
  router_->register_group(std::make_unique<bridge::ChannelGroup>(queue_));

  // Page scripts: the invoke key is drawn before anything else is built;
  // the group scripts follow the registration order.
  std::vector<std::pair<std::string, std::string>> group_templates;
  for (const auto& group : router_->groups()) {
    std::string script = group->page_script();
    if (!script.empty())
      group_templates.emplace_back(std::string(group->name()), std::move(script));
  }
  scripts_ = bridge::render_process_scripts(std::move(invoke_key), group_templates);

  ipc_ = std::make_unique<bridge::IpcScheme>(*router_, *shell_);
  messages_ = std::make_unique<bridge::MessageChannel>(*router_, *shell_, queue_);
  host::Shell::Bridge wiring;
  wiring.router = router_.get();
  wiring.ipc = ipc_.get();
  wiring.messages = messages_.get();
  wiring.events = events_.get();
  wiring.webview_closed = [this](const bridge::WebViewRef& webview) {
    // The event, resources and channel groups drop what they keep for the web
    // view: listeners, resource tables, parked data.
    for (const auto& group : router_->groups()) group->webview_closed(webview);
  };
  wiring.window_closed = [this](const std::string& label) { resources_->drop_window(label); };
  shell_->connect(std::move(wiring));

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
  auto context = build_context_on_thread([&]() -> Expected<Context, std::string> {
    return options.build_context ? options.build_context(host) : build_context(host);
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
  return code;
}

}  // namespace quenora::app
