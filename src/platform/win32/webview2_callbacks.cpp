/*
 * Moves strings and option values across the COM boundary between the shell and WebView2. String
 * getters go through copy_out(), which hands the caller a buffer of its own, while take_string()
 * covers the other direction, where this side frees. The setters write to the same members the
 * getters read, so a later read sees the value last put.
 */
#include "platform/win32/webview2_callbacks.hpp"

#include <cstring>

namespace quenora::host::win32::webview2 {

std::atomic<long>& live_callbacks() {
  // A function-local static is built on first use, so even a handler made during static
  // initialisation finds the counter ready. Callback's constructor and destructor change it;
  // EnvironmentOptions objects are not counted.
  static std::atomic<long> count{0};
  return count;
}

HRESULT copy_out(const std::wstring& text, LPWSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (text.empty()) return S_OK;
  // One more character for the terminator: "en" takes (2 + 1) * 2 = 6 bytes. c_str() has that
  // terminator, so the copy stays in bounds.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(copy, text.c_str(), bytes);
  *out = copy;
  return S_OK;
}

std::wstring take_string(LPWSTR text) {
  if (!text) return {};
  // The copy must come before the free, and it ends at the first NUL.
  std::wstring copy(text);
  CoTaskMemFree(text);
  return copy;
}

ComPtr<ICoreWebView2EnvironmentOptions> EnvironmentOptions::make(EnvironmentSettings settings) {
  return ComPtr<ICoreWebView2EnvironmentOptions>::adopt(
      new EnvironmentOptions(std::move(settings)));
}

HRESULT EnvironmentOptions::get_AdditionalBrowserArguments(LPWSTR* value) {
  return copy_out(settings_.additional_browser_arguments, value);
}
HRESULT EnvironmentOptions::put_AdditionalBrowserArguments(LPCWSTR value) {
  // Null is stored as empty, since a wstring cannot be assigned a null pointer; copy_out() turns
  // it back into null on reading.
  settings_.additional_browser_arguments = value ? value : L"";
  return S_OK;
}
HRESULT EnvironmentOptions::get_Language(LPWSTR* value) {
  return copy_out(settings_.language, value);
}
HRESULT EnvironmentOptions::put_Language(LPCWSTR value) {
  settings_.language = value ? value : L"";
  return S_OK;
}
HRESULT EnvironmentOptions::get_TargetCompatibleBrowserVersion(LPWSTR* value) {
  return copy_out(settings_.target_compatible_browser_version, value);
}
HRESULT EnvironmentOptions::put_TargetCompatibleBrowserVersion(LPCWSTR value) {
  settings_.target_compatible_browser_version = value ? value : L"";
  return S_OK;
}
HRESULT EnvironmentOptions::get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) {
  if (!allow) return E_POINTER;
  *allow = single_sign_on_;
  return S_OK;
}
HRESULT EnvironmentOptions::put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) {
  // Kept as the raw BOOL, so a 2 reads back as 2.
  single_sign_on_ = allow;
  return S_OK;
}
HRESULT EnvironmentOptions::get_AreBrowserExtensionsEnabled(BOOL* value) {
  if (!value) return E_POINTER;
  *value = settings_.browser_extensions ? TRUE : FALSE;
  return S_OK;
}
HRESULT EnvironmentOptions::put_AreBrowserExtensionsEnabled(BOOL value) {
  // Any nonzero value becomes true and reads back as TRUE.
  settings_.browser_extensions = value != FALSE;
  return S_OK;
}
HRESULT EnvironmentOptions::get_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND* value) {
  if (!value) return E_POINTER;
  *value = settings_.channel_search_kind;
  return S_OK;
}
HRESULT EnvironmentOptions::put_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND value) {
  settings_.channel_search_kind = value;
  return S_OK;
}
HRESULT EnvironmentOptions::get_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS* value) {
  if (!value) return E_POINTER;
  *value = settings_.release_channels;
  return S_OK;
}
HRESULT EnvironmentOptions::put_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS value) {
  settings_.release_channels = value;
  return S_OK;
}
HRESULT EnvironmentOptions::get_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE* value) {
  if (!value) return E_POINTER;
  *value = settings_.scroll_bar_style;
  return S_OK;
}
HRESULT EnvironmentOptions::put_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE value) {
  settings_.scroll_bar_style = value;
  return S_OK;
}

}  // namespace quenora::host::win32::webview2
