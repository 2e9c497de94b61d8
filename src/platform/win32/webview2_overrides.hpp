// The settings Microsoft's WebView2 loader lets a developer or an
// administrator replace without changing the program: environment variables
// first, then the policy keys HKLM, then HKCU,
// Software\Policies\Microsoft\Edge\WebView2\<setting>, each holding a value
// named after the application (its Application User Model ID, else the
// program's file name, else "*" for every program).
//
// With Microsoft's loader beside the program the loader applies them itself;
// without it the shell applies them the way the loader documents: the
// browser folder and the profile folder replace the program's own, the
// browser arguments are added after the program's, the channel search order
// replaces the program's.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/webview2_abi.hpp"
#include "platform/win32/webview2_callbacks.hpp"

namespace quenora::host::win32::webview2 {

// The names the loader reads: each setting's environment variable and its
// policy key below kPolicyRoot.
namespace overrides {
inline constexpr wchar_t kPolicyRoot[] = L"Software\\Policies\\Microsoft\\Edge\\WebView2";
inline constexpr wchar_t kBrowserExecutableFolderKey[] = L"BrowserExecutableFolder";
inline constexpr wchar_t kUserDataFolderKey[] = L"UserDataFolder";
inline constexpr wchar_t kAdditionalBrowserArgumentsKey[] = L"AdditionalBrowserArguments";
inline constexpr wchar_t kReleaseChannelPreferenceKey[] = L"ReleaseChannelPreference";
inline constexpr wchar_t kChannelSearchKindKey[] = L"ChannelSearchKind";
inline constexpr wchar_t kAdditionalBrowserArgumentsVariable[] =
    L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS";
inline constexpr wchar_t kChannelSearchKindVariable[] = L"WEBVIEW2_CHANNEL_SEARCH_KIND";
// The value name that applies to every program.
inline constexpr wchar_t kEveryApplication[] = L"*";
}  // namespace overrides

// What the overrides replace; unset where nothing overrides the program.
struct LoaderOverrides {
  std::optional<std::wstring> browser_executable_folder;
  std::optional<std::wstring> user_data_folder;
  std::optional<std::wstring> additional_browser_arguments;
  std::optional<COREWEBVIEW2_CHANNEL_SEARCH_KIND> channel_search_kind;
};

// Where the overrides are read from: the process environment, the policy
// values (as text: a number stored as a DWORD reads as its decimal digits),
// the names the application goes by, most particular first, and the
// program's folder that relative folders are taken from.
struct OverrideReaders {
  std::function<std::optional<std::wstring>(const wchar_t* variable)> variable;
  std::function<std::optional<std::wstring>(HKEY root, const wchar_t* setting,
                                            const std::wstring& app_id)>
      policy;
  std::vector<std::wstring> app_ids;
  std::wstring program_folder;  // with its trailing backslash
};

// This process's own program file ("C:\\...\\quenora.exe").
std::wstring this_program_file();

// This process's environment and registry, for the program file `program`.
OverrideReaders system_override_readers(const std::wstring& program);

LoaderOverrides read_loader_overrides(const OverrideReaders& readers);

// The environment settings with the overrides applied as the loader applies
// them.
void apply_loader_overrides(const LoaderOverrides& overrides, EnvironmentSettings& settings);

// A folder of an override: an absolute one as it is, a relative one below
// the program's folder.
std::wstring override_folder(const std::wstring& folder, const std::wstring& program_folder);

}  // namespace quenora::host::win32::webview2
