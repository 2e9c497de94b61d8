// The dialog that tells the user why the program could not start its web
// view, when a runtime is there but does not work: the same kind of "Error"
// task dialog as the one for a missing runtime.
#pragma once

#include <windows.h>

#include <string>

namespace quenora::host::win32 {

// What the user reads for a failed creation step: the system's own words for
// `result` and what usually causes it. `runtime_entry`: the environment was
// asked of the runtime's own entry point, not of Microsoft's loader.
std::wstring startup_failure_text(const std::string& failure, HRESULT result,
                                  bool runtime_entry = false);

// The "Error" dialog owned by `owner`; returns once it is closed.
void show_startup_failure_dialog(HWND owner, const std::wstring& text);

// The dialog owned by `owner` for a page that does not respond: "Wait" or
// "Reload". True when the user chose to reload.
bool ask_wait_or_reload(HWND owner);
inline constexpr int kWaitButton = 100;
inline constexpr int kReloadButton = 101;

}  // namespace quenora::host::win32
