/* For the installer test (tests/win32/installer_test.py): ends with 0 when a
 * process runs a file of the name given as its argument (compared without
 * regard to case), else with 1. Wine's tasklist lists nothing. */
#include <windows.h>

// After windows.h:
#include <shellapi.h>
#include <tlhelp32.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR command_line, int show) {
  (void)instance;
  (void)previous;
  (void)command_line;
  (void)show;
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!arguments || count != 2) return 2;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 3;
  PROCESSENTRY32W entry;
  entry.dwSize = sizeof(entry);
  int found = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
       more = Process32NextW(snapshot, &entry)) {
    found = lstrcmpiW(entry.szExeFile, arguments[1]) == 0;
  }
  CloseHandle(snapshot);
  LocalFree(arguments);
  return found ? 0 : 1;
}
