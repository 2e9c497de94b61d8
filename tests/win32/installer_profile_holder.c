/* For the installer test (tests/win32/installer_test.py): holds a profile's
 * lock file as the browser holds it while it runs (open for writing, shared
 * for reading only, deleted when closed), writes the ready file, and lets go
 * once the watched file has gone (the uninstaller removing what no browser
 * holds), as a browser ends a moment after its program. Ends with 0, or 2
 * when the watched file is still there after a minute.
 *
 *   installer_profile_holder.exe LOCK WATCHED READY */
#include <windows.h>

// After windows.h:
#include <shellapi.h>

static BOOL exists(const wchar_t* path) {
  return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR command_line, int show) {
  (void)instance;
  (void)previous;
  (void)command_line;
  (void)show;
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!arguments || count != 4) return 3;
  HANDLE lock = CreateFileW(arguments[1], GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS,
                            FILE_FLAG_DELETE_ON_CLOSE, NULL);
  if (lock == INVALID_HANDLE_VALUE) return 4;
  HANDLE ready = CreateFileW(arguments[3], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (ready == INVALID_HANDLE_VALUE) return 5;
  CloseHandle(ready);

  // The watched file's folder goes with it: watch its parent's parent too.
  wchar_t folder[MAX_PATH];
  lstrcpynW(folder, arguments[2], MAX_PATH);
  for (int up = 0; up < 2; ++up) {
    wchar_t* slash = wcsrchr(folder, L'\\');
    if (slash) *slash = 0;
  }
  HANDLE change = FindFirstChangeNotificationW(
      folder, TRUE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME);
  const ULONGLONG deadline = GetTickCount64() + 60000;
  int status = 0;
  while (exists(arguments[2])) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline || change == INVALID_HANDLE_VALUE) {
      status = 2;
      break;
    }
    WaitForSingleObject(change, (DWORD)(deadline - now));
    FindNextChangeNotification(change);
  }
  if (change != INVALID_HANDLE_VALUE) FindCloseChangeNotification(change);
  CloseHandle(lock);
  LocalFree(arguments);
  return status;
}
