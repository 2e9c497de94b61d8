// quenora.exe on the Windows host when it cannot give its main window a web
// view: without a WebView2 runtime (Wine has none), with one older than it
// needs, with a runtime that refuses to start, and with one that no longer
// offers the entry point the program calls. Each time the program says why in an "Error" dialog
// owned by the main window, then ends with 101 and the fatal text on
// standard error.
#include <gtest/gtest.h>
#include <windows.h>

// After windows.h:
#include <commctrl.h>

#include <string>

#include "platform/win32/win32_webview.hpp"
#include "support/utf16.hpp"

namespace quenora {
namespace {

struct Outcome {
  DWORD code = 0;
  std::string error_output;
  std::wstring dialog_text;  // the texts of the dialog's controls
};

struct Dialog {
  HWND hwnd;
  DWORD process;
};

BOOL CALLBACK find_dialog(HWND hwnd, LPARAM data) {
  auto* wanted = reinterpret_cast<Dialog*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  wchar_t class_name[16] = {};
  GetClassNameW(hwnd, class_name, 16);
  if (process != wanted->process || lstrcmpW(class_name, L"#32770") != 0) return TRUE;
  wanted->hwnd = hwnd;
  return FALSE;
}

BOOL CALLBACK read_child_text(HWND child, LPARAM data) {
  wchar_t text[2048] = {};
  GetWindowTextW(child, text, 2048);
  *reinterpret_cast<std::wstring*>(data) += std::wstring(text) + L"\n";
  return TRUE;
}

// Reads and closes the program's error dialog with its OK button once it
// appears; false when the program ends first or the deadline passes.
bool close_error_dialog(const PROCESS_INFORMATION& process, std::wstring& text) {
  const ULONGLONG deadline = GetTickCount64() + 60000;
  while (GetTickCount64() < deadline) {
    Dialog dialog{nullptr, process.dwProcessId};
    EnumWindows(&find_dialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog.hwnd) {
      // Found as soon as it exists: its controls may still be on their way.
      std::wstring read;
      EnumChildWindows(dialog.hwnd, &read_child_text, reinterpret_cast<LPARAM>(&read));
      if (!IsWindowVisible(dialog.hwnd) || read.find_first_not_of(L"\n") == std::wstring::npos) {
        WaitForSingleObject(process.hProcess, 20);
        continue;
      }
      wchar_t title[32] = {};
      GetWindowTextW(dialog.hwnd, title, 32);
      EXPECT_STREQ(title, L"Error");
      HWND owner = GetWindow(dialog.hwnd, GW_OWNER);
      wchar_t owner_title[32] = {};
      if (owner) GetWindowTextW(owner, owner_title, 32);
      EXPECT_STREQ(owner_title, L"Quenora") << "the dialog belongs to the main window";
      text = read;
      SendMessageW(dialog.hwnd, TDM_CLICK_BUTTON, IDOK, 0);
      return true;
    }
    // Waits a little for the dialog, and not at all once the program ends.
    if (WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0) return false;
  }
  return false;
}

// Runs the program with its standard error in a pipe, reading and closing
// its error dialog; fails the test when there is none or when the program
// does not end within the deadline.
Outcome run_program(const std::wstring& arguments) {
  Outcome outcome;
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) {
    ADD_FAILURE() << "CreatePipe failed";
    return outcome;
  }
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  std::wstring command = L"\"" + wide_from_utf8(QUENORA_PROGRAM_FILE) + L"\" " + arguments;
  PROCESS_INFORMATION process{};
  BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                nullptr, &startup, &process);
  CloseHandle(write_end);
  if (!started) {
    CloseHandle(read_end);
    ADD_FAILURE() << "cannot start " << QUENORA_PROGRAM_FILE << " (error " << GetLastError() << ")";
    return outcome;
  }
  EXPECT_TRUE(close_error_dialog(process, outcome.dialog_text)) << "the dialog says why";
  // The text is short: it fits the pipe, so the program never waits on it.
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    ADD_FAILURE() << "the program did not end";
  }
  char buffer[4096];
  DWORD available = 0, got = 0;
  while (PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr) && available > 0 &&
         ReadFile(read_end, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
    outcome.error_output.append(buffer, got);
  }
  CloseHandle(read_end);
  GetExitCodeProcess(process.hProcess, &outcome.code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return outcome;
}

constexpr wchar_t kFolderVariable[] = L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";

TEST(Win32Program, WithoutARuntimeItSaysSoAndEndsWith101) {
  SetEnvironmentVariableW(kFolderVariable, nullptr);
  if (host::win32::webview2_runtime_available()) GTEST_SKIP() << "a WebView2 runtime is here";
  for (const wchar_t* arguments : {L"", L"--any \"argument \u00f1\""}) {
    Outcome outcome = run_program(arguments);
    EXPECT_EQ(outcome.code, 101u);
    const std::string& text = outcome.error_output;
    EXPECT_EQ(text.rfind("Failed to setup app: ", 0), 0u) << text;
    EXPECT_NE(text.find("failed to create webview: the WebView2 Runtime is not installed"),
              std::string::npos)
        << text;
    EXPECT_NE(outcome.dialog_text.find(L"Could not find the WebView2 Runtime."),
              std::wstring::npos);
  }
}

TEST(Win32Program, ARuntimeThatFailsToStartIsExplainedAndEndsWith101) {
  // A private runtime whose environment cannot be made, as when the profile
  // folder cannot be written.
  SetEnvironmentVariableW(kFolderVariable, wide_from_utf8(QUENORA_PLANTED_RUNTIME_FOLDER).c_str());
  Outcome outcome = run_program(L"");
  SetEnvironmentVariableW(kFolderVariable, nullptr);
  EXPECT_EQ(outcome.code, 101u);
  const char* reason =
      "Failed to setup app: failed to create webview: CreateWebViewEnvironmentWithOptionsInternal "
      "failed with HRESULT 0x80070005";
  EXPECT_EQ(outcome.error_output.rfind(reason, 0), 0u) << outcome.error_output;
  EXPECT_NE(outcome.dialog_text.find(L"profile folder cannot be written"), std::wstring::npos)
      << utf8_from_wide(outcome.dialog_text);
}

TEST(Win32Program, ARuntimeThatNoLongerOffersItsEntryPointAsksForAnUpdate) {
  // A newer runtime without the entry point this program calls.
  SetEnvironmentVariableW(kFolderVariable,
                          wide_from_utf8(QUENORA_PLANTED_NEWER_RUNTIME_FOLDER).c_str());
  Outcome outcome = run_program(L"");
  SetEnvironmentVariableW(kFolderVariable, nullptr);
  EXPECT_EQ(outcome.code, 101u);
  EXPECT_NE(outcome.error_output.find("CreateWebViewEnvironmentWithOptionsInternal failed with "
                                      "HRESULT 0x8007007F"),
            std::string::npos)
      << outcome.error_output;
  EXPECT_NE(outcome.dialog_text.find(L"Quenora needs an update"), std::wstring::npos)
      << utf8_from_wide(outcome.dialog_text);
  EXPECT_EQ(outcome.dialog_text.find(L"damaged"), std::wstring::npos);
}

TEST(Win32Program, AnInstalledRuntimeTooOldIsCalledSoWithHowToUpdate) {
  SetEnvironmentVariableW(kFolderVariable, nullptr);
  if (host::win32::webview2_runtime_available()) GTEST_SKIP() << "a WebView2 runtime is here";
  // This user's runtime record names a runtime older than the minimum.
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"quenora-old-runtime\\131.0.2903.70";
  const std::wstring library = folder + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
  for (std::size_t at = library.find(L'\\', 3); at != std::wstring::npos;
       at = library.find(L'\\', at + 1)) {
    CreateDirectoryW(library.substr(0, at).c_str(), nullptr);
  }
  HANDLE file = CreateFileW(library.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  const wchar_t key_path[] =
      L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key_path, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, L"EBWebView", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                 static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);

  Outcome outcome = run_program(L"");
  RegDeleteKeyW(HKEY_CURRENT_USER, key_path);
  DeleteFileW(library.c_str());
  EXPECT_EQ(outcome.code, 101u);
  EXPECT_NE(outcome.error_output.find("the WebView2 Runtime is too old (version 131.0.2903.70)"),
            std::string::npos)
      << outcome.error_output;
  EXPECT_NE(outcome.dialog_text.find(L"too old"), std::wstring::npos)
      << utf8_from_wide(outcome.dialog_text);
  EXPECT_EQ(outcome.dialog_text.find(L"Could not find the WebView2 Runtime"), std::wstring::npos);
}

}  // namespace
}  // namespace quenora

namespace quenora {
namespace {

// Starts the program with its output discarded.
PROCESS_INFORMATION start_program() {
  std::wstring command = L"\"" + wide_from_utf8(QUENORA_PROGRAM_FILE) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    ADD_FAILURE() << "cannot start " << QUENORA_PROGRAM_FILE << " (error " << GetLastError() << ")";
  }
  return process;
}

// Whether the program shows its dialog (it then runs until the dialog is
// closed); false when it ends first or the deadline passes.
bool shows_dialog(const PROCESS_INFORMATION& process) {
  const ULONGLONG deadline = GetTickCount64() + 60000;
  while (GetTickCount64() < deadline) {
    Dialog dialog{nullptr, process.dwProcessId};
    EnumWindows(&find_dialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog.hwnd && IsWindowVisible(dialog.hwnd)) return true;
    if (WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0) return false;
  }
  return false;
}

DWORD wait_for_end(const PROCESS_INFORMATION& process) {
  DWORD code = STILL_ACTIVE;
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the program did not end";
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 60000);
  }
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

TEST(Win32Program, ASecondStartOnTheSameProfileHandsOverAndEndsWith0) {
  SetEnvironmentVariableW(kFolderVariable, nullptr);
  SetEnvironmentVariableW(L"WEBVIEW2_USER_DATA_FOLDER", nullptr);
  if (host::win32::webview2_runtime_available()) GTEST_SKIP() << "a WebView2 runtime is here";
  // Without a runtime the first one waits in its dialog: it is running.
  PROCESS_INFORMATION first = start_program();
  ASSERT_TRUE(shows_dialog(first));

  // The same profile: handed over, ended with 0, no dialog of its own.
  PROCESS_INFORMATION second = start_program();
  EXPECT_FALSE(shows_dialog(second));
  EXPECT_EQ(wait_for_end(second), 0u);
  EXPECT_EQ(WaitForSingleObject(first.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT))
      << "the running one goes on";

  // Another profile runs side by side: its own dialog, its own end.
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  SetEnvironmentVariableW(L"WEBVIEW2_USER_DATA_FOLDER",
                          (std::wstring(temp) + L"quenora-other-profile").c_str());
  Outcome other = run_program(L"");
  SetEnvironmentVariableW(L"WEBVIEW2_USER_DATA_FOLDER", nullptr);
  EXPECT_EQ(other.code, 101u);

  std::wstring text;
  EXPECT_TRUE(close_error_dialog(first, text));
  EXPECT_EQ(wait_for_end(first), 101u);
  // Once it has ended, the profile is free for the next start.
  Outcome next = run_program(L"");
  EXPECT_EQ(next.code, 101u);
}

}  // namespace
}  // namespace quenora
