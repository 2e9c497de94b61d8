/*
 * Turns a failed start of the web view into text the user can act on, and shows that text or a
 * question about a hanging page. The text is built first, from the HRESULT and the caller's
 * failure string, and then handed to the dialog as a finished string. Both dialogs look up the
 * task dialog function at run time and fall back to a message box when it is missing or returns an
 * error. Nothing is kept between calls, and both dialogs block until they are answered.
 */
#include "platform/win32/win32_startup_dialog.hpp"

// After windows.h:
#include <commctrl.h>

#include "platform/win32/webview2_abi.hpp"
#include "platform/win32/webview2_runtime.hpp"
#include "support/utf16.hpp"

namespace quenora::host::win32 {
namespace {

// The system's message for `result`, without its line break; empty when it
// has none.
std::wstring system_message(HRESULT result) {
  wchar_t* text = nullptr;
  // The system allocates the buffer and stores its address in `text`, hence the cast and the
  // LocalFree below. Inserts are ignored because no arguments are passed for placeholders such as
  // %1. On failure `text` stays null and the length is 0, which gives an empty message.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message(text ? text : L"", length);
  if (text) LocalFree(text);
  // The full stop goes too, because startup_failure_text() adds its own after the message.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  return message;
}

using TaskDialogIndirectFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// Task dialogs live in version 6 of the common controls, which the
// program's manifest selects: null without them.
TaskDialogIndirectFn task_dialog_function() {
  // The library is not freed, so the returned pointer stays valid. Looking the function up by name
  // lets the program load even where the export does not exist.
  HMODULE controls = LoadLibraryW(L"comctl32.dll");
  return controls ? reinterpret_cast<TaskDialogIndirectFn>(
                        reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")))
                  : nullptr;
}

}  // namespace

std::wstring startup_failure_text(const std::string& failure, HRESULT result, bool runtime_entry) {
  std::wstring text = L"Quenora could not start the WebView2 Runtime for its window.\n\n";
  // Tested first, and only for the runtime's own entry point: with `runtime_entry` false, the same
  // result falls through to the causes below.
  if (runtime_entry && webview2::is_entry_unavailable(result)) {
    // Without Microsoft's loader the program starts the runtime the way the
    // runtime of its day offered; a newer runtime may no longer offer it.
    text +=
        L"This version of the runtime no longer starts the way this version of Quenora starts "
        L"it: Quenora needs an update. Install its latest version (or ask whoever installed it "
        L"for you). Nothing is wrong with the runtime itself.";
  } else if (result == webview2::kUserDataFolderInUse) {
    text +=
        L"Its profile folder is in use by another program with other settings, usually "
        L"a Quenora that is still closing or the browser of one that stopped: wait a few "
        L"seconds and start Quenora again.";
  } else if (result == HRESULT_FROM_WIN32(ERROR_BUSY)) {
    text +=
        L"Its profile folder is still held by a browser that is closing: wait a few seconds "
        L"and start Quenora again.";
  } else if (result == HRESULT_FROM_WIN32(ERROR_TIMEOUT)) {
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
  // The result is a heading, the likely cause, the system's message if there is one, and last the
  // failure string in parentheses, with a blank line between each.
  const std::wstring said = system_message(result);
  if (!said.empty()) text += L"\n\n" + said + L".";
  text += L"\n\n(" + wide_from_utf8(failure) + L")";
  return text;
}

void show_startup_failure_dialog(HWND owner, const std::wstring& text) {
  // Without task dialogs, a plain message box.
  if (auto task_dialog = task_dialog_function()) {
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = L"Error";
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszContent = text.c_str();
    // A task dialog that fails to open falls through to the message box, so the text is still
    // shown.
    if (SUCCEEDED(task_dialog(&config, nullptr, nullptr, nullptr))) return;
  }
  MessageBoxW(owner, text.c_str(), L"Error", MB_OK | MB_ICONERROR);
}

bool ask_wait_or_reload(HWND owner) {
  const wchar_t text[] =
      L"The page is not responding.\n\nIt may be busy and recover by itself: wait for it, or "
      L"reload it (what was not saved on the page is lost).";
  if (auto task_dialog = task_dialog_function()) {
    const TASKDIALOG_BUTTON buttons[] = {{kWaitButton, L"Wait"}, {kReloadButton, L"Reload"}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.pszWindowTitle = L"Quenora";
    config.pszMainIcon = TD_WARNING_ICON;
    config.pszContent = text;
    config.cButtons = 2;
    config.pButtons = buttons;
    config.nDefaultButton = kWaitButton;
    int chosen = 0;
    // Any answer other than Reload counts as waiting.
    if (SUCCEEDED(task_dialog(&config, &chosen, nullptr, nullptr))) return chosen == kReloadButton;
  }
  const std::wstring plain = std::wstring(text) + L"\n\nReload it now?";
  // The second button, No, is the default here, as Wait is above: pressing Enter straight away
  // does not discard the page.
  return MessageBoxW(owner, plain.c_str(), L"Quenora", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) ==
         IDYES;
}

}  // namespace quenora::host::win32
