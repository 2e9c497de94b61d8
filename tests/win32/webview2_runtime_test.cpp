// Finding the runtime and starting it as Microsoft's loader documents it:
// the loader's overrides (environment variables, then the policy keys of
// HKLM and HKCU, valued per application), Microsoft's loader preferred when
// it is shipped beside the program, the runtime's own entry point checked
// before it is relied on, a runtime older than the minimum told apart from a
// missing one, and the profile folder where this user can write it. The
// stand-ins of WebView2's libraries (planted_webview2.cpp) record what they
// were given.
#include <gtest/gtest.h>
#include <windows.h>

// After windows.h:
#include <shellapi.h>

#include <map>
#include <string>

#include "platform/win32/webview2_callbacks.hpp"
#include "platform/win32/webview2_overrides.hpp"
#include "platform/win32/webview2_runtime.hpp"
#include "platform/win32/win32_startup_dialog.hpp"
#include "support/utf16.hpp"
#include "win32/planted_webview2.hpp"

namespace quenora::host::win32::testing {
namespace {

using namespace webview2;

// The folder paths come from build definitions and may use forward slashes. LoadLibraryExW wants
// backslashes in a full path, and the helpers below split paths at backslashes only.
std::wstring native_path(std::wstring path) {
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

const std::wstring kPlantedRuntime = native_path(wide_from_utf8(QUENORA_PLANTED_RUNTIME_FOLDER));
const std::wstring kNewerRuntime =
    native_path(wide_from_utf8(QUENORA_PLANTED_NEWER_RUNTIME_FOLDER));
const std::wstring kPlantedLoader = native_path(wide_from_utf8(QUENORA_PLANTED_LOADER));
const std::wstring kOldLoader = native_path(wide_from_utf8(QUENORA_PLANTED_OLD_LOADER));

const wchar_t* const kVariables[] = {
    L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER",    L"WEBVIEW2_USER_DATA_FOLDER",
    L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE",
    L"WEBVIEW2_CHANNEL_SEARCH_KIND",
};
const wchar_t* const kPolicies[] = {L"BrowserExecutableFolder", L"UserDataFolder",
                                    L"AdditionalBrowserArguments", L"ReleaseChannelPreference",
                                    L"ChannelSearchKind"};
// Followed by a client id, this is the key where an installed runtime records its folder.
// record_runtime writes there and clear deletes there.
constexpr wchar_t kClientState[] = L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\";

// GetTempPathW ends its result with a backslash, so the name is appended as it is.
std::wstring temp_folder(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + name;
}

void remove_tree(const std::wstring& folder) {
  // The shell takes a list of paths closed by a second null. The one added here ends the path and
  // the one from c_str ends the list; without it the call would read on past the string.
  std::wstring from = folder + L'\0';
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  // No progress window, question or error box, any of which would stall an unattended run.
  op.fFlags = FOF_NO_UI;
  SHFileOperationW(&op);
}

void make_folders(const std::wstring& path) {
  // The search starts at index 3 to pass over the drive root, so for "C:\a\b" the loop makes
  // "C:\a" and the last call makes "C:\a\b". Results are ignored because parts of the path usually
  // exist already.
  for (std::size_t at = path.find(L'\\', 3); at != std::wstring::npos;
       at = path.find(L'\\', at + 1)) {
    CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
  }
  CreateDirectoryW(path.c_str(), nullptr);
}

void make_file(const std::wstring& path) {
  make_folders(path.substr(0, path.rfind(L'\\')));
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  // A fatal check in a helper returns from the helper, not from the test that called it; the test
  // is marked as failed but runs on.
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
}

// Writes one text policy the way the loader reads it: a key per setting below the policy root,
// with a value named after the application or "*". Returns false when the key cannot be opened for
// writing, as happens under HKLM without administrator rights, and leaves it to the caller to
// decide what that means.
bool set_policy(HKEY root, const wchar_t* setting, const wchar_t* name, const std::wstring& text) {
  HKEY key = nullptr;
  const std::wstring path = std::wstring(overrides::kPolicyRoot) + L"\\" + setting;
  if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  // A REG_SZ size is in bytes and includes the terminator: "1" is stored as (1 + 1) * 2 = 4 bytes.
  const LSTATUS set =
      RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return set == ERROR_SUCCESS;
}

// The same policy stored as a REG_DWORD, since the search order may be written as a number as well
// as text.
bool set_policy_number(HKEY root, const wchar_t* setting, const wchar_t* name, DWORD number) {
  HKEY key = nullptr;
  const std::wstring path = std::wstring(overrides::kPolicyRoot) + L"\\" + setting;
  if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const LSTATUS set = RegSetValueExW(key, name, 0, REG_DWORD,
                                     reinterpret_cast<const BYTE*>(&number), sizeof(number));
  RegCloseKey(key);
  return set == ERROR_SUCCESS;
}

// Registers a folder as an installed runtime for the current user, as the updater would. The key
// lies in the 32-bit registry view, and clear must delete it from that same view or the record
// would outlive the test.
void record_runtime(const wchar_t* client_id, const std::wstring& folder) {
  HKEY key = nullptr;
  const std::wstring path = std::wstring(kClientState) + client_id;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                            KEY_WRITE | KEY_WOW64_32KEY, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, runtime::kInstallFolderValue, 0, REG_SZ,
                 reinterpret_cast<const BYTE*>(folder.c_str()),
                 static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

// Reads back what a planted library noted about its last call. Loading a path that is already
// loaded returns the same module, so this sees the very data the code under test caused to be
// written. The path must therefore be the one that code used: a copy elsewhere is another module
// with a record of its own. The load is not undone, which keeps the returned reference valid.
const planted::LastCall& last_call(const std::wstring& library) {
  HMODULE module = LoadLibraryExW(library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  EXPECT_NE(module, nullptr);
  auto read = reinterpret_cast<planted::LastCallFn>(
      reinterpret_cast<void*>(GetProcAddress(module, planted::kLastCallExport)));
  // Stands in when the export is missing: a zeroed record, so the caller's checks fail instead of
  // the process crashing.
  static const planted::LastCall none{};
  return read ? *read() : none;
}

// Where a runtime folder keeps its client library. It serves both to load the planted one and to
// lay down empty files that pass for an installation.
std::wstring client_library(const std::wstring& runtime_folder) {
  return runtime_folder + L"\\" + runtime::kClientDllRelativePath;
}

// A program file of the tests' own, in a folder of its own, with the
// overrides and runtime records of the process and the current user cleared
// before and after.
class LoaderOverridesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clearing comes first so that locate_runtime answers for the machine itself, not for
    // overrides left in the environment. The tests expect nothing to be found until they plant
    // something, which a real runtime would spoil.
    clear();
    if (locate_runtime()) GTEST_SKIP() << "a WebView2 runtime is installed here";
    // A folder of each test's own: a library loaded from it stays loaded.
    folder = temp_folder(L"quenora-overrides-") +
             wide_from_utf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
    remove_tree(folder);
    make_folders(folder);
    // Just a path: no such file is created. Its folder and file name are what the overrides, the
    // loader lookup and the default profile are worked out from.
    program = folder + L"\\quenora.exe";
  }
  void TearDown() override {
    clear();
    remove_tree(folder);
  }
  // Puts back the state in which nothing is overridden and no runtime is recorded. Besides SetUp
  // and TearDown, tests call it halfway to drop what an earlier step set. Results are ignored,
  // since the keys are often not there.
  static void clear() {
    for (const wchar_t* name : kVariables) SetEnvironmentVariableW(name, nullptr);
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      RegDeleteTreeW(root, overrides::kPolicyRoot);
      RegDeleteKeyW(root, overrides::kPolicyRoot);
    }
    for (const wchar_t* id : {runtime::kStableClientId, runtime::kCanaryClientId}) {
      const std::wstring path = std::wstring(kClientState) + id;
      RegDeleteKeyExW(HKEY_CURRENT_USER, path.c_str(), KEY_WOW64_32KEY, 0);
    }
  }

  // Asks the runtime for an environment, as the web view does.
  HRESULT create(EnvironmentSettings settings = {}) {
    settings.additional_browser_arguments = L"--shell-own";
    // Kept in the fixture instead of a local so that tests can ask used_runtime_entry after the
    // call.
    source = installed_runtime(program);
    auto done = callback<EnvironmentHandler>(
        [](HRESULT, ICoreWebView2Environment*) -> HRESULT { return S_OK; });
    return source->create(settings, done.get());
  }

  // This test's scratch folder, which also plays the part of the program's folder.
  std::wstring folder;
  std::wstring program;
  std::unique_ptr<EnvironmentSource> source;
};

// Runs the lookup on readers that answer from maps, with no registry or environment involved. The
// root decides before the name: with "quenora.exe" set in HKCU and "*" in HKLM, the machine's
// general value wins over the user's exact one. Names are tried in the order of app_ids, so the
// model id comes before the file name and "*" last.
TEST(LoaderOverrides, VariablesComeFirstThenHklmThenHkcuEachForTheMostParticularName) {
  struct Case {
    const char* what;
    std::map<std::wstring, std::wstring> variables;
    // "<root>|<setting>|<name>" -> value
    std::map<std::wstring, std::wstring> policies;
    // No value means that nothing was overridden.
    std::optional<std::wstring> folder;
  };
  const Case cases[] = {
      {"nothing set", {}, {}, std::nullopt},
      {"policy for every program",
       {},
       {{L"HKCU|BrowserExecutableFolder|*", L"C:\\all"}},
       L"C:\\all"},
      {"the program's own name before every program",
       {},
       {{L"HKCU|BrowserExecutableFolder|*", L"C:\\all"},
        {L"HKCU|BrowserExecutableFolder|quenora.exe", L"C:\\mine"}},
       L"C:\\mine"},
      {"the model id before the file name",
       {},
       {{L"HKCU|BrowserExecutableFolder|quenora.exe", L"C:\\mine"},
        {L"HKCU|BrowserExecutableFolder|Brevalon.Quenora", L"C:\\by-id"}},
       L"C:\\by-id"},
      {"the machine's policy before the user's",
       {},
       {{L"HKCU|BrowserExecutableFolder|quenora.exe", L"C:\\user"},
        {L"HKLM|BrowserExecutableFolder|*", L"C:\\machine"}},
       L"C:\\machine"},
      {"the variable before any policy",
       {{L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"C:\\variable"}},
       {{L"HKLM|BrowserExecutableFolder|quenora.exe", L"C:\\machine"}},
       L"C:\\variable"},
      {"a relative folder starts at the program's",
       {},
       {{L"HKCU|BrowserExecutableFolder|*", L"runtime\\fixed"}},
       L"C:\\Apps\\Quenora\\runtime\\fixed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OverrideReaders readers;
    readers.app_ids = {L"Brevalon.Quenora", L"quenora.exe", L"*"};
    // The base for relative folders: "runtime\fixed" becomes "C:\Apps\Quenora\runtime\fixed".
    readers.program_folder = L"C:\\Apps\\Quenora\\";
    readers.variable = [&](const wchar_t* name) -> std::optional<std::wstring> {
      auto it = c.variables.find(name);
      if (it == c.variables.end()) return std::nullopt;
      return it->second;
    };
    readers.policy = [&](HKEY root, const wchar_t* setting,
                         const std::wstring& id) -> std::optional<std::wstring> {
      // Rebuilds the key the case table uses, for example "HKLM|BrowserExecutableFolder|*".
      const std::wstring at =
          std::wstring(root == HKEY_LOCAL_MACHINE ? L"HKLM|" : L"HKCU|") + setting + L"|" + id;
      auto it = c.policies.find(at);
      if (it == c.policies.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(read_loader_overrides(readers).browser_executable_folder, c.folder);
  }
}

// The newer name is CHANNEL_SEARCH_KIND and the older RELEASE_CHANNEL_PREFERENCE. Both take "1"
// for least stable first and "0" for most stable. The source outranks the name: the older variable
// set to "0" beats the newer policy set to "1", so both variables have to be tried before either
// policy.
TEST(LoaderOverrides, TheSearchOrderHasTwoNamesAndTheNewerOneWins) {
  struct Case {
    const char* what;
    std::map<std::wstring, std::wstring> set;  // variable or "policy:<setting>"
    // No value when neither name is set, kept apart from an explicit "0", which gives the most
    // stable order.
    std::optional<COREWEBVIEW2_CHANNEL_SEARCH_KIND> kind;
  };
  constexpr auto least = COREWEBVIEW2_CHANNEL_SEARCH_KIND_LEAST_STABLE;
  constexpr auto most = COREWEBVIEW2_CHANNEL_SEARCH_KIND_MOST_STABLE;
  const Case cases[] = {
      {"none", {}, std::nullopt},
      {"search kind variable", {{L"WEBVIEW2_CHANNEL_SEARCH_KIND", L"1"}}, least},
      {"channel preference variable", {{L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", L"1"}}, least},
      {"search kind policy", {{L"policy:ChannelSearchKind", L"1"}}, least},
      {"channel preference policy", {{L"policy:ReleaseChannelPreference", L"1"}}, least},
      {"the newer variable wins",
       {{L"WEBVIEW2_CHANNEL_SEARCH_KIND", L"0"}, {L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", L"1"}},
       most},
      {"a variable before a policy",
       {{L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", L"0"}, {L"policy:ChannelSearchKind", L"1"}},
       most},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OverrideReaders readers;
    readers.app_ids = {L"quenora.exe", L"*"};
    readers.variable = [&](const wchar_t* name) -> std::optional<std::wstring> {
      auto it = c.set.find(name);
      if (it == c.set.end()) return std::nullopt;
      return it->second;
    };
    // Ignores the root and the application id, so the first policy query for a setting already
    // finds it.
    readers.policy = [&](HKEY, const wchar_t* setting,
                         const std::wstring&) -> std::optional<std::wstring> {
      auto it = c.set.find(std::wstring(L"policy:") + setting);
      if (it == c.set.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(read_loader_overrides(readers).channel_search_kind, c.kind);
  }
}

TEST_F(LoaderOverridesTest, EachBrowserFolderOverrideSelectsThePrivateRuntime) {
  struct Case {
    const char* what;
    HKEY root;  // null: the variable
    const wchar_t* name;
  };
  const Case cases[] = {
      {"variable", nullptr, nullptr},
      {"user policy for the program", HKEY_CURRENT_USER, L"quenora.exe"},
      {"user policy for every program", HKEY_CURRENT_USER, L"*"},
      {"machine policy for the program", HKEY_LOCAL_MACHINE, L"quenora.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the case before, so that each override has to select the runtime by itself.
    clear();
    // The starting point has to be "not available", or the same question after the override would
    // prove nothing.
    EXPECT_FALSE(installed_runtime(program)->runtime_available());
    if (!c.root) {
      SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", kPlantedRuntime.c_str());
    } else if (!set_policy(c.root, L"BrowserExecutableFolder", c.name, kPlantedRuntime)) {
      // Reported and passed over, so the other cases still run where HKLM cannot be written.
      ADD_FAILURE() << "cannot write the policy";
      continue;
    }
    EXPECT_TRUE(installed_runtime(program)->runtime_available());
    // The planted runtime refuses with a code of its own, so getting this result shows that the
    // call went all the way into its library.
    EXPECT_EQ(create(), E_ACCESSDENIED) << "the planted runtime's answer";
    EXPECT_TRUE(source->used_runtime_entry());
    const planted::LastCall& call = last_call(client_library(kPlantedRuntime));
    // A folder named by an override is reported as a fixed-version runtime, not as an installed
    // one.
    EXPECT_EQ(call.runtime_kind, runtime::kFixedVersionRuntime);
    EXPECT_EQ(call.flag, TRUE);
  }
  // A policy for another program does not apply.
  clear();
  ASSERT_TRUE(
      set_policy(HKEY_CURRENT_USER, L"BrowserExecutableFolder", L"other.exe", kPlantedRuntime));
  EXPECT_FALSE(installed_runtime(program)->runtime_available());
}

// Both the policy and the variable beat the folder in the settings, and the variable beats the
// policy, which stays set throughout.
TEST_F(LoaderOverridesTest, TheProfileFolderOverridesReplaceTheProgramsFolder) {
  // Sends create to the planted library, whose record shows the folder that was really passed on.
  SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", kPlantedRuntime.c_str());
  ASSERT_TRUE(set_policy(HKEY_CURRENT_USER, L"UserDataFolder", L"*", L"C:\\policy-profile"));
  EnvironmentSettings settings;
  settings.user_data_folder = L"C:\\program-profile";
  create(settings);
  EXPECT_STREQ(last_call(client_library(kPlantedRuntime)).user_data_folder, L"C:\\policy-profile");

  SetEnvironmentVariableW(L"WEBVIEW2_USER_DATA_FOLDER", L"C:\\variable-profile");
  create(settings);
  EXPECT_STREQ(last_call(client_library(kPlantedRuntime)).user_data_folder,
               L"C:\\variable-profile");

  // Relative: below the program's folder.
  SetEnvironmentVariableW(L"WEBVIEW2_USER_DATA_FOLDER", L"profiles\\mine");
  create(settings);
  EXPECT_EQ(std::wstring(last_call(client_library(kPlantedRuntime)).user_data_folder),
            folder + L"\\profiles\\mine");
}

// Override arguments are added after the shell's own, separated by a space, where the profile
// folder above is replaced. Between themselves the overrides do not add up: with the policy still
// in place, the variable's text takes its turn and "--from-policy" is gone.
TEST_F(LoaderOverridesTest, OverrideBrowserArgumentsComeAfterTheProgramsOwn) {
  SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", kPlantedRuntime.c_str());
  ASSERT_TRUE(set_policy(HKEY_CURRENT_USER, L"AdditionalBrowserArguments", L"quenora.exe",
                         L"--from-policy"));
  create();
  EXPECT_STREQ(last_call(client_library(kPlantedRuntime)).browser_arguments,
               L"--shell-own --from-policy");
  SetEnvironmentVariableW(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", L"--from-variable");
  create();
  EXPECT_STREQ(last_call(client_library(kPlantedRuntime)).browser_arguments,
               L"--shell-own --from-variable");
}

TEST_F(LoaderOverridesTest, EachSearchOrderOverrideFindsTheLeastStableChannelFirst) {
  // A stable and a canary runtime, both new enough.
  const std::wstring stable = folder + L"\\stable\\146.0.3848.0";
  const std::wstring canary = folder + L"\\canary\\148.0.3900.0";
  // An empty file is enough: the search does not load the library, and the version it reports can
  // come only from the folder's name.
  make_file(client_library(stable));
  make_file(client_library(canary));
  record_runtime(runtime::kStableClientId, stable);
  record_runtime(runtime::kCanaryClientId, canary);
  // Reads the real environment and registry on each call, so it reflects what the current case has
  // just set.
  auto found = [&] {
    auto location = search_runtime(read_loader_overrides(system_override_readers(program))).usable;
    return location ? location->version : std::wstring();
  };
  // Without an override the stable channel wins although the canary is newer; the order of
  // channels decides, not the higher version.
  EXPECT_EQ(found(), L"146.0.3848.0");

  struct Case {
    const char* what;
    const wchar_t* variable;
    const wchar_t* policy;
    bool number;  // the policy as a DWORD
  };
  const Case cases[] = {
      {"search kind variable", L"WEBVIEW2_CHANNEL_SEARCH_KIND", nullptr, false},
      {"channel preference variable", L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", nullptr, false},
      {"search kind policy (DWORD)", nullptr, L"ChannelSearchKind", true},
      {"channel preference policy (text)", nullptr, L"ReleaseChannelPreference", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Not clear() here: that would also delete the two runtime records, and the search would have
    // nothing left to find.
    for (const wchar_t* name : kVariables) SetEnvironmentVariableW(name, nullptr);
    for (const wchar_t* key : kPolicies) {
      RegDeleteKeyW(HKEY_CURRENT_USER,
                    (std::wstring(overrides::kPolicyRoot) + L"\\" + key).c_str());
    }
    if (c.variable) {
      SetEnvironmentVariableW(c.variable, L"1");
    } else if (c.number) {
      ASSERT_TRUE(set_policy_number(HKEY_CURRENT_USER, c.policy, L"quenora.exe", 1));
    } else {
      ASSERT_TRUE(set_policy(HKEY_CURRENT_USER, c.policy, L"quenora.exe", L"1"));
    }
    // Both runtimes are still recorded, so the change from 146 to 148 comes from the search order
    // alone.
    EXPECT_EQ(found(), L"148.0.3900.0");
    // And the options the runtime gets say so too.
    SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", kPlantedRuntime.c_str());
    // The search above ran without a folder override. With one now in place, create reaches the
    // planted runtime and its record shows the search kind it was given, so the preference is
    // passed on and not just used for the lookup.
    create();
    EXPECT_EQ(last_call(client_library(kPlantedRuntime)).channel_search_kind,
              COREWEBVIEW2_CHANNEL_SEARCH_KIND_LEAST_STABLE);
    SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", nullptr);
  }
}

// With WebView2Loader.dll next to the program, the source goes through it and not through the
// runtime's entry point. No runtime is planted or recorded here, so availability rests on the
// version this loader reports.
TEST_F(LoaderOverridesTest, MicrosoftsLoaderBesideTheProgramIsPreferredAndAppliesTheOverrides) {
  ASSERT_TRUE(CopyFileW(kPlantedLoader.c_str(), (folder + L"\\WebView2Loader.dll").c_str(), FALSE));
  // Its own overrides it applies itself: the shell passes its own settings.
  SetEnvironmentVariableW(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", L"--from-variable");
  EXPECT_TRUE(installed_runtime(program)->runtime_available()) << "the loader reports 999.0.0.0";
  EXPECT_EQ(create(), E_ACCESSDENIED);
  EXPECT_FALSE(source->used_runtime_entry());
  // Read from the copy beside the program, because that is the module the source loaded; the
  // original file would give a separate, untouched record.
  const planted::LastCall& call = last_call(folder + L"\\WebView2Loader.dll");
  EXPECT_GE(call.calls, 1);
  // The variable is set, yet its text is absent. Had the shell merged it as it does without a
  // loader, the loader would add it a second time.
  EXPECT_STREQ(call.browser_arguments, L"--shell-own");
  // The profile it gets is the one it would choose itself, where this user
  // may write.
  EXPECT_EQ(std::wstring(call.user_data_folder), program + L".WebView2");
}

// The newer planted runtime is found and counts as available, but its library lacks the expected
// entry point, so the fault shows up at create and not before.
TEST_F(LoaderOverridesTest, TheRuntimesOwnEntryIsCheckedAndItsAbsenceMeansAnUpdate) {
  SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", kNewerRuntime.c_str());
  EXPECT_TRUE(installed_runtime(program)->runtime_available());
  const HRESULT result = create();
  EXPECT_EQ(result, HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
  // Tells which route was taken, not whether it worked: it is true even though the entry was not
  // there. The failure text needs it to choose between an update of the program and a damaged
  // runtime.
  EXPECT_TRUE(source->used_runtime_entry());
  const std::wstring text = startup_failure_text("x", result, source->used_runtime_entry());
  EXPECT_NE(text.find(L"Quenora needs an update"), std::wstring::npos) << utf8_from_wide(text);
  EXPECT_EQ(text.find(L"damaged"), std::wstring::npos) << "the runtime is not damaged";

  // The runtime of the day gets what it takes: a true flag, the kind it was
  // found as, a full profile path and the options object.
  SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", kPlantedRuntime.c_str());
  // Getting the planted refusal shows that the arguments passed its checks first.
  EXPECT_EQ(create(), E_ACCESSDENIED) << "not E_INVALIDARG";
  const planted::LastCall& call = last_call(client_library(kPlantedRuntime));
  EXPECT_TRUE(call.has_folder);
  EXPECT_EQ(std::wstring(call.user_data_folder), program + L".WebView2");
  EXPECT_STREQ(call.browser_arguments, L"--shell-own");
}

// Both states make runtime_available false; runtime_problem tells them apart, and for a runtime
// that is too old it also carries the version found, so the user can be told what is installed.
TEST_F(LoaderOverridesTest, AnOldRuntimeIsToldApartFromAMissingOne) {
  EXPECT_EQ(installed_runtime(program)->runtime_problem().kind, RuntimeProblem::Kind::Missing);
  // Installed, but older than the minimum.
  const std::wstring old = folder + L"\\installed\\131.0.2903.70";
  // Version 131 lies below the minimum of 145.0.3800.47, so the search sees this runtime but does
  // not accept it.
  make_file(client_library(old));
  record_runtime(runtime::kStableClientId, old);
  auto runtime = installed_runtime(program);
  EXPECT_FALSE(runtime->runtime_available());
  EXPECT_EQ(runtime->runtime_problem().kind, RuntimeProblem::Kind::TooOld);
  EXPECT_EQ(runtime->runtime_problem().version, L"131.0.2903.70");

  // What Microsoft's loader finds.
  clear();
  // The loader is looked for beside the program, so this part uses a program path in a folder of
  // its own.
  const std::wstring other = folder + L"\\with-loader";
  make_folders(other);
  ASSERT_TRUE(CopyFileW(kOldLoader.c_str(), (other + L"\\WebView2Loader.dll").c_str(), FALSE));
  runtime = installed_runtime(other + L"\\quenora.exe");
  EXPECT_FALSE(runtime->runtime_available());
  EXPECT_EQ(runtime->runtime_problem().kind, RuntimeProblem::Kind::TooOld);
  EXPECT_EQ(runtime->runtime_problem().version, L"120.0.2210.55");
}

// The default is the program's path plus ".WebView2", the name Microsoft's loader would choose.
// Where that cannot be made, the profile moves below the local folder passed in.
TEST_F(LoaderOverridesTest, TheProfileGoesBesideTheProgramOnlyWhereThisUserCanWrite) {
  const std::wstring local = folder + L"\\local";
  // Writable: the loader's own default.
  EXPECT_EQ(default_profile_folder(program, local), program + L".WebView2");
  EXPECT_EQ(GetFileAttributesW((program + L".WebView2").c_str()), INVALID_FILE_ATTRIBUTES)
      << "the check leaves nothing behind: WebView2 makes the folder when it starts";
  // One that is there already stays.
  make_folders(program + L".WebView2");
  EXPECT_EQ(default_profile_folder(program, local), program + L".WebView2");
  EXPECT_NE(GetFileAttributesW((program + L".WebView2").c_str()), INVALID_FILE_ATTRIBUTES);

  // A program folder this user cannot create anything in (here: a file
  // where the folder would go, and a folder that cannot be made): this
  // user's own folder, named by the application.
  const std::wstring blocked = folder + L"\\blocked\\quenora.exe";
  // make_file also creates the "blocked" folder around it, so the parent is fine and just the name
  // is taken, by a file.
  make_file(blocked + L".WebView2");
  const std::wstring per_user = local + L"\\py.brevalon.escritorio\\WebView2";
  EXPECT_EQ(default_profile_folder(blocked, local), per_user);
  // Here the parent does not exist. The check has to treat that as not writable instead of
  // creating the missing folders on the way.
  EXPECT_EQ(default_profile_folder(folder + L"\\missing\\quenora.exe", local), per_user);
  EXPECT_EQ(GetFileAttributesW((folder + L"\\missing").c_str()), INVALID_FILE_ATTRIBUTES)
      << "nothing is left behind by the check";
}

// Maps a failed start to advice the user can act on. The route matters as well as the code:
// E_NOINTERFACE from the runtime's own entry asks for an update, while the same code through the
// loader suggests damage.
TEST(StartupFailureText, NamesWhatTheCommonFailuresAre) {
  struct Case {
    HRESULT result;
    bool runtime_entry;
    const wchar_t* says;
  };
  const Case cases[] = {
      {kUserDataFolderInUse, false, L"profile folder is in use by another program"},
      {HRESULT_FROM_WIN32(ERROR_BUSY), false, L"still held by a browser that is closing"},
      {HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND), true, L"Quenora needs an update"},
      {E_NOINTERFACE, true, L"Quenora needs an update"},
      // From Microsoft's loader the same code is no sign of a changed entry.
      {E_NOINTERFACE, false, L"may be damaged"},
      {E_ACCESSDENIED, true, L"profile folder cannot be written"},
  };
  for (const Case& c : cases) {
    const std::wstring text = startup_failure_text("step", c.result, c.runtime_entry);
    EXPECT_NE(text.find(c.says), std::wstring::npos) << utf8_from_wide(text);
    // The damage wording is the general answer, so any row with a more precise cause also checks
    // that it is absent; otherwise a user might reinstall a runtime that works.
    if (std::wstring(c.says) != L"may be damaged") {
      EXPECT_EQ(text.find(L"damaged"), std::wstring::npos) << utf8_from_wide(text);
    }
  }
}

}  // namespace
}  // namespace quenora::host::win32::testing
