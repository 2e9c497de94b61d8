/*
 * Runs start-up on a headless host and checks what comes of it: the main window, the groups and
 * their order, exit codes with the text on standard error, the invoke key and the thread that
 * builds the context. Tests that call `run_quenora` reach inside through the hooks of
 * `StartupOptions`; that call blocks until the loop ends, so a run that starts well must close its
 * window or call `exit` from a hook. The last test works on a `ShellHarness` instead and compares
 * the command tables with the permission catalogue in both directions.
 */
#include "app/startup.hpp"

#include <gtest/gtest.h>

#include <set>

#include "acl/permission_catalogue.hpp"
#include "app/default_icon.hpp"
#include "app/groups.hpp"
#include "app/shell_harness.hpp"
#include "platform/headless/headless_host.hpp"

#if defined(_WIN32)
#include <windows.h>

#include "support/utf16.hpp"
#else
#include <pthread.h>
#endif

namespace quenora::app {
namespace {

using host::headless::HeadlessHost;

// Refuses to start: the error from `initialize` is the text the first fatal case expects after its
// prefix on standard error. The other members are the least the interface asks for.
class FailingGroup final : public bridge::CommandGroup {
 public:
  std::string_view name() const override { return "failing"; }
  Expected<void, std::string> initialize(const Json&) override {
    return Unexpected(std::string("the group could not start"));
  }
  bool handle(bridge::Invoke&) override { return false; }
  std::vector<std::string_view> command_names() const override { return {}; }
};

// Runs `step` on the loop once start-up has created the configured windows.
void after_ready(HeadlessHost& host, std::function<void()> step) {
  // The outer task posts `step` once it runs itself, which puts `step` behind whatever was queued
  // by then. `host` is held by reference and has to outlive the loop.
  host.post([&host, step = std::move(step)] { host.post(step); });
}

TEST(Startup, CreatesMainFromItsRecordAndEndsWithZeroWhenItCloses) {
  HeadlessHost host;
  host.set_arguments({R"(C:\Program Files\Quenora\quenora.exe)", "--flag", "two words"});
  host.set_program_icon(app::embedded_window_icon());
  std::vector<std::string> args;
  StartupOptions options;
  options.on_built = [&](Application& built) {
    args = built.environment().args;
    after_ready(host, [&] {
      auto* main = host.window("main");
      ASSERT_NE(main, nullptr);
      EXPECT_EQ(main->title(), "Quenora");
      EXPECT_EQ(main->inner_size(), (host::PhysicalSize{1280, 800}));
      ASSERT_TRUE(main->min_inner_size());
      EXPECT_EQ(*main->min_inner_size(), (host::PhysicalSize{360, 560}));
      // Centred on the 1920 x 1080 monitor.
      EXPECT_EQ(main->outer_position().x, (1920 - static_cast<int>(main->outer_size().width)) / 2);
      ASSERT_TRUE(main->icon());
      // At four bytes a pixel, 4096 bytes are 1024 pixels, as many as a 32 by 32 icon has.
      EXPECT_EQ(main->icon()->rgba.size(), 4096u);
      auto* webview = main->webview();
      ASSERT_NE(webview, nullptr);
      const Url* frontend = built.context().config.frontend_url();
      EXPECT_EQ(webview->url(), frontend->serialize());
      EXPECT_EQ(webview->options().custom_schemes, (std::vector<std::string>{"ipc", "kavra"}));
      // Closing the window is what ends the loop and lets `run_quenora` return the 0 expected
      // below.
      main->user_close();
    });
  };
  EXPECT_EQ(run_quenora(host, options), 0);
  EXPECT_EQ(args, (std::vector<std::string>{R"(C:\Program Files\Quenora\quenora.exe)", "--flag",
                                            "two words"}));
}

TEST(Startup, RegistersTheGroupsInTheirFixedOrder) {
  HeadlessHost host;
  std::vector<std::string> names;
  StartupOptions options;
  // The order can be read as soon as the application is built, so the run is ended right there,
  // with no window needed.
  options.on_built = [&](Application& app) {
    for (const auto& group : app.router().groups()) names.emplace_back(group->name());
    host.exit(0);
  };
  run_quenora(host, options);
  EXPECT_EQ(names, (std::vector<std::string>{"path", "event", "window", "webview", "app",
                                             "resources", "image", "menu", "__KAVRA_CHANNEL__"}));
}

TEST(Startup, InvokeKeyIsTwentyZ85Characters) {
  HeadlessHost host;
  std::string key = draw_invoke_key(host);
  // Z85 writes four bytes as five characters, so 20 characters stand for 16 bytes.
  EXPECT_EQ(key.size(), 20u);
  EXPECT_NE(key, draw_invoke_key(host));
}

// `arrange` sets up the failure on a fresh host or its options before the run, and `message` is
// the whole of what standard error must then hold.
struct FatalCase {
  const char* name;
  std::function<void(HeadlessHost&, StartupOptions&)> arrange;
  const char* message;
};

TEST(Startup, FatalPathsEndWith101AndTheirMessage) {
  const FatalCase cases[] = {
      {"group initialization",
       [](HeadlessHost&, StartupOptions& options) {
         options.extra_groups.push_back([] { return std::make_unique<FailingGroup>(); });
       },
       "no se pudo iniciar Quenora: the group could not start\n"},
      {"context",
       [](HeadlessHost&, StartupOptions& options) {
         // Throws instead of returning an error, so the case covers an exception from the builder;
         // its text "broken" does not show up in the expected message.
         options.build_context = [](host::Host&) -> Expected<Context, std::string> {
           throw std::runtime_error("broken");
         };
       },
       "the generated Kavra `Context` panicked during creation\n"},
      {"main window",
       [](HeadlessHost& host, StartupOptions&) { host.fail_next_window("no display"); },
       "Failed to setup app: no display\n"},
  };
  for (const auto& c : cases) {
    HeadlessHost host;
    StartupOptions options;
    c.arrange(host, options);
    ::testing::internal::CaptureStderr();
    int code = run_quenora(host, options);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 101) << c.name;
    EXPECT_EQ(err, c.message) << c.name;
  }
}

// The name the system reports for the calling thread: Windows keeps the
// thread's whole description, Linux at most 15 characters.
std::string this_thread_name() {
#if defined(_WIN32)
  using GetThreadDescriptionFn = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  // Looked up at run time because older Windows versions lack the function, and a direct import
  // would keep the test program from loading there.
  FARPROC proc = kernel ? GetProcAddress(kernel, "GetThreadDescription") : nullptr;
  if (!proc) return "(no thread descriptions on this system)";
  // Going through `void (*)()` avoids the compiler's warning about casting between unlike function
  // types.
  auto get_description =
      reinterpret_cast<GetThreadDescriptionFn>(reinterpret_cast<void (*)()>(proc));
  PWSTR description = nullptr;
  if (FAILED(get_description(GetCurrentThread(), &description))) return {};
  std::string name = utf8_from_wide(description);
  // The system allocates the description and the caller frees it, after the copy to UTF-8 has been
  // made.
  LocalFree(description);
  return name;
#else
  char buffer[32] = {};
  pthread_getname_np(pthread_self(), buffer, sizeof(buffer));
  return buffer;
#endif
}

// The stack the calling thread was given (its reservation on Windows).
std::size_t this_thread_stack_size() {
#if defined(_WIN32)
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  return static_cast<std::size_t>(high - low);
#else
  std::size_t stack = 0;
  pthread_attr_t attr;
  // Fills `attr` with the values of the running thread, where a plain `pthread_attr_init` would
  // give defaults; it may hold resources and is destroyed after use.
  pthread_getattr_np(pthread_self(), &attr);
  pthread_attr_getstacksize(&attr, &stack);
  pthread_attr_destroy(&attr);
  return stack;
#endif
}

TEST(Startup, ContextThreadHasItsNameAndStack) {
  std::string name;
  std::size_t stack = 0;
  HeadlessHost host;
  // The builder measures from inside, since both helpers report on the thread that calls them. An
  // empty `Context` is enough, as nothing here uses its content.
  auto built = build_context_on_thread(host, [&]() -> Expected<Context, std::string> {
    name = this_thread_name();
    stack = this_thread_stack_size();
    return Context{};
  });
  EXPECT_TRUE(built.has_value());
#if defined(_WIN32)
  EXPECT_EQ(name, kContextThreadName);
#else
  EXPECT_EQ(name, std::string(kContextThreadName).substr(0, 15));
#endif
  EXPECT_GE(stack, kContextThreadStack);
}

}  // namespace
}  // namespace quenora::app

namespace quenora::app {
namespace {

// Every command the catalogue lists for a group is a row of that group's
// table, or stands in the one list of commands without a handler; and every
// row is catalogued.
TEST(GroupTables, MatchTheCatalogueExceptTheListedCommandsWithoutHandler) {
  testing::ShellHarness shell;
  const auto catalogue = application_catalogue();
  std::map<std::string_view, std::vector<std::string_view>> unhandled;
  for (const auto& group : command_groups()) {
    // A group with no `make` is entered even if its list is empty, so that the lookup in the
    // second loop finds it and compares the list.
    if (!group.without_handler.empty() || !group.make)
      unhandled[group.name] = group.without_handler;
  }
  std::set<std::string> registered;
  for (const auto& group : shell.app->router().groups()) {
    const std::string name(group->name());
    registered.insert(name);
    if (name == bridge::kChannelGroup) continue;  // never catalogued, never refused
    const auto* manifest = acl::find_manifest(catalogue, "core:" + name);
    ASSERT_NE(manifest, nullptr) << name;
    std::set<std::string> catalogued;
    for (const auto& [id, permission] : manifest->permissions) {
      for (const auto& command : permission.commands_allowed) catalogued.insert(command);
    }
    std::set<std::string> handled;
    for (auto command : group->command_names()) handled.insert(std::string(command));
    if (auto it = unhandled.find(name); it != unhandled.end()) {
      for (auto command : it->second) {
        // The listed commands are merged into `handled` next, which would hide one that has a row
        // as well, so the overlap is checked first.
        EXPECT_FALSE(handled.count(std::string(command))) << name << " handles " << command;
        handled.insert(std::string(command));
      }
    }
    EXPECT_EQ(handled, catalogued) << name;
  }
  // A catalogued group that is not registered lists every command it has as
  // one without a handler.
  for (const auto& [key, manifest] : catalogue) {
    if (key == acl::kCoreManifestKey) continue;
    const std::string name = key.substr(std::string("core:").size());
    if (registered.count(name)) continue;
    auto it = unhandled.find(name);
    ASSERT_NE(it, unhandled.end()) << name << " is catalogued but neither registered nor listed";
    std::set<std::string> listed(it->second.begin(), it->second.end());
    std::set<std::string> catalogued;
    for (const auto& [id, permission] : manifest.permissions) {
      for (const auto& command : permission.commands_allowed) catalogued.insert(command);
    }
    EXPECT_EQ(listed, catalogued) << name;
  }
}

}  // namespace
}  // namespace quenora::app
