// Finding a WebView2 runtime and starting its environment.
//
// With Microsoft's loader (WebView2Loader.dll beside the program; nowhere
// else) the loader does both, and applies its own documented overrides.
// Without it, which is how the shell ships, the shell finds the runtime
// itself, honouring the same overrides the way the loader documents them
// (webview2_overrides.hpp): the private runtime folder an override names,
// else the installed runtime recorded in the registry (searching the release
// channels in the order the overrides ask for), no older than the oldest
// version the shell works with; then it calls the runtime's own entry point,
// which Microsoft does not document: the shell checks that the runtime still
// offers it before relying on it, and says so when it does not.
//
// The profile folder, when nothing names one, is the loader's default beside
// the program ("quenora.exe.WebView2") where this user may write there, else
// a folder of this user's own below %LOCALAPPDATA%, named by the application
// identifier.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/host.hpp"
#include "platform/win32/com_ptr.hpp"
#include "platform/win32/webview2_abi.hpp"
#include "platform/win32/webview2_callbacks.hpp"
#include "platform/win32/webview2_overrides.hpp"

namespace quenora::host::win32::webview2 {

// The application identifier that names the per-user profile folder.
inline constexpr wchar_t kApplicationIdentifier[] = L"py.brevalon.escritorio";

struct RuntimeLocation {
  std::wstring client_dll;  // full path of EmbeddedBrowserWebView.dll
  std::wstring version;
  runtime::RuntimeKind kind = runtime::kInstalledRuntime;
};

// What a search for a runtime found: one the shell can use, or else the
// version of one that is there but older than the supported minimum.
struct RuntimeSearch {
  std::optional<RuntimeLocation> usable;
  std::wstring too_old;
};
RuntimeSearch search_runtime(const LoaderOverrides& overrides);

// The runtime the shell would start, or nullopt when there is none it can
// use (none installed, or only one older than the supported minimum).
std::optional<RuntimeLocation> locate_runtime();

// The profile folder of the program file `program` when nothing names one:
// "<program>.WebView2" where this user can write it, else
// `<local_app_data>\<kApplicationIdentifier>\WebView2`.
std::wstring default_profile_folder(const std::wstring& program,
                                    const std::wstring& local_app_data);

// The profile folder of a web view that names none (the main window's): an
// override's, else the default above for this program.
std::wstring main_profile_folder();

// The environment settings of a web context: browser arguments, language,
// extensions and scroll bars from the web view's options; its profile folder
// when the options name one (empty: the default).
EnvironmentSettings environment_settings(const WebViewOptions& options);

using EnvironmentHandler = ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler;

// Why no web view can be made, when no runtime is available.
struct RuntimeProblem {
  enum class Kind { Missing, TooOld };
  Kind kind = Kind::Missing;
  std::wstring version;  // TooOld: the version that is there
};

// Where environments come from: the installed runtime, or a test's fakes.
class EnvironmentSource {
 public:
  virtual ~EnvironmentSource() = default;
  // Whether a web view can be made at all.
  virtual bool runtime_available() = 0;
  // Why not, when runtime_available() says no.
  virtual RuntimeProblem runtime_problem() { return {}; }
  // Starts making an environment; `done` is called later on this thread,
  // from its message loop. A failure to start is returned at once.
  virtual HRESULT create(const EnvironmentSettings& settings, EnvironmentHandler* done) = 0;
  // Whether the last create() went to the runtime's own, undocumented entry
  // point rather than to Microsoft's loader.
  virtual bool used_runtime_entry() const { return false; }
  // How long making a web view may take before it counts as failed. A first
  // start on a slow machine takes seconds; a minute is far beyond that.
  virtual DWORD creation_timeout_ms() const { return 60000; }
  // How long a profile still held by a browser that is ending may keep
  // environment creation waiting, retried meanwhile.
  virtual DWORD profile_release_timeout_ms() const { return 10000; }
};

// The runtime installed on this system (or named by an override), for the
// program file `program` (its folder holds Microsoft's loader, when it is
// shipped, and is where relative override folders start; its name is what
// the policy values are named after). Without one: this process's own file.
std::unique_ptr<EnvironmentSource> installed_runtime();
std::unique_ptr<EnvironmentSource> installed_runtime(const std::wstring& program);

// Failures of the runtime's own entry point that mean the runtime no longer
// offers it as the shell calls it: the program needs an update.
bool is_entry_unavailable(HRESULT result);

}  // namespace quenora::host::win32::webview2
