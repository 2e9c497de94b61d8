// A stand-in for WebView2's libraries, for the tests. As Microsoft's loader
// (WebView2Loader.dll) it reports a runtime of version
// QUENORA_PLANTED_VERSION (999.0.0.0 unless the build says otherwise); as a
// runtime's client library (EmbeddedBrowserWebView.dll) it exports the
// runtime's own entry point, unless built with QUENORA_PLANTED_NO_ENTRY (a
// runtime that no longer offers it). Both check their arguments as the
// runtime does: the handler answers its own interface, the options object
// answers the options interface, the runtime's entry gets a true flag, a
// runtime kind it knows and a profile folder. Given good ones, they read the
// options, record the call (planted_last_call) and refuse the environment
// with E_ACCESSDENIED, as a runtime does whose profile folder cannot be
// written.
#include "win32/planted_webview2.hpp"

#include <objbase.h>
#include <windows.h>

#include <cwchar>

#include "platform/win32/webview2_abi.hpp"

#ifndef QUENORA_PLANTED_VERSION
#define QUENORA_PLANTED_VERSION L"999.0.0.0"
#endif

using namespace quenora::host::win32::webview2;

namespace {

quenora::planted::LastCall last;

void copy_text(wchar_t* to, std::size_t size, const wchar_t* from) {
  to[0] = 0;
  if (from) wcsncpy(to, from, size - 1);
  to[size - 1] = 0;
}

// The checks and the record both entry points share.
HRESULT take(PCWSTR user_data_folder, IUnknown* options, IUnknown* handler) {
  ++last.calls;
  last.has_folder = user_data_folder != nullptr;
  copy_text(last.user_data_folder, 1024, user_data_folder);
  last.browser_arguments[0] = 0;
  last.channel_search_kind = -1;
  if (!handler) return last.result = E_POINTER;
  IUnknown* own = nullptr;
  if (FAILED(handler->QueryInterface(IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                     reinterpret_cast<void**>(&own)))) {
    return last.result = E_NOINTERFACE;
  }
  own->Release();
  if (options) {
    ICoreWebView2EnvironmentOptions* read = nullptr;
    if (FAILED(options->QueryInterface(IID_ICoreWebView2EnvironmentOptions,
                                       reinterpret_cast<void**>(&read)))) {
      return last.result = E_NOINTERFACE;
    }
    LPWSTR arguments = nullptr;
    if (SUCCEEDED(read->get_AdditionalBrowserArguments(&arguments)) && arguments) {
      copy_text(last.browser_arguments, 2048, arguments);
      CoTaskMemFree(arguments);
    }
    read->Release();
    ICoreWebView2EnvironmentOptions7* channels = nullptr;
    if (SUCCEEDED(options->QueryInterface(IID_ICoreWebView2EnvironmentOptions7,
                                          reinterpret_cast<void**>(&channels)))) {
      COREWEBVIEW2_CHANNEL_SEARCH_KIND kind{};
      if (SUCCEEDED(channels->get_ChannelSearchKind(&kind))) {
        last.channel_search_kind = static_cast<int>(kind);
      }
      channels->Release();
    }
  }
  return last.result = E_ACCESSDENIED;
}

}  // namespace

extern "C" {

__declspec(dllexport) const quenora::planted::LastCall* __cdecl planted_last_call() {
  return &last;
}

__declspec(dllexport) HRESULT STDAPICALLTYPE
    GetAvailableCoreWebView2BrowserVersionString(PCWSTR folder, LPWSTR* version) {
  static const wchar_t kVersion[] = QUENORA_PLANTED_VERSION;
  (void)folder;
  if (!version) return E_POINTER;
  *version = static_cast<LPWSTR>(CoTaskMemAlloc(sizeof(kVersion)));
  if (*version == nullptr) return E_OUTOFMEMORY;
  CopyMemory(*version, kVersion, sizeof(kVersion));
  return S_OK;
}

__declspec(dllexport) HRESULT STDAPICALLTYPE
    CreateCoreWebView2EnvironmentWithOptions(PCWSTR folder, PCWSTR user_data_folder,
                                             IUnknown* options, IUnknown* handler) {
  (void)folder;
  last.flag = FALSE;
  last.runtime_kind = -1;
  // The loader's own default profile applies to a null folder.
  return take(user_data_folder, options, handler);
}

#ifndef QUENORA_PLANTED_NO_ENTRY
__declspec(dllexport) HRESULT STDAPICALLTYPE
    CreateWebViewEnvironmentWithOptionsInternal(BOOL flag, int runtime_kind,
                                                PCWSTR user_data_folder, IUnknown* options,
                                                IUnknown* handler) {
  last.flag = flag;
  last.runtime_kind = runtime_kind;
  if (flag != TRUE || (runtime_kind != 0 && runtime_kind != 1) || !user_data_folder ||
      !*user_data_folder || !options) {
    ++last.calls;
    return last.result = E_INVALIDARG;
  }
  return take(user_data_folder, options, handler);
}
#endif

}  // extern "C"
