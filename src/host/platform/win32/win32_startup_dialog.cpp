/*
 * Turns a failed web view start into text for the user and shows it in an error dialog. The text
 * names a likely cause chosen from the HRESULT, then the system's own message if there is one,
 * then the caller's failure text in brackets. The dialog step takes that finished text and tries a
 * task dialog first, then a message box. The two steps share no state.
 */
#include "host/platform/win32/win32_startup_dialog.hpp"

// After windows.h:
#include <commctrl.h>

#include "support/utf16.hpp"

namespace quenora::host::win32 {
namespace {

// The system's message for `result`, without its line break; empty when it
// has none.
std::wstring system_message(HRESULT result) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the function stores the address of its own buffer in `text`, hence the
  // cast, and LocalFree must release it. On failure the length is 0 and `text` stays null.
  // IGNORE_INSERTS leaves marks such as %1 alone, since no arguments are passed.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message(text ? text : L"", length);
  if (text) LocalFree(text);
  // Full stops and spaces go too: "Access is denied.\r\n" becomes "Access is denied", and
  // startup_failure_text() adds one full stop back.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  return message;
}

}  // namespace

std::wstring startup_failure_text(const std::string& failure, HRESULT result) {
  std::wstring text = L"Quenora could not start the WebView2 Runtime for its window.\n\n";
  // Win32WebView::create() reports this code when its wait runs out.
  if (result == HRESULT_FROM_WIN32(ERROR_TIMEOUT)) {
    text += L"The runtime did not finish starting in time.";
  } else if (result == E_ACCESSDENIED || result == HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED) ||
             result == HRESULT_FROM_WIN32(ERROR_WRITE_PROTECT) ||
             result == HRESULT_FROM_WIN32(ERROR_DISK_FULL)) {
    text +=
        L"Its profile folder cannot be written: check that the disk has room and that "
        L"this account may write to the program's folder.";
  } else {
    text += L"The runtime may be damaged: repairing or reinstalling it usually helps.";
  }
  const std::wstring said = system_message(result);
  if (!said.empty()) text += L"\n\n" + said + L".";
  text += L"\n\n(" + wide_from_utf8(failure) + L")";
  return text;
}

void show_startup_failure_dialog(HWND owner, const std::wstring& text) {
  // Task dialogs live in version 6 of the common controls, which the
  // program's manifest selects; without them, a plain message box.
  using TaskDialogIndirectFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
  HMODULE controls = LoadLibraryW(L"comctl32.dll");
  auto task_dialog = controls ? reinterpret_cast<TaskDialogIndirectFn>(reinterpret_cast<void*>(
                                    GetProcAddress(controls, "TaskDialogIndirect")))
                              : nullptr;
  if (task_dialog) {
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = L"Error";
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszContent = text.c_str();
    // A task dialog that cannot be shown falls through to the message box, so the user still gets
    // the text.
    if (SUCCEEDED(task_dialog(&config, nullptr, nullptr, nullptr))) return;
  }
  MessageBoxW(owner, text.c_str(), L"Error", MB_OK | MB_ICONERROR);
}

}  // namespace quenora::host::win32
