/*
 * Gathers replacement values for WebView2 settings from environment variables and registry
 * policies and merges them into an EnvironmentSettings. system_override_readers comes first: it
 * binds the two lookup functions and collects the names the program goes by and its folder.
 * read_loader_overrides then queries those readers setting by setting, and apply_loader_overrides
 * writes the result over the program's settings. The search order depends only on the
 * OverrideReaders it is given, so other lookup functions can be put in without touching the
 * environment or registry. The browser folder is not merged here; search_runtime takes it straight
 * from LoaderOverrides.
 */
#include "platform/win32/webview2_overrides.hpp"

// After windows.h:
#include <shlwapi.h>

#include <cstring>
#include <vector>

#include "platform/win32/webview2_mapping.hpp"

namespace quenora::host::win32::webview2 {
namespace {

std::optional<std::wstring> process_variable(const wchar_t* name) {
  const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
  // The size query counts the terminator: 0 means no such variable and 1 means an empty one, and
  // both read as unset.
  if (length <= 1) return std::nullopt;
  std::wstring value(length, L'\0');
  // The second call returns the length without the terminator, so the resize drops the trailing
  // null. A variable removed between the calls gives 0 and ends as unset.
  value.resize(GetEnvironmentVariableW(name, value.data(), length));
  if (value.empty()) return std::nullopt;
  return value;
}

// The setting is a key below kPolicyRoot and the application's name is a value inside it. Types
// other than DWORD, SZ and EXPAND_SZ give nullopt, the same as a missing value.
std::optional<std::wstring> policy_value(HKEY root, const wchar_t* setting,
                                         const std::wstring& app_id) {
  const std::wstring path = std::wstring(overrides::kPolicyRoot) + L"\\" + setting;
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  DWORD type = 0;
  DWORD size = 0;
  std::optional<std::wstring> value;
  if (RegQueryValueExW(key, app_id.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    // Registry strings may be stored without a terminator. The extra zeroed characters lie beyond
    // the size passed to the second query, so wcsnlen finds an end: 6 bytes holding "abc" sit in a
    // 10-byte buffer and read as 3 characters.
    std::vector<BYTE> data(size + 2 * sizeof(wchar_t), 0);
    if (RegQueryValueExW(key, app_id.c_str(), nullptr, &type, data.data(), &size) ==
        ERROR_SUCCESS) {
      if (type == REG_DWORD && size == sizeof(DWORD)) {
        DWORD number = 0;
        std::memcpy(&number, data.data(), sizeof(number));
        // A number becomes text so that it goes through the same parsing as an environment
        // variable: DWORD 1 reads as "1".
        value = std::to_wstring(number);
      } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
        const auto* text = reinterpret_cast<const wchar_t*>(data.data());
        std::wstring read(text, wcsnlen(text, data.size() / sizeof(wchar_t)));
        // Folders may name %LOCALAPPDATA% and the like.
        if (type == REG_EXPAND_SZ) {
          const DWORD length = ExpandEnvironmentStringsW(read.c_str(), nullptr, 0);
          std::wstring expanded(length, L'\0');
          // The returned length includes the terminator, hence the length - 1 below. If expansion
          // fails or the size differs on the second call, the unexpanded text is kept.
          if (length > 0 &&
              ExpandEnvironmentStringsW(read.c_str(), expanded.data(), length) == length) {
            expanded.resize(length - 1);
            read = expanded;
          }
        }
        value = read;
      }
    }
  }
  RegCloseKey(key);
  return value;
}

}  // namespace

std::wstring this_program_file() {
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = 0;
  // A result equal to the buffer size means the path was cut off, so the buffer doubles (260, 520,
  // 1040) and the call is repeated. A failure returns 0, which ends the loop with an empty path.
  while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
         path.size()) {
    path.resize(path.size() * 2);
  }
  path.resize(length);
  return path;
}

namespace {

// The Application User Model ID of this process: a packaged application's
// own, else one the process set for itself; empty when it has neither.
std::wstring application_user_model_id() {
  using PackagedIdFn = LONG(WINAPI*)(UINT32*, PWSTR);
  using ExplicitIdFn = HRESULT(WINAPI*)(PWSTR*);
  if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll")) {
    // Looked up at run time, so where kernel32 lacks the export the code moves on to the
    // explicitly set ID.
    if (auto packaged = reinterpret_cast<PackagedIdFn>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "GetCurrentApplicationUserModelId")))) {
      UINT32 length = 0;
      if (packaged(&length, nullptr) == ERROR_INSUFFICIENT_BUFFER && length > 1) {
        std::wstring id(length, L'\0');
        if (packaged(&length, id.data()) == ERROR_SUCCESS) {
          id.resize(wcsnlen(id.c_str(), id.size()));
          if (!id.empty()) return id;
        }
      }
    }
  }
  HMODULE shell = GetModuleHandleW(L"shell32.dll");
  // The search is limited to the system folder, so a shell32.dll beside the program is not picked
  // up. The library is not freed afterwards.
  if (!shell) shell = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (shell) {
    if (auto explicit_id = reinterpret_cast<ExplicitIdFn>(reinterpret_cast<void*>(
            GetProcAddress(shell, "GetCurrentProcessExplicitAppUserModelID")))) {
      PWSTR id = nullptr;
      if (SUCCEEDED(explicit_id(&id)) && id) {
        std::wstring copy(id);
        // The shell allocates this string and the caller must free it, so it is copied first.
        CoTaskMemFree(id);
        return copy;
      }
    }
  }
  return {};
}

// The first value found for `setting`: under HKLM, then HKCU, each time for
// the application's names in order.
std::optional<std::wstring> policy(const OverrideReaders& readers, const wchar_t* setting) {
  if (!readers.policy) return std::nullopt;
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    for (const std::wstring& id : readers.app_ids) {
      // An empty value does not end the search. Since the root is the outer loop, "*" under HKLM
      // wins over the program's exact name under HKCU.
      if (auto value = readers.policy(root, setting, id); value && !value->empty()) return value;
    }
  }
  return std::nullopt;
}

std::optional<std::wstring> variable(const OverrideReaders& readers, const wchar_t* name) {
  if (!readers.variable) return std::nullopt;
  auto value = readers.variable(name);
  // An empty variable counts as unset, which lets setting() fall back to the policy.
  if (value && value->empty()) return std::nullopt;
  return value;
}

// An environment variable, else the policy value.
std::optional<std::wstring> setting(const OverrideReaders& readers, const wchar_t* name,
                                    const wchar_t* key) {
  if (auto value = variable(readers, name)) return value;
  return policy(readers, key);
}

}  // namespace

// With program folder "C:\app\", "fixed/rt" becomes "C:\app\fixed\rt". The parts are simply
// joined, so program_folder must end with its separator.
std::wstring override_folder(const std::wstring& folder, const std::wstring& program_folder) {
  // Either slash separates folders ("C:/runtimes/fixed" is no relative path).
  std::wstring path = folder;
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  // An empty folder is returned as it is; joined to the program folder it would turn into that
  // folder.
  if (path.empty() || !PathIsRelativeW(path.c_str())) return path;
  return program_folder + path;
}

OverrideReaders system_override_readers(const std::wstring& program) {
  OverrideReaders readers;
  readers.variable = &process_variable;
  readers.policy = &policy_value;
  // The order of these pushes is the order policy() tries the names in, so the most particular
  // must come first and "*" last.
  if (std::wstring id = application_user_model_id(); !id.empty()) readers.app_ids.push_back(id);
  const std::size_t slash = program.find_last_of(L"\\/");
  readers.app_ids.push_back(slash == std::wstring::npos ? program : program.substr(slash + 1));
  readers.app_ids.push_back(overrides::kEveryApplication);
  // For "C:\app\quenora.exe" the name is "quenora.exe" and the folder "C:\app\". Without any slash
  // the whole string is the name and the folder stays empty.
  if (slash != std::wstring::npos) readers.program_folder = program.substr(0, slash + 1);
  return readers;
}

LoaderOverrides read_loader_overrides(const OverrideReaders& readers) {
  using namespace overrides;
  LoaderOverrides found;
  if (auto folder = setting(readers, env::kBrowserExecutableFolder, kBrowserExecutableFolderKey)) {
    found.browser_executable_folder = override_folder(*folder, readers.program_folder);
  }
  if (auto folder = setting(readers, env::kUserDataFolder, kUserDataFolderKey)) {
    found.user_data_folder = override_folder(*folder, readers.program_folder);
  }
  found.additional_browser_arguments =
      setting(readers, kAdditionalBrowserArgumentsVariable, kAdditionalBrowserArgumentsKey);
  // Both names of the search order: the newer one first, variables before
  // policies.
  std::optional<std::wstring> order = variable(readers, kChannelSearchKindVariable);
  // setting() does not fit here: it would consult the policy of the first name before the variable
  // of the second.
  if (!order) order = variable(readers, env::kReleaseChannelPreference);
  if (!order) order = policy(readers, kChannelSearchKindKey);
  if (!order) order = policy(readers, kReleaseChannelPreferenceKey);
  if (order) found.channel_search_kind = channel_search_kind(*order);
  return found;
}

// Arguments are appended, so applying the same overrides twice would repeat them: "--a" with "--b"
// gives "--a --b", then "--a --b --b". InstalledRuntime::create therefore calls this only when
// Microsoft's loader does not take over.
void apply_loader_overrides(const LoaderOverrides& overrides, EnvironmentSettings& settings) {
  if (overrides.user_data_folder) settings.user_data_folder = *overrides.user_data_folder;
  if (overrides.additional_browser_arguments) {
    if (!settings.additional_browser_arguments.empty()) {
      settings.additional_browser_arguments += L" ";
    }
    settings.additional_browser_arguments += *overrides.additional_browser_arguments;
  }
  if (overrides.channel_search_kind) settings.channel_search_kind = *overrides.channel_search_kind;
}

}  // namespace quenora::host::win32::webview2
