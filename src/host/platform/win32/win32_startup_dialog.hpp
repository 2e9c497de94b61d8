// The dialog that tells the user why the program could not start its web
// view, when a runtime is there but does not work: the same kind of "Error"
// task dialog as the one for a missing runtime.
#pragma once

#include <windows.h>

#include <string>

namespace quenora::host::win32 {

// What the user reads for a failed creation step: the system's own words for
// `result` and what usually causes it.
std::wstring startup_failure_text(const std::string& failure, HRESULT result);

// The "Error" dialog owned by `owner`; returns once it is closed.
void show_startup_failure_dialog(HWND owner, const std::wstring& text);

}  // namespace quenora::host::win32
