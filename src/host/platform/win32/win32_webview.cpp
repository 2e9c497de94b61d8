// The window's web view. The WebView2 web view itself is not built yet; what
// exists is the check that comes first on every system: whether a WebView2
// runtime is installed at all, and the dialog that tells the user when it is
// not. Either way no web view is made, so window creation fails and start-up
// ends with its fatal report.
#include "host/platform/win32/win32_webview.hpp"

// After windows.h:
#include <commctrl.h>
#include <shellapi.h>

#include "host/platform/win32/webview2_abi.hpp"
#include "support/utf16.hpp"

namespace quenora::host::win32 {
namespace {

// Where the user gets the runtime: the public download page.
constexpr wchar_t kRuntimeDownloadPage[] =
    L"https://developer.microsoft.com/en-us/microsoft-edge/webview2/";

// The installed version recorded under `root` (opened with `access`), or an
// empty text.
std::wstring installed_version(HKEY root, REGSAM access) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, webview2::runtime::kClientsKey, 0, access, &key) != ERROR_SUCCESS) {
    return {};
  }
  wchar_t value[128] = {};
  DWORD size = sizeof(value);
  LSTATUS status = RegGetValueW(key, nullptr, webview2::runtime::kInstalledVersionValue,
                                RRF_RT_REG_SZ, nullptr, value, &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? std::wstring(value) : std::wstring();
}

// Missing, empty and "0.0.0.0" all mean that no runtime is installed.
bool is_installed_version(const std::wstring& version) {
  return !version.empty() && version != L"0.0.0.0";
}

bool file_exists(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Opens a link of the dialog with the system's handler for links.
HRESULT CALLBACK dialog_callback(HWND, UINT notification, WPARAM, LPARAM lparam, LONG_PTR) {
  // A task dialog does not open links itself: it reports the click, with `lparam` pointing to the
  // link's href text.
  if (notification == TDN_HYPERLINK_CLICKED && lparam != 0) {
    ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(lparam), nullptr, nullptr,
                  SW_SHOWNORMAL);
  }
  return S_OK;
}

}  // namespace

bool webview2_runtime_available() {
  // A runtime folder named by the environment (WebView2's own variable for
  // a private runtime) is used as it is when it holds the client library.
  DWORD length = GetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", nullptr, 0);
  if (length > 1) {
    std::wstring folder(length, L'\0');
    folder.resize(
        GetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", folder.data(), length));
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    if (file_exists(folder + webview2::runtime::kClientDllRelativePath)) return true;
  }
  // The installed runtime, for all users (the 32-bit registry view, where
  // its installer writes on every architecture) or for this user only.
  return is_installed_version(installed_version(HKEY_LOCAL_MACHINE, KEY_READ | KEY_WOW64_32KEY)) ||
         is_installed_version(installed_version(HKEY_CURRENT_USER, KEY_READ));
}

void show_missing_runtime_dialog(HWND owner) {
  const std::wstring first =
      L"Could not find the WebView2 Runtime.\n\n"
      L"Make sure it is installed or download it from ";
  const std::wstring last =
      L"\n\nYou may have it installed on another user account, but it is not available for "
      L"this one.\n";
  // The link markup is for the task dialog, which reads it because of TDF_ENABLE_HYPERLINKS. A
  // message box would show the tags as text, so the fallback builds its text with the bare
  // address.
  const std::wstring link =
      std::wstring(L"<a href=\"") + kRuntimeDownloadPage + L"\">" + kRuntimeDownloadPage + L"</a>";
  // Task dialogs live in version 6 of the common controls, which the
  // program's manifest selects; looked up at run time so that a process
  // without that manifest still starts (and gets a plain message box).
  using TaskDialogIndirectFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
  HMODULE controls = LoadLibraryW(L"comctl32.dll");
  auto task_dialog = controls ? reinterpret_cast<TaskDialogIndirectFn>(reinterpret_cast<void*>(
                                    GetProcAddress(controls, "TaskDialogIndirect")))
                              : nullptr;
  if (task_dialog) {
    const std::wstring text = first + link + last;
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwFlags = TDF_ENABLE_HYPERLINKS;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = L"Error";
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszContent = text.c_str();
    config.pfCallback = &dialog_callback;
    if (SUCCEEDED(task_dialog(&config, nullptr, nullptr, nullptr))) return;
  }
  const std::wstring text = first + kRuntimeDownloadPage + last;
  MessageBoxW(owner, text.c_str(), L"Error", MB_OK | MB_ICONERROR);
}

Expected<std::unique_ptr<NativeWebView>, std::string> Win32Window::create_webview(
    const WebViewOptions&, WebViewEvents&) {
  if (!webview2_runtime_available()) {
    show_missing_runtime_dialog(hwnd_);
    return Unexpected(std::string("the WebView2 Runtime is not installed"));
  }
  return Unexpected(std::string("the WebView2 web view is not built yet"));
}

}  // namespace quenora::host::win32
