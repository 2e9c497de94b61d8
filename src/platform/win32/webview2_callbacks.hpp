// The COM objects the shell hands to WebView2: completion and event handlers
// that call a C++ function, and the environment options the runtime reads
// while it starts.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/win32/com_object.hpp"
#include "platform/win32/com_ptr.hpp"
#include "platform/win32/webview2_abi.hpp"

namespace quenora::host::win32::webview2 {

// Live handler objects of every kind, for tests that check that the shell
// lets go of what it gave the runtime.
std::atomic<long>& live_callbacks();

// A handler object of interface `Interface` (one Invoke) that runs a
// function with Invoke's parameters. The runtime keeps its own reference for
// as long as it may call it; the object goes when the last reference does.
template <class Interface, class Method = decltype(&Interface::Invoke)>
class Callback;

template <class Interface, class... Args>
class Callback<Interface, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> final
    : public ComObject<Interface> {
 public:
  using Function = std::function<HRESULT(Args...)>;

  static ComPtr<Interface> make(Function fn) {
    return ComPtr<Interface>::adopt(new Callback(std::move(fn)));
  }

  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    // What the handler does may make the runtime let go of it (closing the
    // web view): the object stays until the call is over.
    ComPtr<Interface> keep(this);
    return fn_ ? fn_(args...) : S_OK;
  }

 private:
  explicit Callback(Function fn) : fn_(std::move(fn)) { ++live_callbacks(); }
  ~Callback() override { --live_callbacks(); }

  Function fn_;
};

// Makes a handler of interface `Interface` that runs `fn`.
template <class Interface, class F>
ComPtr<Interface> callback(F&& fn) {
  return Callback<Interface>::make(std::forward<F>(fn));
}

// What the environment options hand the runtime. Strings left empty are
// returned as "not set".
struct EnvironmentSettings {
  std::wstring additional_browser_arguments;
  std::wstring language;
  std::wstring target_compatible_browser_version = kTargetCompatibleBrowserVersion;
  bool browser_extensions = false;
  COREWEBVIEW2_SCROLLBAR_STYLE scroll_bar_style = COREWEBVIEW2_SCROLLBAR_STYLE_DEFAULT;
  COREWEBVIEW2_CHANNEL_SEARCH_KIND channel_search_kind =
      COREWEBVIEW2_CHANNEL_SEARCH_KIND_MOST_STABLE;
  COREWEBVIEW2_RELEASE_CHANNELS release_channels =
      COREWEBVIEW2_RELEASE_CHANNELS_STABLE | COREWEBVIEW2_RELEASE_CHANNELS_BETA |
      COREWEBVIEW2_RELEASE_CHANNELS_DEV | COREWEBVIEW2_RELEASE_CHANNELS_CANARY;
  // The profile folder; empty lets WebView2 choose.
  std::wstring user_data_folder;
};

// The environment options object: one object answering the option
// interfaces the shell fills in. The runtime reads it, and may set values on
// it, while the environment is made.
class EnvironmentOptions final
    : public ComObject<ICoreWebView2EnvironmentOptions, ICoreWebView2EnvironmentOptions6,
                       ICoreWebView2EnvironmentOptions7, ICoreWebView2EnvironmentOptions8> {
 public:
  static ComPtr<ICoreWebView2EnvironmentOptions> make(EnvironmentSettings settings);

  // ICoreWebView2EnvironmentOptions
  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override;
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override;
  // ICoreWebView2EnvironmentOptions6
  HRESULT STDMETHODCALLTYPE get_AreBrowserExtensionsEnabled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_AreBrowserExtensionsEnabled(BOOL value) override;
  // ICoreWebView2EnvironmentOptions7
  HRESULT STDMETHODCALLTYPE get_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND* value) override;
  HRESULT STDMETHODCALLTYPE put_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND value) override;
  HRESULT STDMETHODCALLTYPE get_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS* value) override;
  HRESULT STDMETHODCALLTYPE put_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS value) override;
  // ICoreWebView2EnvironmentOptions8
  HRESULT STDMETHODCALLTYPE get_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE* value) override;
  HRESULT STDMETHODCALLTYPE put_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE value) override;

 private:
  explicit EnvironmentOptions(EnvironmentSettings settings) : settings_(std::move(settings)) {}
  ~EnvironmentOptions() override = default;

  EnvironmentSettings settings_;
  BOOL single_sign_on_ = FALSE;
};

// A CoTaskMemAlloc'd copy of `text` for an out parameter: null for an empty
// text, as WebView2 reads an option that was never set.
HRESULT copy_out(const std::wstring& text, LPWSTR* out);
// A string the runtime allocated, taken over and freed.
std::wstring take_string(LPWSTR text);

}  // namespace quenora::host::win32::webview2
