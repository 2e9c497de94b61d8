// A stand-in for WebView2's libraries, for the tests: as Microsoft's loader
// (WebView2Loader.dll) it reports a runtime of version 999.0.0.0 that cannot
// make environments; as a runtime's client library (EmbeddedBrowserWebView.dll)
// it refuses every environment with E_ACCESSDENIED, as a runtime does whose
// profile folder cannot be written.
#include <objbase.h>
#include <windows.h>

__declspec(dllexport) HRESULT STDAPICALLTYPE
    GetAvailableCoreWebView2BrowserVersionString(PCWSTR folder, LPWSTR* version) {
  static const wchar_t kVersion[] = L"999.0.0.0";
  (void)folder;
  *version = (LPWSTR)CoTaskMemAlloc(sizeof(kVersion));
  if (*version == NULL) return E_OUTOFMEMORY;
  CopyMemory(*version, kVersion, sizeof(kVersion));
  return S_OK;
}

__declspec(dllexport) HRESULT STDAPICALLTYPE
    CreateCoreWebView2EnvironmentWithOptions(PCWSTR folder, PCWSTR user_data_folder,
                                             IUnknown* options, IUnknown* handler) {
  (void)folder;
  (void)user_data_folder;
  (void)options;
  (void)handler;
  return E_ACCESSDENIED;
}

__declspec(dllexport) HRESULT STDAPICALLTYPE
    CreateWebViewEnvironmentWithOptionsInternal(BOOL flag, int runtime_kind,
                                                PCWSTR user_data_folder, IUnknown* options,
                                                IUnknown* handler) {
  (void)flag;
  (void)runtime_kind;
  (void)user_data_folder;
  (void)options;
  (void)handler;
  return E_ACCESSDENIED;
}
