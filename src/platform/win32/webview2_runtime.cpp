#include "platform/win32/webview2_runtime.hpp"

// After windows.h:
#include <knownfolders.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <vector>

#include "platform/win32/webview2_mapping.hpp"
#include "support/utf16.hpp"

namespace quenora::host::win32::webview2 {
namespace {

bool file_exists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool folder_exists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring with_backslash(std::wstring folder) {
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  return folder;
}

std::wstring folder_of(const std::wstring& file) {
  const std::size_t slash = file.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : file.substr(0, slash + 1);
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

RuntimeSearch installed_location(COREWEBVIEW2_CHANNEL_SEARCH_KIND order) {
  std::vector<const wchar_t*> channels = {runtime::kStableClientId, runtime::kBetaClientId,
                                          runtime::kDevClientId, runtime::kCanaryClientId};
  if (order == COREWEBVIEW2_CHANNEL_SEARCH_KIND_LEAST_STABLE) {
    channels.assign(channels.rbegin(), channels.rend());
  }
  RuntimeSearch search;
  for (const wchar_t* channel : channels) {
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
      const std::wstring folder = recorded_install_folder(root, channel);
      if (folder.empty()) continue;
      RuntimeLocation location;
      location.client_dll = with_backslash(folder) + runtime::kClientDllRelativePath;
      location.version = version_of_install_folder(folder);
      location.kind = runtime::kInstalledRuntime;
      if (!file_exists(location.client_dll)) continue;
      if (is_supported_version(location.version)) {
        search.usable = location;
        return search;
      }
      if (search.too_old.empty()) search.too_old = location.version;
    }
  }
  return search;
}

// The per-user profile folder below `local_app_data`.
std::wstring per_user_profile_folder(const std::wstring& local_app_data) {
  return with_backslash(local_app_data) + kApplicationIdentifier + L"\\WebView2";
}

// Whether this user can write files into `folder`, making it when it is not
// there (and removing it again when it was made only to find out).
bool writable_folder(const std::wstring& folder) {
  bool made = false;
  if (!folder_exists(folder)) {
    if (!CreateDirectoryW(folder.c_str(), nullptr)) return false;
    made = true;
  }
  // What the browser does first in its profile: create a file in it. The
  // attributes of the folder alone do not say it (access lists do).
  const std::wstring probe =
      with_backslash(folder) + L"write-check-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (made) RemoveDirectoryW(folder.c_str());
    return false;
  }
  CloseHandle(file);
  // WebView2 makes it again when it starts: a check leaves nothing behind.
  if (made) RemoveDirectoryW(folder.c_str());
  return true;
}

std::wstring local_app_data() {
  PWSTR local = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)) && local) {
    folder = local;
  }
  CoTaskMemFree(local);
  return folder;
}

// Microsoft's loader, only from the program's own folder: a library of that
// name in the current directory or on PATH is never taken.
HMODULE load_loader(const std::wstring& program_folder) {
  if (program_folder.empty()) return nullptr;
  const std::wstring path = program_folder + loader::kDllName;
  if (!file_exists(path)) return nullptr;
  return LoadLibraryExW(path.c_str(), nullptr,
                        LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}

class InstalledRuntime final : public EnvironmentSource {
 public:
  explicit InstalledRuntime(std::wstring program)
      : program_(std::move(program)), program_folder_(folder_of(program_)) {}

  bool runtime_available() override {
    if (HMODULE loader = load_loader(program_folder_))
      return is_supported_version(loader_version(loader));
    return search().usable.has_value();
  }

  RuntimeProblem runtime_problem() override {
    RuntimeProblem problem;
    std::wstring version;
    if (HMODULE loader = load_loader(program_folder_)) {
      version = loader_version(loader);
    } else {
      version = search().too_old;
    }
    if (!version.empty() && !is_supported_version(version) && parse_version(version)) {
      problem.kind = RuntimeProblem::Kind::TooOld;
      problem.version = version;
    }
    return problem;
  }

  bool used_runtime_entry() const override { return used_entry_; }

  HRESULT create(const EnvironmentSettings& given, EnvironmentHandler* done) override {
    used_entry_ = false;
    if (!done) return E_POINTER;
    EnvironmentSettings settings = given;
    const LoaderOverrides overrides = read_loader_overrides(system_override_readers(program_));
    // The default profile, unless an override replaces it anyway.
    if (settings.user_data_folder.empty() && !overrides.user_data_folder) {
      settings.user_data_folder = default_profile();
    }
    // Microsoft's loader applies the overrides itself.
    if (HMODULE loader = load_loader(program_folder_)) {
      auto create_with_options = reinterpret_cast<loader::CreateEnvironmentWithOptionsFn>(
          reinterpret_cast<void*>(GetProcAddress(loader, loader::kCreateEnvironmentWithOptions)));
      if (create_with_options) {
        auto options = EnvironmentOptions::make(settings);
        return create_with_options(
            nullptr,
            settings.user_data_folder.empty() ? nullptr : settings.user_data_folder.c_str(),
            options.get(), done);
      }
    }
    apply_loader_overrides(overrides, settings);
    const auto location = search_runtime(overrides).usable;
    if (!location) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    used_entry_ = true;
    // The environment lives on inside the runtime's library: it stays
    // loaded for the life of the process.
    // Its own dependencies come from its folder and the system's.
    HMODULE library =
        LoadLibraryExW(location->client_dll.c_str(), nullptr,
                       LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!library) return HRESULT_FROM_WIN32(GetLastError());
    // The entry point is the runtime's own: a runtime that no longer exports
    // it is told apart from a damaged one.
    auto entry = reinterpret_cast<runtime::CreateEnvironmentEntryFn>(
        reinterpret_cast<void*>(GetProcAddress(library, runtime::kCreateEnvironmentEntry)));
    if (!entry) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    // It has no default profile of its own: it is always given a full path,
    // and the options object and the handler, never null.
    if (PathIsRelativeW(settings.user_data_folder.c_str())) {
      settings.user_data_folder = override_folder(settings.user_data_folder, program_folder_);
    }
    auto options = EnvironmentOptions::make(settings);
    if (!options) return E_OUTOFMEMORY;
    return entry(TRUE, location->kind, settings.user_data_folder.c_str(), options.get(), done);
  }

 private:
  RuntimeSearch search() const {
    return search_runtime(read_loader_overrides(system_override_readers(program_)));
  }

  std::wstring default_profile() const {
    return default_profile_folder(program_, local_app_data());
  }

  // The version Microsoft's loader reports for the runtime it would use.
  static std::wstring loader_version(HMODULE loader) {
    auto get_version = reinterpret_cast<loader::GetAvailableBrowserVersionStringFn>(
        reinterpret_cast<void*>(GetProcAddress(loader, loader::kGetAvailableBrowserVersionString)));
    LPWSTR version = nullptr;
    if (!get_version || FAILED(get_version(nullptr, &version)) || !version) return {};
    return take_string(version);
  }

  std::wstring program_;
  std::wstring program_folder_;
  bool used_entry_ = false;
};

}  // namespace

RuntimeSearch search_runtime(const LoaderOverrides& overrides) {
  if (overrides.browser_executable_folder) {
    RuntimeSearch search;
    RuntimeLocation location;
    location.client_dll =
        with_backslash(*overrides.browser_executable_folder) + runtime::kClientDllRelativePath;
    location.kind = runtime::kFixedVersionRuntime;
    if (!file_exists(location.client_dll)) return search;
    location.version = file_product_version(location.client_dll);
    // A private runtime is the application's own choice; its version is
    // checked only when the library states one.
    if (!location.version.empty() && !is_supported_version(location.version)) {
      search.too_old = location.version;
      return search;
    }
    search.usable = location;
    return search;
  }
  return installed_location(
      overrides.channel_search_kind.value_or(COREWEBVIEW2_CHANNEL_SEARCH_KIND_MOST_STABLE));
}

std::optional<RuntimeLocation> locate_runtime() {
  return search_runtime(read_loader_overrides(system_override_readers(this_program_file()))).usable;
}

std::wstring default_profile_folder(const std::wstring& program,
                                    const std::wstring& local_app_data) {
  const std::wstring beside = program + L".WebView2";
  if (writable_folder(beside) || local_app_data.empty()) return beside;
  return per_user_profile_folder(local_app_data);
}

std::wstring main_profile_folder() {
  const std::wstring program = this_program_file();
  const LoaderOverrides overrides = read_loader_overrides(system_override_readers(program));
  if (overrides.user_data_folder) return *overrides.user_data_folder;
  return default_profile_folder(program, local_app_data());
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
  if (options.data_directory) {
    std::wstring folder = wide_from_utf8(*options.data_directory);
    // A relative folder lies below the user's local application data.
    if (PathIsRelativeW(folder.c_str())) {
      if (std::wstring local = local_app_data(); !local.empty()) {
        folder = with_backslash(local) + folder;
      }
    }
    settings.user_data_folder = folder;
  }
  return settings;
}

std::unique_ptr<EnvironmentSource> installed_runtime() {
  return installed_runtime(this_program_file());
}

std::unique_ptr<EnvironmentSource> installed_runtime(const std::wstring& program) {
  return std::make_unique<InstalledRuntime>(program);
}

bool is_entry_unavailable(HRESULT result) {
  return result == HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND) || result == E_NOINTERFACE ||
         result == E_NOTIMPL || result == E_INVALIDARG || result == E_POINTER ||
         result == HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER) ||
         result == HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT);
}

}  // namespace quenora::host::win32::webview2
