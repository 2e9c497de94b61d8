// The Windows web view's first step: finding a WebView2 runtime, and the
// dialog that tells the user when there is none.
#include "platform/win32/win32_webview.hpp"

// After windows.h:
#include <commctrl.h>
#include <shellapi.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/win32/webview2_abi.hpp"
#include "platform/win32/webview2_runtime.hpp"
#include "support/utf16.hpp"
#include "win32/win32_test_support.hpp"

namespace quenora::host::win32::testing {
namespace {

// Puts the runtime lookup into known states, through an environment variable or a record in the
// current user's registry, and checks which of them count as a runtime. The registry and folder
// tests share a fixture that clears the variable and skips where a runtime is already found, then
// removes the record and the variable afterwards. The last test runs on the real host: with no
// runtime, creating a web view blocks in a modal dialog on the test's thread while a watcher
// thread reads and closes it.
constexpr wchar_t kFolderVariable[] = L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";

// Spelled out here rather than taken from webview2::runtime, so the tests pass only while the
// lookup reads this same key.
constexpr wchar_t kStableClientState[] =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// Makes the folders of `path` (a file path) and an empty file there.
void make_file(const std::wstring& path) {
  // Starting at index 3 skips a drive prefix such as "C:\". For "C:\a\b\f.dll" the loop makes
  // "C:\a", then "C:\a\b", and stops before the file name.
  for (std::size_t at = path.find(L'\\', 3); at != std::wstring::npos;
       at = path.find(L'\\', at + 1)) {
    // The result is ignored because the outer folders, such as the temp folder, usually exist
    // already and the call then fails harmlessly.
    CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
  }
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  // A fatal assertion needs a function returning void, and it leaves this helper only: the calling
  // test carries on.
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
}

// GetTempPathW ends its path with a backslash, so the name is appended without a separator.
std::wstring temp_folder(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + name;
}

// The result is not checked, so callers may pass a folder that does not exist yet, as the first
// round of the version cases does.
void remove_tree(const std::wstring& folder) {
  std::wstring from = folder + L'\0';  // the list ends with two NULs
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  // Without this flag the shell could stop an unattended run with a confirmation or an error box.
  op.fFlags = FOF_NO_UI;
  SHFileOperationW(&op);
}

// Tests that write the current user's runtime record start from a system
// without any runtime (Wine has none) and leave none behind.
class RuntimeRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared before the check, since a folder named by the variable can itself count as a
    // runtime.
    SetEnvironmentVariableW(kFolderVariable, nullptr);
    if (webview2_runtime_available()) GTEST_SKIP() << "a WebView2 runtime is installed here";
  }
  // Runs after skipped and failed tests too. The results are ignored because a test may have
  // written no record.
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kStableClientState);
    RegDeleteKeyW(HKEY_CURRENT_USER, kStableClientState);
    SetEnvironmentVariableW(kFolderVariable, nullptr);
  }
  void record_folder(const std::wstring& folder) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kStableClientState, 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // REG_SZ data is sized in bytes with its terminator: a folder of 10 characters is written as
    // (10 + 1) * 2 = 22 bytes. Writing again replaces the value, so each case overwrites the
    // folder of the one before.
    RegSetValueExW(key, webview2::runtime::kInstallFolderValue, 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }
};

TEST_F(RuntimeRecord, TheInstalledRuntimeIsFoundThroughItsRecordedFolder) {
  const std::wstring root = temp_folder(L"quenora-installed-runtime");
  struct Case {
    const wchar_t* version;  // the folder's last component
    bool with_library;
    bool found;
  };
  const Case cases[] = {
      {L"146.0.3848.0", true, true},
      {L"145.0.3800.47", true, true},
      {L"131.0.2903.70", true, false},  // older than the shell supports
      {L"146.0.3848.0", false, false},  // recorded, but its library is gone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8_from_wide(c.version));
    // The last case reuses the first one's version, so a library left over from that round would
    // make it look installed.
    remove_tree(root);
    const std::wstring folder = root + L"\\" + c.version;
    if (c.with_library) make_file(folder + L"\\" + webview2::runtime::kClientDllRelativePath);
    record_folder(folder);
    auto found = webview2::locate_runtime();
    // Both entry points are checked, so the detailed lookup and the yes-or-no answer must agree in
    // each case.
    EXPECT_EQ(found.has_value(), c.found);
    EXPECT_EQ(webview2_runtime_available(), c.found);
    if (found) {
      EXPECT_EQ(found->version, c.version);
      EXPECT_EQ(found->kind, webview2::runtime::kInstalledRuntime);
      EXPECT_EQ(found->client_dll, folder + L"\\" + webview2::runtime::kClientDllRelativePath);
    }
  }
  remove_tree(root);
}

TEST_F(RuntimeRecord, AnInstallersVersionRecordAloneIsNotARuntime) {
  // Installers look at this record; the shell needs the runtime's folder.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, webview2::runtime::kClientsKey, 0, nullptr, 0,
                            KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const wchar_t version[] = L"146.0.3848.0";
  // The array's size already includes the terminator: 12 characters and a NUL make 26 bytes.
  RegSetValueExW(key, webview2::runtime::kInstalledVersionValue, 0, REG_SZ,
                 reinterpret_cast<const BYTE*>(version), sizeof(version));
  RegCloseKey(key);
  EXPECT_FALSE(webview2_runtime_available());
  // TearDown removes just the ClientState key, so this test deletes its own. The check above is
  // non-fatal, so the cleanup runs even when it fails.
  RegDeleteTreeW(HKEY_CURRENT_USER, webview2::runtime::kClientsKey);
  RegDeleteKeyW(HKEY_CURRENT_USER, webview2::runtime::kClientsKey);
}

TEST_F(RuntimeRecord, PrivateRuntimeFolderCountsOnlyWithItsClientLibrary) {
  wchar_t temp[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  const std::wstring folder = std::wstring(temp) + L"quenora-runtime-ñ";
  const std::wstring library = folder + L"\\" + webview2::runtime::kClientDllRelativePath;
  const std::wstring library_folder = library.substr(0, library.rfind(L'\\'));
  // CreateDirectoryW makes one level at a time, so parents come first. This relies on the
  // library's relative path being EBWebView, one more folder and the file name.
  CreateDirectoryW(folder.c_str(), nullptr);
  CreateDirectoryW((folder + L"\\EBWebView").c_str(), nullptr);
  CreateDirectoryW(library_folder.c_str(), nullptr);

  SetEnvironmentVariableW(kFolderVariable, folder.c_str());
  // The whole folder structure exists by now and just the library is missing, so the file is what
  // decides.
  EXPECT_FALSE(webview2_runtime_available()) << "an empty folder holds no runtime";
  HANDLE file = CreateFileW(library.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_TRUE(webview2_runtime_available());
  SetEnvironmentVariableW(kFolderVariable, (folder + L"\\").c_str());
  EXPECT_TRUE(webview2_runtime_available()) << "with a trailing backslash";

  // RemoveDirectoryW takes empty folders only, hence the file first and then the folders from the
  // inside out.
  DeleteFileW(library.c_str());
  RemoveDirectoryW(library_folder.c_str());
  RemoveDirectoryW((folder + L"\\EBWebView").c_str());
  RemoveDirectoryW(folder.c_str());
}

// Creation needs a listener even when it fails. The bodies are empty because this test checks the
// returned error and the dialog, not events.
struct NoWebViewEvents : WebViewEvents {
  void message_posted(std::string, std::string) override {}
  void scheme_request(std::string, HttpRequest, HttpResponder) override {}
  bool navigation_starting(const std::string&) override { return true; }
  void document_started(const std::string&) override {}
  void process_failed(const std::string&) override {}
  void closed_by_script() override {}
  void fullscreen_element_changed(bool) override {}
};

TEST_F(Win32HostTest, WithoutARuntimeTheWindowShowsWhyAndGetsNoWebView) {
  SetEnvironmentVariableW(kFolderVariable, nullptr);
  if (webview2_runtime_available()) GTEST_SKIP() << "a WebView2 runtime is installed here";
  WindowOptions options;
  options.title = "Quenora";
  auto window = make_window(options);
  ASSERT_TRUE(window);

  // The dialog is modal on this thread: another one reads it once it is on
  // screen with its texts, and closes it.
  DialogWatcher dialog(window->hwnd());
  NoWebViewEvents webview_events;
  auto made = window->create_webview(WebViewOptions{}, webview_events);
  // Joins the watcher thread before any assertion reads what it wrote. Keeping the result lets the
  // creation error be checked first.
  const bool seen = dialog.finish();

  ASSERT_FALSE(made);
  EXPECT_EQ(made.error(), "the WebView2 Runtime is not installed");
  ASSERT_TRUE(seen) << "no dialog owned by the window";
  EXPECT_EQ(dialog.title(), L"Error");
  // text() joins the texts of the dialog's controls, so the message is searched for as a part
  // rather than compared whole.
  EXPECT_NE(dialog.text().find(L"Could not find the WebView2 Runtime."), std::wstring::npos)
      << utf8_from_wide(dialog.text());
  EXPECT_TRUE(IsWindow(window->hwnd())) << "the window stays; the shell decides its fate";
}

}  // namespace
}  // namespace quenora::host::win32::testing
