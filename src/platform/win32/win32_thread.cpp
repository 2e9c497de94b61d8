#include "platform/win32/win32_thread.hpp"

#include <process.h>
#include <windows.h>

#include "support/utf16.hpp"

namespace quenora::host::win32 {

namespace {

struct ThreadJob {
  const char* name;
  const std::function<void()>* job;
};

void name_this_thread(const char* name) {
  // The call exists from Windows 10 1607 on, so it is looked up rather than
  // imported: without it the thread simply stays unnamed.
  using SetThreadDescriptionFn = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  FARPROC proc = kernel ? GetProcAddress(kernel, "SetThreadDescription") : nullptr;
  if (proc) {
    auto set_description =
        reinterpret_cast<SetThreadDescriptionFn>(reinterpret_cast<void (*)()>(proc));
    set_description(GetCurrentThread(), wide_from_utf8(name).c_str());
  }
}

unsigned __stdcall thread_main(void* arg) {
  auto& job = *static_cast<ThreadJob*>(arg);
  name_this_thread(job.name);
  (*job.job)();
  return 0;
}

}  // namespace

bool run_on_own_thread(const char* name, std::size_t stack_size, const std::function<void()>& job) {
  ThreadJob thread_job{name, &job};
  // The stack is reserved, as the program file's own stack is; only what the
  // thread touches gets committed.
  const auto handle = _beginthreadex(nullptr, static_cast<unsigned>(stack_size), thread_main,
                                     &thread_job, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (handle == 0) return false;
  WaitForSingleObject(reinterpret_cast<HANDLE>(handle), INFINITE);
  CloseHandle(reinterpret_cast<HANDLE>(handle));
  return true;
}

}  // namespace quenora::host::win32
