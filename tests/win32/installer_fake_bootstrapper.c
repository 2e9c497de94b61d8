/* Stands in for the WebView2 Runtime's bootstrapper in the installer test
 * (tests/win32/installer_test.py): appends the arguments it was started with,
 * one per line in UTF-8, followed by an empty line, to the file named by
 * QUENORA_FAKE_BOOTSTRAPPER_LOG, and installs nothing. */
#include <windows.h>

// After windows.h:
#include <shellapi.h>

static void write_utf8(HANDLE file, const wchar_t* text) {
  char buffer[4096];
  int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof(buffer), NULL, NULL);
  DWORD written = 0;
  if (length > 1) WriteFile(file, buffer, (DWORD)(length - 1), &written, NULL);
  WriteFile(file, "\n", 1, &written, NULL);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR command_line, int show) {
  (void)instance;
  (void)previous;
  (void)command_line;
  (void)show;
  wchar_t log_path[MAX_PATH];
  DWORD length = GetEnvironmentVariableW(L"QUENORA_FAKE_BOOTSTRAPPER_LOG", log_path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 2;
  HANDLE log = CreateFileW(log_path, FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
  if (log == INVALID_HANDLE_VALUE) return 3;
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; arguments && i < count; ++i) write_utf8(log, arguments[i]);
  write_utf8(log, L"");
  LocalFree(arguments);
  CloseHandle(log);
  return 0;
}
