// What the Windows host does before anything else in its process: libraries
// named without a path never come from the current directory or PATH (the
// WebView2 loader least of all), and the process is aware of per-monitor
// scaling before its first window or system metric. Both are process-wide, so
// the checks run in a fresh process of their own: this test program started
// again for the one test below.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/win32/webview2_runtime.hpp"
#include "platform/win32/win32_host.hpp"
#include "support/utf16.hpp"

namespace quenora::host::win32::testing {
namespace {

// Set in the fresh process only, to the file its test writes once its
// checks have run to the end: an exit code of 0 alone would also follow a
// skipped test, or a filter that selected none.
constexpr wchar_t kFreshVariable[] = L"QUENORA_TEST_FRESH_PROCESS";

bool in_fresh_process() { return GetEnvironmentVariableW(kFreshVariable, nullptr, 0) > 0; }

std::wstring ran_marker() {
  wchar_t path[MAX_PATH] = {};
  GetEnvironmentVariableW(kFreshVariable, path, MAX_PATH);
  return path;
}

std::wstring folder_of(std::wstring path) {
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path.substr(0, path.find_last_of(L'\\'));
}

// Runs in the fresh process only.
TEST(Win32FreshProcess, LibrariesAndScalingAreSettledBeforeAnythingElse) {
  if (!in_fresh_process()) GTEST_SKIP() << "runs in a process of its own";
  SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", nullptr);
  if (webview2::locate_runtime()) GTEST_SKIP() << "a WebView2 runtime is installed here";

  // A loader planted in the current directory and on PATH, as an attacker
  // or another program would leave it there.
  const std::wstring planted = folder_of(wide_from_utf8(QUENORA_PLANTED_LOADER));
  ASSERT_TRUE(SetCurrentDirectoryW(planted.c_str()));
  wchar_t path[32768] = {};
  GetEnvironmentVariableW(L"PATH", path, 32768);
  SetEnvironmentVariableW(L"PATH", (planted + L";" + path).c_str());

  // Before the host: the planted loader is no runtime, and is not loaded.
  EXPECT_FALSE(webview2::installed_runtime()->runtime_available());
  EXPECT_EQ(GetModuleHandleW(L"WebView2Loader.dll"), nullptr);

  // Making the host is the program's first step.
  Win32Host host;
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
            DPI_AWARENESS_PER_MONITOR_AWARE);
  // The default window icon's size, read before the window system starts,
  // is the one for the display's real scale (an unaware process sees the
  // sizes of 96 dots per inch).
  const char* scale = std::getenv("QUENORA_TEST_DISPLAY_SCALE");
  const UINT dpi =
      scale ? static_cast<UINT>(std::lround(std::atof(scale) * 96)) : GetDpiForSystem();
  const auto [width, height] = host.standard_icon_size();
  EXPECT_EQ(width, GetSystemMetricsForDpi(SM_CXICON, dpi));
  EXPECT_EQ(height, GetSystemMetricsForDpi(SM_CYICON, dpi));
  // No library comes from the current directory or PATH any more.
  EXPECT_EQ(LoadLibraryW(L"WebView2Loader.dll"), nullptr);
  EXPECT_FALSE(webview2::installed_runtime()->runtime_available());

  // The checks above ran: the parent's proof of it.
  HANDLE ran = CreateFileW(ran_marker().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(ran, INVALID_HANDLE_VALUE) << "error " << GetLastError();
  CloseHandle(ran);
}

TEST(Win32ProcessStart, LibrariesAndScalingAreSettledBeforeAnythingElse) {
  if (in_fresh_process()) GTEST_SKIP() << "the fresh process runs the test itself";
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = std::wstring(L"\"") + self + L"\" --gtest_filter=Win32FreshProcess.*";
  wchar_t temp[MAX_PATH] = {};
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  const std::wstring marker = std::wstring(temp) + L"quenora-fresh-process-" +
                              std::to_wstring(GetCurrentProcessId()) + L".ran";
  DeleteFileW(marker.c_str());
  SetEnvironmentVariableW(kFreshVariable, marker.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  SetEnvironmentVariableW(kFreshVariable, nullptr);
  ASSERT_TRUE(started) << "error " << GetLastError();
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    ADD_FAILURE() << "the fresh process did not end";
  }
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(code, 0u) << "the fresh process's test failed (its output is above)";
  const bool ran = GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES;
  DeleteFileW(marker.c_str());
  EXPECT_TRUE(ran) << "the fresh process's test did not run to its end: skipped, or not "
                      "selected (its output is above)";
}

}  // namespace
}  // namespace quenora::host::win32::testing
