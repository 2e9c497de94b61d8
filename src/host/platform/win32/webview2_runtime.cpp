#include "host/platform/win32/webview2_runtime.hpp"

// After windows.h:
#include <knownfolders.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <vector>

#include "host/platform/win32/webview2_mapping.hpp"
#include "support/utf16.hpp"

namespace quenora::host::win32::webview2 {
namespace {

std::optional<std::wstring> environment_variable(const wchar_t* name) {
  const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
  if (length <= 1) return std::nullopt;
  std::wstring value(length, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), length));
  if (value.empty()) return std::nullopt;
  return value;
}

bool file_exists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring with_backslash(std::wstring folder) {
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  return folder;
}

// The product version of a fixed-version runtime's client library.
std::wstring file_product_version(const std::wstring& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return {};
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return {};
  wchar_t* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), runtime::kProductVersionQuery, reinterpret_cast<void**>(&value),
                      &length) ||
      !value) {
    return {};
  }
  return std::wstring(value, wcsnlen(value, length));
}

// The install folder a channel's runtime records under `root`.
std::wstring recorded_install_folder(HKEY root, const wchar_t* client_id) {
  const std::wstring key =
      std::wstring(L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\") + client_id;
  wchar_t value[MAX_PATH * 2] = {};
  DWORD size = sizeof(value);
  if (RegGetValueW(root, key.c_str(), runtime::kInstallFolderValue,
                   RRF_RT_REG_SZ | RRF_SUBKEY_WOW6432KEY, nullptr, value, &size) != ERROR_SUCCESS) {
    return {};
  }
  return value;
}

std::optional<RuntimeLocation> installed_location() {
  std::vector<const wchar_t*> channels = {runtime::kStableClientId, runtime::kBetaClientId,
                                          runtime::kDevClientId, runtime::kCanaryClientId};
  const auto preference = environment_variable(env::kReleaseChannelPreference);
  // (value_or(std::wstring()), not value_or(L""): gcc 12 at -O2 takes the copy
  // of the one-character literal for one out of bounds, a false -Warray-bounds.)
  if (channel_search_kind(preference.value_or(std::wstring())) ==
      COREWEBVIEW2_CHANNEL_SEARCH_KIND_LEAST_STABLE) {
    channels.assign(channels.rbegin(), channels.rend());
  }
  for (const wchar_t* channel : channels) {
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
      const std::wstring folder = recorded_install_folder(root, channel);
      if (folder.empty()) continue;
      RuntimeLocation location;
      location.client_dll = with_backslash(folder) + runtime::kClientDllRelativePath;
      location.version = version_of_install_folder(folder);
      location.kind = runtime::kInstalledRuntime;
      if (is_supported_version(location.version) && file_exists(location.client_dll)) {
        return location;
      }
    }
  }
  return std::nullopt;
}

// The program's own file ("C:\\...\\quenora.exe").
std::wstring program_file() {
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = 0;
  while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
         path.size()) {
    path.resize(path.size() * 2);
  }
  path.resize(length);
  return path;
}

// The profile folder WebView2 uses when the caller names none: beside the
// program, named after its file ("quenora.exe.WebView2").
std::wstring default_user_data_folder() { return program_file() + L".WebView2"; }

// Microsoft's loader, only from the program's own folder: a library of that
// name in the current directory or on PATH is never taken.
HMODULE load_loader() {
  const std::wstring program = program_file();
  const std::size_t slash = program.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return nullptr;
  const std::wstring path = program.substr(0, slash + 1) + loader::kDllName;
  if (!file_exists(path)) return nullptr;
  return LoadLibraryExW(path.c_str(), nullptr,
                        LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}

class InstalledRuntime final : public EnvironmentSource {
 public:
  bool runtime_available() override {
    if (loader_version()) return true;
    return locate_runtime().has_value();
  }

  HRESULT create(const EnvironmentSettings& settings, EnvironmentHandler* done) override {
    auto options = EnvironmentOptions::make(settings);
    const wchar_t* folder =
        settings.user_data_folder.empty() ? nullptr : settings.user_data_folder.c_str();
    // Microsoft's loader applies the WEBVIEW2_* variables itself.
    if (HMODULE loader = load_loader()) {
      auto create_with_options = reinterpret_cast<loader::CreateEnvironmentWithOptionsFn>(
          reinterpret_cast<void*>(GetProcAddress(loader, loader::kCreateEnvironmentWithOptions)));
      if (create_with_options) return create_with_options(nullptr, folder, options.get(), done);
    }
    const auto location = locate_runtime();
    if (!location) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    // The environment lives on inside the runtime's library: it stays
    // loaded for the life of the process.
    // Its own dependencies come from its folder and the system's.
    HMODULE library =
        LoadLibraryExW(location->client_dll.c_str(), nullptr,
                       LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!library) return HRESULT_FROM_WIN32(GetLastError());
    auto entry = reinterpret_cast<runtime::CreateEnvironmentEntryFn>(
        reinterpret_cast<void*>(GetProcAddress(library, runtime::kCreateEnvironmentEntry)));
    if (!entry) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    std::wstring profile = settings.user_data_folder;
    if (auto named = environment_variable(env::kUserDataFolder)) profile = *named;
    if (profile.empty()) profile = default_user_data_folder();
    return entry(TRUE, location->kind, profile.c_str(), options.get(), done);
  }

 private:
  // The version Microsoft's loader reports, when the loader is there and
  // finds a runtime no older than the supported minimum.
  static std::optional<std::wstring> loader_version() {
    HMODULE loader = load_loader();
    if (!loader) return std::nullopt;
    auto get_version = reinterpret_cast<loader::GetAvailableBrowserVersionStringFn>(
        reinterpret_cast<void*>(GetProcAddress(loader, loader::kGetAvailableBrowserVersionString)));
    LPWSTR version = nullptr;
    if (!get_version || FAILED(get_version(nullptr, &version)) || !version) return std::nullopt;
    std::wstring text = take_string(version);
    if (!is_supported_version(text)) return std::nullopt;
    return text;
  }
};

}  // namespace

std::optional<RuntimeLocation> locate_runtime() {
  if (auto folder = environment_variable(env::kBrowserExecutableFolder)) {
    RuntimeLocation location;
    location.client_dll = with_backslash(*folder) + runtime::kClientDllRelativePath;
    location.kind = runtime::kFixedVersionRuntime;
    if (!file_exists(location.client_dll)) return std::nullopt;
    location.version = file_product_version(location.client_dll);
    // A private runtime is the application's own choice; its version is
    // checked only when the library states one.
    if (!location.version.empty() && !is_supported_version(location.version)) return std::nullopt;
    return location;
  }
  return installed_location();
}

EnvironmentSettings environment_settings(const WebViewOptions& options) {
  EnvironmentSettings settings;
  settings.additional_browser_arguments =
      browser_arguments(options.additional_browser_args, options.proxy_url);
  wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
  if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), locale,
                       LOCALE_NAME_MAX_LENGTH, LOCALE_ALLOW_NEUTRAL_NAMES) > 0) {
    settings.language = locale;
  }
  settings.browser_extensions = options.browser_extensions;
  settings.scroll_bar_style = options.overlay_scroll_bars
                                  ? COREWEBVIEW2_SCROLLBAR_STYLE_FLUENT_OVERLAY
                                  : COREWEBVIEW2_SCROLLBAR_STYLE_DEFAULT;
  settings.channel_search_kind = channel_search_kind(
      environment_variable(env::kReleaseChannelPreference).value_or(std::wstring()));
  if (options.data_directory) {
    std::wstring folder = wide_from_utf8(*options.data_directory);
    // A relative folder lies below the user's local application data.
    if (PathIsRelativeW(folder.c_str())) {
      PWSTR local = nullptr;
      if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local))) {
        folder = with_backslash(local) + folder;
      }
      CoTaskMemFree(local);
    }
    settings.user_data_folder = folder;
  }
  return settings;
}

std::unique_ptr<EnvironmentSource> installed_runtime() {
  return std::make_unique<InstalledRuntime>();
}

}  // namespace quenora::host::win32::webview2
