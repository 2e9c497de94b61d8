#include "app/context.hpp"

#include <pthread.h>

#include <cstring>
#include <exception>

namespace quenora::app {

std::optional<RgbaImage> read_default_window_icon(host::SystemFacts& system) {
  auto [width, height] = system.standard_icon_size();
  if (width < 1) width = 32;
  if (height < 1) height = 32;
  return system.program_icon(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
}

Expected<Context, std::string> build_context(host::SystemFacts& system) {
  Context context;
  auto config = build_app_config();
  if (!config) return Unexpected(config.error());
  context.config = std::move(*config);
  auto package = build_package_info(context.config);
  if (!package) return Unexpected(package.error());
  context.package = std::move(*package);
  context.default_window_icon = read_default_window_icon(system);
  auto authority = acl::build_application_authority();
  if (!authority) return Unexpected(authority.error());
  context.authority = std::move(*authority);
  return context;
}

namespace {
struct ThreadJob {
  const std::function<Expected<Context, std::string>()>* build;
  std::optional<Context> result;
};

void* context_thread(void* arg) {
  auto* job = static_cast<ThreadJob*>(arg);
  // The system keeps at most 15 characters of a thread's name.
  char name[16] = {};
  std::strncpy(name, kContextThreadName, sizeof(name) - 1);
  pthread_setname_np(pthread_self(), name);
  try {
    auto built = (*job->build)();
    if (built) job->result.emplace(std::move(*built));
  } catch (...) {
    job->result.reset();
  }
  return nullptr;
}
}  // namespace

Expected<Context, ContextThreadError> build_context_on_thread(
    const std::function<Expected<Context, std::string>()>& build) {
  ThreadJob job{&build, std::nullopt};
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return Unexpected(ContextThreadError::ThreadNotCreated);
  pthread_t thread;
  bool created = pthread_attr_setstacksize(&attr, kContextThreadStack) == 0 &&
                 pthread_create(&thread, &attr, context_thread, &job) == 0;
  pthread_attr_destroy(&attr);
  if (!created) return Unexpected(ContextThreadError::ThreadNotCreated);
  pthread_join(thread, nullptr);
  if (!job.result) return Unexpected(ContextThreadError::BuildFailed);
  return std::move(*job.result);
}

}  // namespace quenora::app
