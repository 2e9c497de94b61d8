#include "platform/win32/win32_single_instance.hpp"

#include <cstdint>
#include <cwchar>

#include "platform/win32/win32_host.hpp"

namespace quenora::host::win32 {
namespace {

constexpr wchar_t kInstanceClass[] = L"QuenoraInstance";
// Sent by a second start: bring the window to the front.
constexpr UINT kComeForward = WM_APP + 17;

BOOL CALLBACK bring_forward(HWND hwnd, LPARAM done) {
  if (!GetPropW(hwnd, kWindowProperty) || !IsWindowVisible(hwnd)) return TRUE;
  if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
  // A dialog the window shows comes with it.
  HWND front = GetLastActivePopup(hwnd);
  SetForegroundWindow(front ? front : hwnd);
  *reinterpret_cast<bool*>(done) = true;
  return FALSE;
}

LRESULT CALLBACK instance_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kComeForward) {
    bool done = false;
    EnumThreadWindows(GetCurrentThreadId(), &bring_forward, reinterpret_cast<LPARAM>(&done));
    return done ? 1 : 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

std::wstring instance_name(const std::wstring& profile) {
  // FNV-1a over the folder's upper-cased UTF-16 units.
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (wchar_t c : profile) {
    wchar_t unit = c == L'/' ? L'\\' : c;
    CharUpperBuffW(&unit, 1);
    hash = (hash ^ static_cast<std::uint16_t>(unit)) * 0x100000001b3ull;
  }
  // Without a trailing separator: the same folder either way.
  wchar_t text[40];
  std::swprintf(text, 40, L"Quenora-%016llx", static_cast<unsigned long long>(hash));
  return text;
}

bool claim_profile(const std::wstring& profile) {
  std::wstring folder = profile;
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  const std::wstring name = instance_name(folder);
  // Kept for the life of the process: the system lets go of it at the end.
  HANDLE mark = CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str());
  if (mark && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mark);
    if (HWND running = FindWindowExW(HWND_MESSAGE, nullptr, kInstanceClass, name.c_str())) {
      DWORD process = 0;
      GetWindowThreadProcessId(running, &process);
      AllowSetForegroundWindow(process);
      DWORD_PTR answer = 0;
      SendMessageTimeoutW(running, kComeForward, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    }
    return false;
  }
  // Without a mark (no name could be made) the program runs as before.
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &instance_proc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kInstanceClass;
  RegisterClassExW(&window_class);
  CreateWindowExW(0, kInstanceClass, name.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                  window_class.hInstance, nullptr);
  return true;
}

}  // namespace quenora::host::win32
