// Finding a WebView2 runtime and starting its environment.
//
// With Microsoft's loader (WebView2Loader.dll beside the program; nowhere
// else) the loader does both. Without it, which is how the shell
// ships, the shell finds the runtime itself: the private runtime folder
// named by WEBVIEW2_BROWSER_EXECUTABLE_FOLDER, else the installed runtime
// recorded in the registry (searching the release channels in the order
// WEBVIEW2_RELEASE_CHANNEL_PREFERENCE asks for), no older than the oldest
// version the shell works with; then it calls the runtime's own entry point
// with the profile folder WEBVIEW2_USER_DATA_FOLDER names, if any.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/host.hpp"
#include "host/platform/win32/com_ptr.hpp"
#include "host/platform/win32/webview2_abi.hpp"
#include "host/platform/win32/webview2_callbacks.hpp"

namespace quenora::host::win32::webview2 {

struct RuntimeLocation {
  std::wstring client_dll;  // full path of EmbeddedBrowserWebView.dll
  std::wstring version;
  runtime::RuntimeKind kind = runtime::kInstalledRuntime;
};

// The runtime the shell would start, or nullopt when there is none it can
// use (none installed, or only one older than the supported minimum).
std::optional<RuntimeLocation> locate_runtime();

// The environment settings of a web context: browser arguments, language,
// extensions, scroll bars and channel search from the web view's options
// and the process environment.
EnvironmentSettings environment_settings(const WebViewOptions& options);

using EnvironmentHandler = ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler;

// Where environments come from: the installed runtime, or a test's fakes.
class EnvironmentSource {
 public:
  virtual ~EnvironmentSource() = default;
  // Whether a web view can be made at all.
  virtual bool runtime_available() = 0;
  // Starts making an environment; `done` is called later on this thread,
  // from its message loop. A failure to start is returned at once.
  virtual HRESULT create(const EnvironmentSettings& settings, EnvironmentHandler* done) = 0;
  // How long making a web view may take before it counts as failed. A first
  // start on a slow machine takes seconds; a minute is far beyond that.
  virtual DWORD creation_timeout_ms() const { return 60000; }
};

// The runtime installed on this system (or named by the environment).
std::unique_ptr<EnvironmentSource> installed_runtime();

}  // namespace quenora::host::win32::webview2
