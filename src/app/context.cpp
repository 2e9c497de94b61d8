#include "app/context.hpp"

#include <cstring>
#include <exception>

#if defined(_WIN32)
#include <process.h>
#include <windows.h>

#include "support/utf16.hpp"
#else
#include <pthread.h>
#endif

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

void name_this_thread(const char* name) {
#if defined(_WIN32)
  // Windows keeps the whole name as the thread's description, which debuggers
  // and crash dumps show. The call exists from Windows 10 1607 on, so it is
  // looked up rather than imported: without it the thread simply stays unnamed.
  using SetThreadDescriptionFn = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  FARPROC proc = kernel ? GetProcAddress(kernel, "SetThreadDescription") : nullptr;
  if (proc) {
    auto set_description =
        reinterpret_cast<SetThreadDescriptionFn>(reinterpret_cast<void (*)()>(proc));
    set_description(GetCurrentThread(), wide_from_utf8(name).c_str());
  }
#else
  // The system keeps at most 15 characters of a thread's name.
  char truncated[16] = {};
  std::strncpy(truncated, name, sizeof(truncated) - 1);
  pthread_setname_np(pthread_self(), truncated);
#endif
}

void run_job(ThreadJob& job) {
  name_this_thread(kContextThreadName);
  try {
    auto built = (*job.build)();
    if (built) job.result.emplace(std::move(*built));
  } catch (...) {
    job.result.reset();
  }
}

#if defined(_WIN32)
unsigned __stdcall context_thread(void* arg) {
  run_job(*static_cast<ThreadJob*>(arg));
  return 0;
}
#else
void* context_thread(void* arg) {
  run_job(*static_cast<ThreadJob*>(arg));
  return nullptr;
}
#endif
}  // namespace

Expected<Context, ContextThreadError> build_context_on_thread(
    const std::function<Expected<Context, std::string>()>& build) {
  ThreadJob job{&build, std::nullopt};
#if defined(_WIN32)
  // The 8 MiB are reserved, as the program file's own stack is; only what the
  // thread touches gets committed.
  const auto handle =
      _beginthreadex(nullptr, static_cast<unsigned>(kContextThreadStack), context_thread, &job,
                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (handle == 0) return Unexpected(ContextThreadError::ThreadNotCreated);
  WaitForSingleObject(reinterpret_cast<HANDLE>(handle), INFINITE);
  CloseHandle(reinterpret_cast<HANDLE>(handle));
#else
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return Unexpected(ContextThreadError::ThreadNotCreated);
  pthread_t thread;
  bool created = pthread_attr_setstacksize(&attr, kContextThreadStack) == 0 &&
                 pthread_create(&thread, &attr, context_thread, &job) == 0;
  pthread_attr_destroy(&attr);
  if (!created) return Unexpected(ContextThreadError::ThreadNotCreated);
  pthread_join(thread, nullptr);
#endif
  if (!job.result) return Unexpected(ContextThreadError::BuildFailed);
  return std::move(*job.result);
}

}  // namespace quenora::app
