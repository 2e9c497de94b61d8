// Quenora's own declarations of the Microsoft Edge WebView2 COM interfaces
// that the Windows host drives: the environment, the controller that places
// the web view in the host window, the core web view with its settings, the
// profile, web-resource interception for the "ipc" and "kavra" schemes, the
// event arguments our handlers read and the handler interfaces we implement.
//
// A COM call goes through a fixed vtable slot, so a declaration that is one
// slot off calls the wrong method at run time. Every interface below is
// therefore declared with all of its slots, in order, up to its full vtable
// length. Slots the shell never calls are kept as private placeholders with
// the method's name and no parameters: they hold the position and cannot be
// called by mistake. To use one, give it its real parameter list and move it
// from R(...) to M(...).
//
// Each interface is written as one list, QUENORA_WV2_SLOTS_<Name>(M, R), with
// M(name, (parameters)) for a callable method and R(name) for a placeholder.
// The same list produces the C++ declaration (single inheritance, pure
// virtual methods in list order, no data members, no destructor: the layout
// COM and mingw-w64's own headers rely on) and the slot numbers in
// <Name>::slot, so that tests/win32/webview2_abi_check.cpp can assert the
// slot of every method we call and the vtable length of every interface.
//
// Rules that hold for every method: the calling convention is __stdcall
// (STDMETHODCALLTYPE); a string returned through LPWSTR* was allocated with
// CoTaskMemAlloc and is ours to CoTaskMemFree; an interface returned through
// X** is AddRef'd and ours to Release; a string handed to one of our
// handlers belongs to the runtime and must be copied, never freed. All
// WebView2 objects belong to the thread that created the environment (a
// single-threaded apartment), which must keep pumping messages while it
// waits for a completion. An interface newer than the base one is reached
// with QueryInterface; E_NOINTERFACE means the installed runtime is too old.
#pragma once

#include <eventtoken.h>
#include <objbase.h>
#include <unknwn.h>
#include <windows.h>

#include <cstdint>
#include <type_traits>

#include "support/text.hpp"

namespace quenora::host::win32::webview2 {

// The runtime version these declarations are written for. The environment
// options hand it to the runtime as the oldest compatible browser version.
inline constexpr wchar_t kTargetCompatibleBrowserVersion[] = L"145.0.3800.47";

namespace detail {

// Not constexpr: reaching it during constant evaluation stops the build.
inline unsigned iid_text_is_malformed() { return 0; }

consteval unsigned hex_digit(char c) {
  const int value = hex_digit_value(c);
  return value >= 0 ? static_cast<unsigned>(value) : iid_text_is_malformed();
}

consteval std::uint32_t hex_field(const char* text, int digits) {
  std::uint32_t value = 0;
  for (int i = 0; i < digits; ++i) value = value << 4 | hex_digit(text[i]);
  return value;
}

// Reads an interface id in its registry text form,
// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX": Data1 is the first group, Data2 and
// Data3 the next two, Data4 the last 16 digits as 8 bytes in order. Evaluated
// at compile time only, so a malformed id fails the build.
consteval GUID guid_from_text(const char (&text)[37]) {
  if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
    iid_text_is_malformed();
  }
  GUID guid{};
  guid.Data1 = hex_field(text, 8);
  guid.Data2 = static_cast<unsigned short>(hex_field(text + 9, 4));
  guid.Data3 = static_cast<unsigned short>(hex_field(text + 14, 4));
  guid.Data4[0] = static_cast<unsigned char>(hex_field(text + 19, 2));
  guid.Data4[1] = static_cast<unsigned char>(hex_field(text + 21, 2));
  for (int i = 0; i < 6; ++i) {
    guid.Data4[2 + i] = static_cast<unsigned char>(hex_field(text + 24 + 2 * i, 2));
  }
  return guid;
}

// Number of vtable slots of an interface, IUnknown's three included.
template <class Interface>
inline constexpr int vtable_length = Interface::slot::vtable_length;
template <>
inline constexpr int vtable_length<IUnknown> = 3;

}  // namespace detail

// ---------------------------------------------------------------------------
// Enumerations and structures. Every WebView2 enumeration is 32 bits wide.

enum COREWEBVIEW2_WEB_RESOURCE_CONTEXT : std::int32_t {
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL = 0,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT = 1,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET = 2,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE = 3,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_MEDIA = 4,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FONT = 5,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT = 6,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_XML_HTTP_REQUEST = 7,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH = 8,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_TEXT_TRACK = 9,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_EVENT_SOURCE = 10,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_WEBSOCKET = 11,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_MANIFEST = 12,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SIGNED_EXCHANGE = 13,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_PING = 14,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_CSP_VIOLATION_REPORT = 15,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_OTHER = 16,
};

// Flags.
enum COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS : std::uint32_t {
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_NONE = 0x0,
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT = 0x1,
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SHARED_WORKER = 0x2,
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SERVICE_WORKER = 0x4,
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL = 0xFFFFFFFF,
};

enum COREWEBVIEW2_MOVE_FOCUS_REASON : std::int32_t {
  COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC = 0,
  COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT = 1,
  COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS = 2,
};

// Flags.
enum COREWEBVIEW2_BROWSING_DATA_KINDS : std::uint32_t {
  COREWEBVIEW2_BROWSING_DATA_KINDS_FILE_SYSTEMS = 0x1,
  COREWEBVIEW2_BROWSING_DATA_KINDS_INDEXED_DB = 0x2,
  COREWEBVIEW2_BROWSING_DATA_KINDS_LOCAL_STORAGE = 0x4,
  COREWEBVIEW2_BROWSING_DATA_KINDS_WEB_SQL = 0x8,
  COREWEBVIEW2_BROWSING_DATA_KINDS_CACHE_STORAGE = 0x10,
  COREWEBVIEW2_BROWSING_DATA_KINDS_ALL_DOM_STORAGE = 0x20,
  COREWEBVIEW2_BROWSING_DATA_KINDS_COOKIES = 0x40,
  COREWEBVIEW2_BROWSING_DATA_KINDS_ALL_SITE = 0x80,
  COREWEBVIEW2_BROWSING_DATA_KINDS_DISK_CACHE = 0x100,
  COREWEBVIEW2_BROWSING_DATA_KINDS_DOWNLOAD_HISTORY = 0x200,
  COREWEBVIEW2_BROWSING_DATA_KINDS_GENERAL_AUTOFILL = 0x400,
  COREWEBVIEW2_BROWSING_DATA_KINDS_PASSWORD_AUTOSAVE = 0x800,
  COREWEBVIEW2_BROWSING_DATA_KINDS_BROWSING_HISTORY = 0x1000,
  COREWEBVIEW2_BROWSING_DATA_KINDS_SETTINGS = 0x2000,
  COREWEBVIEW2_BROWSING_DATA_KINDS_ALL_PROFILE = 0x4000,
  COREWEBVIEW2_BROWSING_DATA_KINDS_SERVICE_WORKERS = 0x8000,
};

enum COREWEBVIEW2_SCROLLBAR_STYLE : std::int32_t {
  COREWEBVIEW2_SCROLLBAR_STYLE_DEFAULT = 0,
  COREWEBVIEW2_SCROLLBAR_STYLE_FLUENT_OVERLAY = 1,
};

enum COREWEBVIEW2_CHANNEL_SEARCH_KIND : std::int32_t {
  COREWEBVIEW2_CHANNEL_SEARCH_KIND_MOST_STABLE = 0,
  COREWEBVIEW2_CHANNEL_SEARCH_KIND_LEAST_STABLE = 1,
};

// Flags.
enum COREWEBVIEW2_RELEASE_CHANNELS : std::uint32_t {
  COREWEBVIEW2_RELEASE_CHANNELS_NONE = 0x0,
  COREWEBVIEW2_RELEASE_CHANNELS_STABLE = 0x1,
  COREWEBVIEW2_RELEASE_CHANNELS_BETA = 0x2,
  COREWEBVIEW2_RELEASE_CHANNELS_DEV = 0x4,
  COREWEBVIEW2_RELEASE_CHANNELS_CANARY = 0x8,
};

enum COREWEBVIEW2_PROCESS_FAILED_KIND : std::int32_t {
  COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED = 0,
  COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED = 1,
  COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE = 2,
  COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED = 3,
  COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED = 4,
  COREWEBVIEW2_PROCESS_FAILED_KIND_SANDBOX_HELPER_PROCESS_EXITED = 5,
  COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED = 6,
  COREWEBVIEW2_PROCESS_FAILED_KIND_PPAPI_PLUGIN_PROCESS_EXITED = 7,
  COREWEBVIEW2_PROCESS_FAILED_KIND_PPAPI_BROKER_PROCESS_EXITED = 8,
  COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED = 9,
};

// Why an environment's browser process ended (BrowserProcessExited).
enum COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND : std::int32_t {
  COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_NORMAL = 0,
  COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_FAILED = 1,
};

enum COREWEBVIEW2_WEB_ERROR_STATUS : std::int32_t {
  COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN = 0,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_COMMON_NAME_IS_INCORRECT = 1,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED = 2,
  COREWEBVIEW2_WEB_ERROR_STATUS_CLIENT_CERTIFICATE_CONTAINS_ERRORS = 3,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_REVOKED = 4,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID = 5,
  COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE = 6,
  COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT = 7,
  COREWEBVIEW2_WEB_ERROR_STATUS_ERROR_HTTP_INVALID_SERVER_RESPONSE = 8,
  COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED = 9,
  COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET = 10,
  COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED = 11,
  COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT = 12,
  COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED = 13,
  COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED = 14,
  COREWEBVIEW2_WEB_ERROR_STATUS_REDIRECT_FAILED = 15,
  COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR = 16,
  COREWEBVIEW2_WEB_ERROR_STATUS_VALID_AUTHENTICATION_CREDENTIALS_REQUIRED = 17,
  COREWEBVIEW2_WEB_ERROR_STATUS_VALID_PROXY_AUTHENTICATION_REQUIRED = 18,
};

// What the engine does about a server certificate it could not verify
// (ServerCertificateErrorDetected). ALWAYS_ALLOW goes on with the request and
// keeps that decision for the request's host and that certificate for the
// rest of the session; CANCEL ends the request; DEFAULT, the value the event
// starts with, shows the engine's error page for a navigation and cancels
// any other request.
enum COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION : std::int32_t {
  COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION_ALWAYS_ALLOW = 0,
  COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION_CANCEL = 1,
  COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION_DEFAULT = 2,
};

enum COREWEBVIEW2_BOUNDS_MODE : std::int32_t {
  COREWEBVIEW2_BOUNDS_MODE_USE_RAW_PIXELS = 0,
  COREWEBVIEW2_BOUNDS_MODE_USE_RASTERIZATION_SCALE = 1,
};

enum COREWEBVIEW2_PREFERRED_COLOR_SCHEME : std::int32_t {
  COREWEBVIEW2_PREFERRED_COLOR_SCHEME_AUTO = 0,
  COREWEBVIEW2_PREFERRED_COLOR_SCHEME_LIGHT = 1,
  COREWEBVIEW2_PREFERRED_COLOR_SCHEME_DARK = 2,
};

// What kind of key message an accelerator-key event stands for.
enum COREWEBVIEW2_KEY_EVENT_KIND : std::int32_t {
  COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN = 0,         // WM_KEYDOWN
  COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP = 1,           // WM_KEYUP
  COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN = 2,  // WM_SYSKEYDOWN
  COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP = 3,    // WM_SYSKEYUP
};

template <class E>
struct is_flag_enum : std::false_type {};
template <>
struct is_flag_enum<COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS> : std::true_type {};
template <>
struct is_flag_enum<COREWEBVIEW2_BROWSING_DATA_KINDS> : std::true_type {};
template <>
struct is_flag_enum<COREWEBVIEW2_RELEASE_CHANNELS> : std::true_type {};

template <class E>
requires is_flag_enum<E>::value constexpr E operator|(E a, E b) {
  return static_cast<E>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

template <class E>
requires is_flag_enum<E>::value constexpr E operator&(E a, E b) {
  return static_cast<E>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}

// A colour passed by value in 4 bytes, alpha first. A = 0 is fully
// transparent, A = 255 opaque.
struct COREWEBVIEW2_COLOR {
  BYTE A;
  BYTE R;
  BYTE G;
  BYTE B;
};

// EventRegistrationToken comes from the Windows header <eventtoken.h>: one
// INT64 `value`, written by add_X and handed back by value to remove_X.

// ---------------------------------------------------------------------------
// Interfaces. Every name first, since the method lists refer to each other.

struct ICoreWebView2;
struct ICoreWebView2_2;
struct ICoreWebView2_3;
struct ICoreWebView2_4;
struct ICoreWebView2_5;
struct ICoreWebView2_6;
struct ICoreWebView2_7;
struct ICoreWebView2_8;
struct ICoreWebView2_9;
struct ICoreWebView2_10;
struct ICoreWebView2_11;
struct ICoreWebView2_12;
struct ICoreWebView2_13;
struct ICoreWebView2_14;
struct ICoreWebView2_15;
struct ICoreWebView2_16;
struct ICoreWebView2_17;
struct ICoreWebView2_18;
struct ICoreWebView2_19;
struct ICoreWebView2_20;
struct ICoreWebView2_21;
struct ICoreWebView2_22;
struct ICoreWebView2Environment;
struct ICoreWebView2Environment2;
struct ICoreWebView2Environment3;
struct ICoreWebView2Environment4;
struct ICoreWebView2Environment5;
struct ICoreWebView2Environment6;
struct ICoreWebView2Environment7;
struct ICoreWebView2Environment8;
struct ICoreWebView2Environment9;
struct ICoreWebView2Environment10;
struct ICoreWebView2EnvironmentOptions;
struct ICoreWebView2EnvironmentOptions6;
struct ICoreWebView2EnvironmentOptions7;
struct ICoreWebView2EnvironmentOptions8;
struct ICoreWebView2Controller;
struct ICoreWebView2Controller2;
struct ICoreWebView2Controller3;
struct ICoreWebView2Controller4;
struct ICoreWebView2ControllerOptions;
struct ICoreWebView2ControllerOptions2;
struct ICoreWebView2ControllerOptions3;
struct ICoreWebView2Settings;
struct ICoreWebView2Settings2;
struct ICoreWebView2Settings3;
struct ICoreWebView2Settings4;
struct ICoreWebView2Settings5;
struct ICoreWebView2Settings6;
struct ICoreWebView2Settings7;
struct ICoreWebView2Settings8;
struct ICoreWebView2Settings9;
struct ICoreWebView2Profile;
struct ICoreWebView2Profile2;
struct ICoreWebView2WebResourceRequestedEventArgs;
struct ICoreWebView2WebResourceRequestedEventArgs2;
struct ICoreWebView2WebResourceRequest;
struct ICoreWebView2WebResourceResponse;
struct ICoreWebView2HttpRequestHeaders;
struct ICoreWebView2HttpResponseHeaders;
struct ICoreWebView2HttpHeadersCollectionIterator;
struct ICoreWebView2Deferral;
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2WebMessageReceivedEventArgs2;
struct ICoreWebView2ObjectCollectionView;
struct ICoreWebView2File;
struct ICoreWebView2NavigationStartingEventArgs;
struct ICoreWebView2NavigationCompletedEventArgs;
struct ICoreWebView2ContentLoadingEventArgs;
struct ICoreWebView2NewWindowRequestedEventArgs;
struct ICoreWebView2ProcessFailedEventArgs;
struct ICoreWebView2ServerCertificateErrorDetectedEventArgs;
struct ICoreWebView2Certificate;
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler;
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler;
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler;
struct ICoreWebView2ExecuteScriptCompletedHandler;
struct ICoreWebView2WebMessageReceivedEventHandler;
struct ICoreWebView2WebResourceRequestedEventHandler;
struct ICoreWebView2NavigationStartingEventHandler;
struct ICoreWebView2NavigationCompletedEventHandler;
struct ICoreWebView2ContentLoadingEventHandler;
struct ICoreWebView2NewWindowRequestedEventHandler;
struct ICoreWebView2WindowCloseRequestedEventHandler;
struct ICoreWebView2ContainsFullScreenElementChangedEventHandler;
struct ICoreWebView2DocumentTitleChangedEventHandler;
struct ICoreWebView2ProcessFailedEventHandler;
struct ICoreWebView2ServerCertificateErrorDetectedEventHandler;
struct ICoreWebView2BrowserProcessExitedEventArgs;
struct ICoreWebView2BrowserProcessExitedEventHandler;
struct ICoreWebView2ClearBrowsingDataCompletedHandler;
struct ICoreWebView2AcceleratorKeyPressedEventArgs;
struct ICoreWebView2AcceleratorKeyPressedEventHandler;
struct ICoreWebView2CallDevToolsProtocolMethodCompletedHandler;

// The list expanders. QUENORA_WV2_INTERFACE(Name, Base, "IID") declares
// IID_<Name> and the struct <Name> from the list QUENORA_WV2_SLOTS_<Name>;
// the struct names its id (`iid`) and the interface it extends (`base`).

#define QUENORA_WV2_SLOT_ENUMERATOR(name, ...) name,
#define QUENORA_WV2_DECLARE_METHOD(name, parameters) \
  virtual HRESULT STDMETHODCALLTYPE name parameters = 0;
#define QUENORA_WV2_DECLARE_PLACEHOLDER(name)   \
 private:                                       \
  virtual HRESULT STDMETHODCALLTYPE name() = 0; \
                                                \
 public:

#define QUENORA_WV2_INTERFACE(Name, Base, iid_text)                                        \
  inline constexpr GUID IID_##Name = detail::guid_from_text(iid_text);                     \
  struct Name : Base {                                                                     \
    static constexpr const GUID& iid = IID_##Name;                                         \
    using base = Base;                                                                     \
    struct slot {                                                                          \
      enum : int {                                                                         \
        before_first_ = detail::vtable_length<Base> - 1,                                   \
        QUENORA_WV2_SLOTS_##Name(QUENORA_WV2_SLOT_ENUMERATOR, QUENORA_WV2_SLOT_ENUMERATOR) \
            vtable_length                                                                  \
      };                                                                                   \
    };                                                                                     \
    QUENORA_WV2_SLOTS_##Name(QUENORA_WV2_DECLARE_METHOD, QUENORA_WV2_DECLARE_PLACEHOLDER)  \
  }

// ---------------------------------------------------------------------------
// Environment. Handed to the environment-completed handler; each _N derives
// from _N-1. _10 creates controllers with options (in-private browsing).

#define QUENORA_WV2_SLOTS_ICoreWebView2Environment(M, R)                                       \
  M(CreateCoreWebView2Controller,                                                              \
    (HWND parent_window, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler * handler)) \
  M(CreateWebResourceResponse, (IStream * content, int status_code, LPCWSTR reason_phrase,     \
                                LPCWSTR headers, ICoreWebView2WebResourceResponse** response)) \
  M(get_BrowserVersionString, (LPWSTR * version_info))                                         \
  R(add_NewBrowserVersionAvailable)                                                            \
  R(remove_NewBrowserVersionAvailable)
QUENORA_WV2_INTERFACE(ICoreWebView2Environment, IUnknown, "B96D755E-0319-4E92-A296-23436F46A1FC");

#define QUENORA_WV2_SLOTS_ICoreWebView2Environment2(M, R) R(CreateWebResourceRequest)
QUENORA_WV2_INTERFACE(ICoreWebView2Environment2, ICoreWebView2Environment,
                      "41F3632B-5EF4-404F-AD82-2D606C5A9A21");

#define QUENORA_WV2_SLOTS_ICoreWebView2Environment3(M, R) \
  R(CreateCoreWebView2CompositionController)              \
  R(CreateCoreWebView2PointerInfo)
QUENORA_WV2_INTERFACE(ICoreWebView2Environment3, ICoreWebView2Environment2,
                      "80A22AE3-BE7C-4CE2-AFE1-5A50056CDEEB");

#define QUENORA_WV2_SLOTS_ICoreWebView2Environment4(M, R) R(GetAutomationProviderForWindow)
QUENORA_WV2_INTERFACE(ICoreWebView2Environment4, ICoreWebView2Environment3,
                      "20944379-6DCF-41D6-A0A0-ABC0FC50DE0D");

// BrowserProcessExited: the environment's browser process and all of its
// children have ended and let go of everything, the profile folder included.
#define QUENORA_WV2_SLOTS_ICoreWebView2Environment5(M, R)                                      \
  M(add_BrowserProcessExited,                                                                  \
    (ICoreWebView2BrowserProcessExitedEventHandler * handler, EventRegistrationToken * token)) \
  M(remove_BrowserProcessExited, (EventRegistrationToken token))
QUENORA_WV2_INTERFACE(ICoreWebView2Environment5, ICoreWebView2Environment4,
                      "319E423D-E0D7-4B8D-9254-AE9475DE9B17");

#define QUENORA_WV2_SLOTS_ICoreWebView2Environment6(M, R) R(CreatePrintSettings)
QUENORA_WV2_INTERFACE(ICoreWebView2Environment6, ICoreWebView2Environment5,
                      "E59EE362-ACBD-4857-9A8E-D3644D9459A9");

#define QUENORA_WV2_SLOTS_ICoreWebView2Environment7(M, R) R(get_UserDataFolder)
QUENORA_WV2_INTERFACE(ICoreWebView2Environment7, ICoreWebView2Environment6,
                      "43C22296-3BBD-43A4-9C00-5C0DF6DD29A2");

#define QUENORA_WV2_SLOTS_ICoreWebView2Environment8(M, R) \
  R(add_ProcessInfosChanged)                              \
  R(remove_ProcessInfosChanged)                           \
  R(GetProcessInfos)
QUENORA_WV2_INTERFACE(ICoreWebView2Environment8, ICoreWebView2Environment7,
                      "D6EB91DD-C3D2-45E5-BD29-6DC2BC4DE9CF");

#define QUENORA_WV2_SLOTS_ICoreWebView2Environment9(M, R) R(CreateContextMenuItem)
QUENORA_WV2_INTERFACE(ICoreWebView2Environment9, ICoreWebView2Environment8,
                      "F06F41BF-4B5A-49D8-B9F6-FA16CD29F274");

#define QUENORA_WV2_SLOTS_ICoreWebView2Environment10(M, R)                          \
  M(CreateCoreWebView2ControllerOptions, (ICoreWebView2ControllerOptions * *value)) \
  M(CreateCoreWebView2ControllerWithOptions,                                        \
    (HWND parent_window, ICoreWebView2ControllerOptions * options,                  \
     ICoreWebView2CreateCoreWebView2ControllerCompletedHandler * handler))          \
  R(CreateCoreWebView2CompositionControllerWithOptions)
QUENORA_WV2_INTERFACE(ICoreWebView2Environment10, ICoreWebView2Environment9,
                      "EE0EB9DF-6F12-46CE-B53F-3F47B9C928E0");

// ---------------------------------------------------------------------------
// Environment options: implemented by Quenora, read by the runtime when the
// environment is created. Not a chain: each interface derives from IUnknown,
// and one object answers QueryInterface for every IID it implements. String
// getters return a CoTaskMemAlloc'd copy, or null with S_OK when unset.
// ChannelSearchKind and ReleaseChannels are read by Microsoft's loader when
// it picks a runtime.

#define QUENORA_WV2_SLOTS_ICoreWebView2EnvironmentOptions(M, R) \
  M(get_AdditionalBrowserArguments, (LPWSTR * value))           \
  M(put_AdditionalBrowserArguments, (LPCWSTR value))            \
  M(get_Language, (LPWSTR * value))                             \
  M(put_Language, (LPCWSTR value))                              \
  M(get_TargetCompatibleBrowserVersion, (LPWSTR * value))       \
  M(put_TargetCompatibleBrowserVersion, (LPCWSTR value))        \
  M(get_AllowSingleSignOnUsingOSPrimaryAccount, (BOOL * allow)) \
  M(put_AllowSingleSignOnUsingOSPrimaryAccount, (BOOL allow))
QUENORA_WV2_INTERFACE(ICoreWebView2EnvironmentOptions, IUnknown,
                      "2FDE08A8-1E9A-4766-8C05-95A9CEB9D1C5");

#define QUENORA_WV2_SLOTS_ICoreWebView2EnvironmentOptions6(M, R) \
  M(get_AreBrowserExtensionsEnabled, (BOOL * value))             \
  M(put_AreBrowserExtensionsEnabled, (BOOL value))
QUENORA_WV2_INTERFACE(ICoreWebView2EnvironmentOptions6, IUnknown,
                      "57D29CC3-C84F-42A0-B0E2-EFFBD5E179DE");

#define QUENORA_WV2_SLOTS_ICoreWebView2EnvironmentOptions7(M, R)       \
  M(get_ChannelSearchKind, (COREWEBVIEW2_CHANNEL_SEARCH_KIND * value)) \
  M(put_ChannelSearchKind, (COREWEBVIEW2_CHANNEL_SEARCH_KIND value))   \
  M(get_ReleaseChannels, (COREWEBVIEW2_RELEASE_CHANNELS * value))      \
  M(put_ReleaseChannels, (COREWEBVIEW2_RELEASE_CHANNELS value))
QUENORA_WV2_INTERFACE(ICoreWebView2EnvironmentOptions7, IUnknown,
                      "C48D539F-E39F-441C-AE68-1F66E570BDC5");

#define QUENORA_WV2_SLOTS_ICoreWebView2EnvironmentOptions8(M, R) \
  M(get_ScrollBarStyle, (COREWEBVIEW2_SCROLLBAR_STYLE * value))  \
  M(put_ScrollBarStyle, (COREWEBVIEW2_SCROLLBAR_STYLE value))
QUENORA_WV2_INTERFACE(ICoreWebView2EnvironmentOptions8, IUnknown,
                      "7C7ECF51-E918-5CAF-853C-E9A2BCC27775");

// ---------------------------------------------------------------------------
// Controller: the web view's place in its host window (visibility, bounds,
// zoom, focus, background). Handed to the controller-completed handler.

#define QUENORA_WV2_SLOTS_ICoreWebView2Controller(M, R)                                         \
  M(get_IsVisible, (BOOL * is_visible))                                                         \
  M(put_IsVisible, (BOOL is_visible))                                                           \
  M(get_Bounds, (RECT * bounds))                                                                \
  M(put_Bounds, (RECT bounds))                                                                  \
  M(get_ZoomFactor, (double* zoom_factor))                                                      \
  M(put_ZoomFactor, (double zoom_factor))                                                       \
  R(add_ZoomFactorChanged)                                                                      \
  R(remove_ZoomFactorChanged)                                                                   \
  R(SetBoundsAndZoomFactor)                                                                     \
  M(MoveFocus, (COREWEBVIEW2_MOVE_FOCUS_REASON reason))                                         \
  R(add_MoveFocusRequested)                                                                     \
  R(remove_MoveFocusRequested)                                                                  \
  R(add_GotFocus)                                                                               \
  R(remove_GotFocus)                                                                            \
  R(add_LostFocus)                                                                              \
  R(remove_LostFocus)                                                                           \
  M(add_AcceleratorKeyPressed,                                                                  \
    (ICoreWebView2AcceleratorKeyPressedEventHandler * handler, EventRegistrationToken * token)) \
  M(remove_AcceleratorKeyPressed, (EventRegistrationToken token))                               \
  R(get_ParentWindow)                                                                           \
  R(put_ParentWindow)                                                                           \
  M(NotifyParentWindowPositionChanged, ())                                                      \
  M(Close, ())                                                                                  \
  M(get_CoreWebView2, (ICoreWebView2 * *core_web_view))
QUENORA_WV2_INTERFACE(ICoreWebView2Controller, IUnknown, "4D00C0D1-9434-4EB6-8078-8697A560334F");

#define QUENORA_WV2_SLOTS_ICoreWebView2Controller2(M, R)      \
  M(get_DefaultBackgroundColor, (COREWEBVIEW2_COLOR * value)) \
  M(put_DefaultBackgroundColor, (COREWEBVIEW2_COLOR value))
QUENORA_WV2_INTERFACE(ICoreWebView2Controller2, ICoreWebView2Controller,
                      "C979903E-D4CA-4228-92EB-47EE3FA96EAB");

#define QUENORA_WV2_SLOTS_ICoreWebView2Controller3(M, R) \
  R(get_RasterizationScale)                              \
  R(put_RasterizationScale)                              \
  R(get_ShouldDetectMonitorScaleChanges)                 \
  R(put_ShouldDetectMonitorScaleChanges)                 \
  R(add_RasterizationScaleChanged)                       \
  R(remove_RasterizationScaleChanged)                    \
  R(get_BoundsMode)                                      \
  R(put_BoundsMode)
QUENORA_WV2_INTERFACE(ICoreWebView2Controller3, ICoreWebView2Controller2,
                      "F9614724-5D2B-41DC-AEF7-73D62B51543B");

// put_AllowExternalDrop(FALSE) stops the browser from taking dropped files
// and links itself.
#define QUENORA_WV2_SLOTS_ICoreWebView2Controller4(M, R) \
  R(get_AllowExternalDrop)                               \
  M(put_AllowExternalDrop, (BOOL value))
QUENORA_WV2_INTERFACE(ICoreWebView2Controller4, ICoreWebView2Controller3,
                      "97D418D5-A426-4E49-A151-E1A10F327D9E");

// ---------------------------------------------------------------------------
// Controller options: made by ICoreWebView2Environment10, filled in before
// the controller exists. Options2 derives from the first, Options3 from 2.

#define QUENORA_WV2_SLOTS_ICoreWebView2ControllerOptions(M, R) \
  R(get_ProfileName)                                           \
  R(put_ProfileName)                                           \
  R(get_IsInPrivateModeEnabled)                                \
  M(put_IsInPrivateModeEnabled, (BOOL value))
QUENORA_WV2_INTERFACE(ICoreWebView2ControllerOptions, IUnknown,
                      "12AAE616-8CCB-44EC-BCB3-EB1831881635");

#define QUENORA_WV2_SLOTS_ICoreWebView2ControllerOptions2(M, R) \
  R(get_ScriptLocale)                                           \
  R(put_ScriptLocale)
QUENORA_WV2_INTERFACE(ICoreWebView2ControllerOptions2, ICoreWebView2ControllerOptions,
                      "06C991D8-9E7E-11ED-A8FC-0242AC120002");

#define QUENORA_WV2_SLOTS_ICoreWebView2ControllerOptions3(M, R) \
  R(get_DefaultBackgroundColor)                                 \
  M(put_DefaultBackgroundColor, (COREWEBVIEW2_COLOR value))
QUENORA_WV2_INTERFACE(ICoreWebView2ControllerOptions3, ICoreWebView2ControllerOptions2,
                      "B32B191A-8998-57CA-B7CB-E04617E4CE4A");

// ---------------------------------------------------------------------------
// Core web view: navigation, scripts, the message channel, web-resource
// interception and the events the shell listens to. ICoreWebView2_2 derives
// from ICoreWebView2 and each _N from _N-1; the chain runs to _22 for the
// request filter that also covers workers, and every interface on the way
// keeps its slots even when the shell calls none of them.

#define QUENORA_WV2_SLOTS_ICoreWebView2(M, R)                                                   \
  M(get_Settings, (ICoreWebView2Settings * *settings))                                          \
  M(get_Source, (LPWSTR * uri))                                                                 \
  M(Navigate, (LPCWSTR uri))                                                                    \
  R(NavigateToString)                                                                           \
  M(add_NavigationStarting,                                                                     \
    (ICoreWebView2NavigationStartingEventHandler * handler, EventRegistrationToken * token))    \
  M(remove_NavigationStarting, (EventRegistrationToken token))                                  \
  M(add_ContentLoading,                                                                         \
    (ICoreWebView2ContentLoadingEventHandler * handler, EventRegistrationToken * token))        \
  M(remove_ContentLoading, (EventRegistrationToken token))                                      \
  R(add_SourceChanged)                                                                          \
  R(remove_SourceChanged)                                                                       \
  R(add_HistoryChanged)                                                                         \
  R(remove_HistoryChanged)                                                                      \
  M(add_NavigationCompleted,                                                                    \
    (ICoreWebView2NavigationCompletedEventHandler * handler, EventRegistrationToken * token))   \
  R(remove_NavigationCompleted)                                                                 \
  R(add_FrameNavigationStarting)                                                                \
  R(remove_FrameNavigationStarting)                                                             \
  R(add_FrameNavigationCompleted)                                                               \
  R(remove_FrameNavigationCompleted)                                                            \
  R(add_ScriptDialogOpening)                                                                    \
  R(remove_ScriptDialogOpening)                                                                 \
  R(add_PermissionRequested)                                                                    \
  R(remove_PermissionRequested)                                                                 \
  M(add_ProcessFailed,                                                                          \
    (ICoreWebView2ProcessFailedEventHandler * handler, EventRegistrationToken * token))         \
  M(remove_ProcessFailed, (EventRegistrationToken token))                                       \
  M(AddScriptToExecuteOnDocumentCreated,                                                        \
    (LPCWSTR java_script,                                                                       \
     ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler * handler))               \
  R(RemoveScriptToExecuteOnDocumentCreated)                                                     \
  M(ExecuteScript, (LPCWSTR java_script, ICoreWebView2ExecuteScriptCompletedHandler * handler)) \
  R(CapturePreview)                                                                             \
  M(Reload, ())                                                                                 \
  R(PostWebMessageAsJson)                                                                       \
  R(PostWebMessageAsString)                                                                     \
  M(add_WebMessageReceived,                                                                     \
    (ICoreWebView2WebMessageReceivedEventHandler * handler, EventRegistrationToken * token))    \
  M(remove_WebMessageReceived, (EventRegistrationToken token))                                  \
  M(CallDevToolsProtocolMethod,                                                                 \
    (LPCWSTR method_name, LPCWSTR parameters_as_json,                                           \
     ICoreWebView2CallDevToolsProtocolMethodCompletedHandler * handler))                        \
  M(get_BrowserProcessId, (UINT32 * value))                                                     \
  R(get_CanGoBack)                                                                              \
  R(get_CanGoForward)                                                                           \
  R(GoBack)                                                                                     \
  R(GoForward)                                                                                  \
  R(GetDevToolsProtocolEventReceiver)                                                           \
  R(Stop)                                                                                       \
  M(add_NewWindowRequested,                                                                     \
    (ICoreWebView2NewWindowRequestedEventHandler * handler, EventRegistrationToken * token))    \
  M(remove_NewWindowRequested, (EventRegistrationToken token))                                  \
  M(add_DocumentTitleChanged,                                                                   \
    (ICoreWebView2DocumentTitleChangedEventHandler * handler, EventRegistrationToken * token))  \
  R(remove_DocumentTitleChanged)                                                                \
  M(get_DocumentTitle, (LPWSTR * title))                                                        \
  R(AddHostObjectToScript)                                                                      \
  R(RemoveHostObjectFromScript)                                                                 \
  M(OpenDevToolsWindow, ())                                                                     \
  M(add_ContainsFullScreenElementChanged,                                                       \
    (ICoreWebView2ContainsFullScreenElementChangedEventHandler * handler,                       \
     EventRegistrationToken * token))                                                           \
  M(remove_ContainsFullScreenElementChanged, (EventRegistrationToken token))                    \
  M(get_ContainsFullScreenElement, (BOOL * contains_full_screen_element))                       \
  M(add_WebResourceRequested,                                                                   \
    (ICoreWebView2WebResourceRequestedEventHandler * handler, EventRegistrationToken * token))  \
  M(remove_WebResourceRequested, (EventRegistrationToken token))                                \
  M(AddWebResourceRequestedFilter,                                                              \
    (LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT resource_context))                          \
  R(RemoveWebResourceRequestedFilter)                                                           \
  M(add_WindowCloseRequested,                                                                   \
    (ICoreWebView2WindowCloseRequestedEventHandler * handler, EventRegistrationToken * token))  \
  M(remove_WindowCloseRequested, (EventRegistrationToken token))
QUENORA_WV2_INTERFACE(ICoreWebView2, IUnknown, "76ECEACB-0462-4D94-AC83-423A6793775E");

#define QUENORA_WV2_SLOTS_ICoreWebView2_2(M, R) \
  R(add_WebResourceResponseReceived)            \
  R(remove_WebResourceResponseReceived)         \
  R(NavigateWithWebResourceRequest)             \
  R(add_DOMContentLoaded)                       \
  R(remove_DOMContentLoaded)                    \
  R(get_CookieManager)                          \
  M(get_Environment, (ICoreWebView2Environment * *environment))
QUENORA_WV2_INTERFACE(ICoreWebView2_2, ICoreWebView2, "9E8F0CF8-E670-4B5E-B2BC-73E061E3184C");

#define QUENORA_WV2_SLOTS_ICoreWebView2_3(M, R) \
  R(TrySuspend)                                 \
  R(Resume)                                     \
  R(get_IsSuspended)                            \
  R(SetVirtualHostNameToFolderMapping)          \
  R(ClearVirtualHostNameToFolderMapping)
QUENORA_WV2_INTERFACE(ICoreWebView2_3, ICoreWebView2_2, "A0D6DF20-3B92-416D-AA0C-437A9C727857");

#define QUENORA_WV2_SLOTS_ICoreWebView2_4(M, R) \
  R(add_FrameCreated)                           \
  R(remove_FrameCreated)                        \
  R(add_DownloadStarting)                       \
  R(remove_DownloadStarting)
QUENORA_WV2_INTERFACE(ICoreWebView2_4, ICoreWebView2_3, "20D02D59-6DF2-42DC-BD06-F98A694B1302");

#define QUENORA_WV2_SLOTS_ICoreWebView2_5(M, R) \
  R(add_ClientCertificateRequested)             \
  R(remove_ClientCertificateRequested)
QUENORA_WV2_INTERFACE(ICoreWebView2_5, ICoreWebView2_4, "BEDB11B8-D63C-11EB-B8BC-0242AC130003");

#define QUENORA_WV2_SLOTS_ICoreWebView2_6(M, R) R(OpenTaskManagerWindow)
QUENORA_WV2_INTERFACE(ICoreWebView2_6, ICoreWebView2_5, "499AADAC-D92C-4589-8A75-111BFC167795");

#define QUENORA_WV2_SLOTS_ICoreWebView2_7(M, R) R(PrintToPdf)
QUENORA_WV2_INTERFACE(ICoreWebView2_7, ICoreWebView2_6, "79C24D83-09A3-45AE-9418-487F32A58740");

#define QUENORA_WV2_SLOTS_ICoreWebView2_8(M, R) \
  R(add_IsMutedChanged)                         \
  R(remove_IsMutedChanged)                      \
  R(get_IsMuted)                                \
  R(put_IsMuted)                                \
  R(add_IsDocumentPlayingAudioChanged)          \
  R(remove_IsDocumentPlayingAudioChanged)       \
  R(get_IsDocumentPlayingAudio)
QUENORA_WV2_INTERFACE(ICoreWebView2_8, ICoreWebView2_7, "E9632730-6E1E-43AB-B7B8-7B2C9E62E094");

#define QUENORA_WV2_SLOTS_ICoreWebView2_9(M, R) \
  R(add_IsDefaultDownloadDialogOpenChanged)     \
  R(remove_IsDefaultDownloadDialogOpenChanged)  \
  R(get_IsDefaultDownloadDialogOpen)            \
  R(OpenDefaultDownloadDialog)                  \
  R(CloseDefaultDownloadDialog)                 \
  R(get_DefaultDownloadDialogCornerAlignment)   \
  R(put_DefaultDownloadDialogCornerAlignment)   \
  R(get_DefaultDownloadDialogMargin)            \
  R(put_DefaultDownloadDialogMargin)
QUENORA_WV2_INTERFACE(ICoreWebView2_9, ICoreWebView2_8, "4D7B2EAB-9FDC-468D-B998-A9260B5ED651");

#define QUENORA_WV2_SLOTS_ICoreWebView2_10(M, R) \
  R(add_BasicAuthenticationRequested)            \
  R(remove_BasicAuthenticationRequested)
QUENORA_WV2_INTERFACE(ICoreWebView2_10, ICoreWebView2_9, "B1690564-6F5A-4983-8E48-31D1143FECDB");

#define QUENORA_WV2_SLOTS_ICoreWebView2_11(M, R) \
  R(CallDevToolsProtocolMethodForSession)        \
  R(add_ContextMenuRequested)                    \
  R(remove_ContextMenuRequested)
QUENORA_WV2_INTERFACE(ICoreWebView2_11, ICoreWebView2_10, "0BE78E56-C193-4051-B943-23B460C08BDB");

#define QUENORA_WV2_SLOTS_ICoreWebView2_12(M, R) \
  R(add_StatusBarTextChanged)                    \
  R(remove_StatusBarTextChanged)                 \
  R(get_StatusBarText)
QUENORA_WV2_INTERFACE(ICoreWebView2_12, ICoreWebView2_11, "35D69927-BCFA-4566-9349-6B3E0D154CAC");

// get_Profile leads to ICoreWebView2Profile; QueryInterface that for
// ICoreWebView2Profile2 to clear browsing data.
#define QUENORA_WV2_SLOTS_ICoreWebView2_13(M, R) M(get_Profile, (ICoreWebView2Profile * *value))
QUENORA_WV2_INTERFACE(ICoreWebView2_13, ICoreWebView2_12, "F75F09A8-667E-4983-88D6-C8773F315E84");

// ServerCertificateErrorDetected: a development build's trusted certificate.
#define QUENORA_WV2_SLOTS_ICoreWebView2_14(M, R)                           \
  M(add_ServerCertificateErrorDetected,                                    \
    (ICoreWebView2ServerCertificateErrorDetectedEventHandler * handler,    \
     EventRegistrationToken * token))                                      \
  M(remove_ServerCertificateErrorDetected, (EventRegistrationToken token)) \
  R(ClearServerCertificateErrorActions)
QUENORA_WV2_INTERFACE(ICoreWebView2_14, ICoreWebView2_13, "6DAA4F10-4A90-4753-8898-77C5DF534165");

#define QUENORA_WV2_SLOTS_ICoreWebView2_15(M, R) \
  R(add_FaviconChanged)                          \
  R(remove_FaviconChanged)                       \
  R(get_FaviconUri)                              \
  R(GetFavicon)
QUENORA_WV2_INTERFACE(ICoreWebView2_15, ICoreWebView2_14, "517B2D1D-7DAE-4A66-A4F4-10352FFB9518");

#define QUENORA_WV2_SLOTS_ICoreWebView2_16(M, R) \
  R(Print)                                       \
  R(ShowPrintUI)                                 \
  R(PrintToPdfStream)
QUENORA_WV2_INTERFACE(ICoreWebView2_16, ICoreWebView2_15, "0EB34DC9-9F91-41E1-8639-95CD5943906B");

#define QUENORA_WV2_SLOTS_ICoreWebView2_17(M, R) R(PostSharedBufferToScript)
QUENORA_WV2_INTERFACE(ICoreWebView2_17, ICoreWebView2_16, "702E75D4-FD44-434D-9D70-1A68A6B1192A");

#define QUENORA_WV2_SLOTS_ICoreWebView2_18(M, R) \
  R(add_LaunchingExternalUriScheme)              \
  R(remove_LaunchingExternalUriScheme)
QUENORA_WV2_INTERFACE(ICoreWebView2_18, ICoreWebView2_17, "7A626017-28BE-49B2-B865-3BA2B3522D90");

#define QUENORA_WV2_SLOTS_ICoreWebView2_19(M, R) \
  R(get_MemoryUsageTargetLevel)                  \
  R(put_MemoryUsageTargetLevel)
QUENORA_WV2_INTERFACE(ICoreWebView2_19, ICoreWebView2_18, "6921F954-79B0-437F-A997-C85811897C68");

#define QUENORA_WV2_SLOTS_ICoreWebView2_20(M, R) R(get_FrameId)
QUENORA_WV2_INTERFACE(ICoreWebView2_20, ICoreWebView2_19, "B4BC1926-7305-11EE-B962-0242AC120002");

#define QUENORA_WV2_SLOTS_ICoreWebView2_21(M, R) R(ExecuteScriptWithResult)
QUENORA_WV2_INTERFACE(ICoreWebView2_21, ICoreWebView2_20, "C4980DEA-587B-43B9-8143-3EF3BF552D95");

// Request filters with source kinds: requests made by shared and service
// workers raise WebResourceRequested too. On an older runtime the shell falls
// back to ICoreWebView2::AddWebResourceRequestedFilter. Filters must exist
// before the first navigation.
#define QUENORA_WV2_SLOTS_ICoreWebView2_22(M, R)                           \
  M(AddWebResourceRequestedFilterWithRequestSourceKinds,                   \
    (LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT resource_context,      \
     COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS request_source_kinds)) \
  R(RemoveWebResourceRequestedFilterWithRequestSourceKinds)
QUENORA_WV2_INTERFACE(ICoreWebView2_22, ICoreWebView2_21, "DB75DFC7-A857-4632-A398-6969DDE26C0A");

// ---------------------------------------------------------------------------
// Settings, from ICoreWebView2::get_Settings; a chain up to Settings9.

#define QUENORA_WV2_SLOTS_ICoreWebView2Settings(M, R)       \
  R(get_IsScriptEnabled)                                    \
  M(put_IsScriptEnabled, (BOOL is_script_enabled))          \
  R(get_IsWebMessageEnabled)                                \
  M(put_IsWebMessageEnabled, (BOOL is_web_message_enabled)) \
  R(get_AreDefaultScriptDialogsEnabled)                     \
  R(put_AreDefaultScriptDialogsEnabled)                     \
  R(get_IsStatusBarEnabled)                                 \
  M(put_IsStatusBarEnabled, (BOOL is_status_bar_enabled))   \
  R(get_AreDevToolsEnabled)                                 \
  M(put_AreDevToolsEnabled, (BOOL are_dev_tools_enabled))   \
  R(get_AreDefaultContextMenusEnabled)                      \
  M(put_AreDefaultContextMenusEnabled, (BOOL enabled))      \
  R(get_AreHostObjectsAllowed)                              \
  R(put_AreHostObjectsAllowed)                              \
  R(get_IsZoomControlEnabled)                               \
  M(put_IsZoomControlEnabled, (BOOL enabled))               \
  R(get_IsBuiltInErrorPageEnabled)                          \
  R(put_IsBuiltInErrorPageEnabled)
QUENORA_WV2_INTERFACE(ICoreWebView2Settings, IUnknown, "E562E4F0-D7FA-43AC-8D71-C05150499F00");

#define QUENORA_WV2_SLOTS_ICoreWebView2Settings2(M, R) \
  R(get_UserAgent)                                     \
  M(put_UserAgent, (LPCWSTR value))
QUENORA_WV2_INTERFACE(ICoreWebView2Settings2, ICoreWebView2Settings,
                      "EE9A0F68-F46C-4E32-AC23-EF8CAC224D2A");

#define QUENORA_WV2_SLOTS_ICoreWebView2Settings3(M, R) \
  R(get_AreBrowserAcceleratorKeysEnabled)              \
  M(put_AreBrowserAcceleratorKeysEnabled, (BOOL value))
QUENORA_WV2_INTERFACE(ICoreWebView2Settings3, ICoreWebView2Settings2,
                      "FDB5AB74-AF33-4854-84F0-0A631DEB5EBA");

#define QUENORA_WV2_SLOTS_ICoreWebView2Settings4(M, R) \
  R(get_IsPasswordAutosaveEnabled)                     \
  R(put_IsPasswordAutosaveEnabled)                     \
  R(get_IsGeneralAutofillEnabled)                      \
  M(put_IsGeneralAutofillEnabled, (BOOL value))
QUENORA_WV2_INTERFACE(ICoreWebView2Settings4, ICoreWebView2Settings3,
                      "CB56846C-4168-4D53-B04F-03B6D6796FF2");

#define QUENORA_WV2_SLOTS_ICoreWebView2Settings5(M, R) \
  R(get_IsPinchZoomEnabled)                            \
  M(put_IsPinchZoomEnabled, (BOOL value))
QUENORA_WV2_INTERFACE(ICoreWebView2Settings5, ICoreWebView2Settings4,
                      "183E7052-1D03-43A0-AB99-98E043B66B39");

#define QUENORA_WV2_SLOTS_ICoreWebView2Settings6(M, R) \
  R(get_IsSwipeNavigationEnabled)                      \
  M(put_IsSwipeNavigationEnabled, (BOOL value))
QUENORA_WV2_INTERFACE(ICoreWebView2Settings6, ICoreWebView2Settings5,
                      "11CB3ACD-9BC8-43B8-83BF-F40753714F87");

#define QUENORA_WV2_SLOTS_ICoreWebView2Settings7(M, R) \
  R(get_HiddenPdfToolbarItems)                         \
  R(put_HiddenPdfToolbarItems)
QUENORA_WV2_INTERFACE(ICoreWebView2Settings7, ICoreWebView2Settings6,
                      "488DC902-35EF-42D2-BC7D-94B65C4BC49C");

#define QUENORA_WV2_SLOTS_ICoreWebView2Settings8(M, R) \
  R(get_IsReputationCheckingRequired)                  \
  R(put_IsReputationCheckingRequired)
QUENORA_WV2_INTERFACE(ICoreWebView2Settings8, ICoreWebView2Settings7,
                      "9E6B0E8F-86AD-4E81-8147-A9B5EDB68650");

// Non-client region support lets the page mark its own drag regions.
#define QUENORA_WV2_SLOTS_ICoreWebView2Settings9(M, R) \
  R(get_IsNonClientRegionSupportEnabled)               \
  M(put_IsNonClientRegionSupportEnabled, (BOOL value))
QUENORA_WV2_INTERFACE(ICoreWebView2Settings9, ICoreWebView2Settings8,
                      "0528A73B-E92D-49F4-927A-E547DDDAA37D");

// ---------------------------------------------------------------------------
// Profile, from ICoreWebView2_13::get_Profile; Profile2 clears browsing data.

#define QUENORA_WV2_SLOTS_ICoreWebView2Profile(M, R) \
  R(get_ProfileName)                                 \
  R(get_IsInPrivateModeEnabled)                      \
  R(get_ProfilePath)                                 \
  R(get_DefaultDownloadFolderPath)                   \
  R(put_DefaultDownloadFolderPath)                   \
  R(get_PreferredColorScheme)                        \
  R(put_PreferredColorScheme)
QUENORA_WV2_INTERFACE(ICoreWebView2Profile, IUnknown, "79110AD3-CD5D-4373-8BC3-C60658F17A5F");

#define QUENORA_WV2_SLOTS_ICoreWebView2Profile2(M, R)                              \
  M(ClearBrowsingData, (COREWEBVIEW2_BROWSING_DATA_KINDS data_kinds,               \
                        ICoreWebView2ClearBrowsingDataCompletedHandler * handler)) \
  R(ClearBrowsingDataInTimeRange)                                                  \
  M(ClearBrowsingDataAll, (ICoreWebView2ClearBrowsingDataCompletedHandler * handler))
QUENORA_WV2_INTERFACE(ICoreWebView2Profile2, ICoreWebView2Profile,
                      "FA740D4B-5EAE-4344-A8AD-74BE31925397");

// ---------------------------------------------------------------------------
// Web-resource interception for the custom schemes. Bodies are IStreams; a
// null request body stream is an empty body. To answer later: GetDeferral,
// return from the handler, then put_Response and Deferral::Complete on the
// main thread.

#define QUENORA_WV2_SLOTS_ICoreWebView2WebResourceRequestedEventArgs(M, R) \
  M(get_Request, (ICoreWebView2WebResourceRequest * *request))             \
  R(get_Response)                                                          \
  M(put_Response, (ICoreWebView2WebResourceResponse * response))           \
  M(GetDeferral, (ICoreWebView2Deferral * *deferral))                      \
  M(get_ResourceContext, (COREWEBVIEW2_WEB_RESOURCE_CONTEXT * context))
QUENORA_WV2_INTERFACE(ICoreWebView2WebResourceRequestedEventArgs, IUnknown,
                      "453E667F-12C7-49D4-BE6D-DDBE7956F57A");

#define QUENORA_WV2_SLOTS_ICoreWebView2WebResourceRequestedEventArgs2(M, R) \
  M(get_RequestedSourceKind, (COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS * value))
QUENORA_WV2_INTERFACE(ICoreWebView2WebResourceRequestedEventArgs2,
                      ICoreWebView2WebResourceRequestedEventArgs,
                      "9C562C24-B219-4D7F-92F6-B187FBBADD56");

#define QUENORA_WV2_SLOTS_ICoreWebView2WebResourceRequest(M, R) \
  M(get_Uri, (LPWSTR * uri))                                    \
  R(put_Uri)                                                    \
  M(get_Method, (LPWSTR * method))                              \
  R(put_Method)                                                 \
  M(get_Content, (IStream * *content))                          \
  R(put_Content)                                                \
  M(get_Headers, (ICoreWebView2HttpRequestHeaders * *headers))
QUENORA_WV2_INTERFACE(ICoreWebView2WebResourceRequest, IUnknown,
                      "97055CD4-512C-4264-8B5F-E3F446CEA6A5");

// Made by ICoreWebView2Environment::CreateWebResourceResponse, whose headers
// argument is raw "Name: value" lines separated by newlines.
#define QUENORA_WV2_SLOTS_ICoreWebView2WebResourceResponse(M, R) \
  R(get_Content)                                                 \
  M(put_Content, (IStream * content))                            \
  M(get_Headers, (ICoreWebView2HttpResponseHeaders * *headers))  \
  R(get_StatusCode)                                              \
  M(put_StatusCode, (int status_code))                           \
  R(get_ReasonPhrase)                                            \
  M(put_ReasonPhrase, (LPCWSTR reason_phrase))
QUENORA_WV2_INTERFACE(ICoreWebView2WebResourceResponse, IUnknown,
                      "AAFCC94F-FA27-48FD-97DF-830EF75AAEC9");

#define QUENORA_WV2_SLOTS_ICoreWebView2HttpRequestHeaders(M, R) \
  M(GetHeader, (LPCWSTR name, LPWSTR * value))                  \
  R(GetHeaders)                                                 \
  M(Contains, (LPCWSTR name, BOOL * value))                     \
  R(SetHeader)                                                  \
  R(RemoveHeader)                                               \
  M(GetIterator, (ICoreWebView2HttpHeadersCollectionIterator * *value))
QUENORA_WV2_INTERFACE(ICoreWebView2HttpRequestHeaders, IUnknown,
                      "E86CAC0E-5523-465C-B536-8FB9FC8C8C60");

#define QUENORA_WV2_SLOTS_ICoreWebView2HttpResponseHeaders(M, R) \
  M(AppendHeader, (LPCWSTR name, LPCWSTR value))                 \
  R(Contains)                                                    \
  R(GetHeader)                                                   \
  R(GetHeaders)                                                  \
  R(GetIterator)
QUENORA_WV2_INTERFACE(ICoreWebView2HttpResponseHeaders, IUnknown,
                      "03C5FF5A-9B45-4A88-881C-89A9F328619C");

#define QUENORA_WV2_SLOTS_ICoreWebView2HttpHeadersCollectionIterator(M, R) \
  M(GetCurrentHeader, (LPWSTR * name, LPWSTR * value))                     \
  M(get_HasCurrentHeader, (BOOL * has_current))                            \
  M(MoveNext, (BOOL * has_next))
QUENORA_WV2_INTERFACE(ICoreWebView2HttpHeadersCollectionIterator, IUnknown,
                      "0702FC30-F43B-47BB-AB52-A42CB552AD9F");

#define QUENORA_WV2_SLOTS_ICoreWebView2Deferral(M, R) M(Complete, ())
QUENORA_WV2_INTERFACE(ICoreWebView2Deferral, IUnknown, "C10E7F7B-B585-46F0-A623-8BEFBF3E4EE0");

// ---------------------------------------------------------------------------
// Event arguments handed to our handlers.

// TryGetWebMessageAsString fails when the page posted something other than
// a string; get_Source is the URL of the document that posted.
#define QUENORA_WV2_SLOTS_ICoreWebView2WebMessageReceivedEventArgs(M, R) \
  M(get_Source, (LPWSTR * value))                                        \
  M(get_WebMessageAsJson, (LPWSTR * value))                              \
  M(TryGetWebMessageAsString, (LPWSTR * value))
QUENORA_WV2_INTERFACE(ICoreWebView2WebMessageReceivedEventArgs, IUnknown,
                      "0F99A40C-E962-4207-9E92-E3D542EFF849");

// The objects the page passed with chrome.webview.postMessageWithAdditionalObjects:
// a DOM File arrives as an ICoreWebView2File that knows its path on disk.
#define QUENORA_WV2_SLOTS_ICoreWebView2WebMessageReceivedEventArgs2(M, R) \
  M(get_AdditionalObjects, (ICoreWebView2ObjectCollectionView * *value))
QUENORA_WV2_INTERFACE(ICoreWebView2WebMessageReceivedEventArgs2,
                      ICoreWebView2WebMessageReceivedEventArgs,
                      "06FC7AB7-C90C-4297-9389-33CA01CF6D5E");

#define QUENORA_WV2_SLOTS_ICoreWebView2ObjectCollectionView(M, R) \
  M(get_Count, (UINT32 * value))                                  \
  M(GetValueAtIndex, (UINT32 index, IUnknown * *value))
QUENORA_WV2_INTERFACE(ICoreWebView2ObjectCollectionView, IUnknown,
                      "0F36FD87-4F69-4415-98DA-888F89FB9A33");

#define QUENORA_WV2_SLOTS_ICoreWebView2File(M, R) M(get_Path, (LPWSTR * value))
QUENORA_WV2_INTERFACE(ICoreWebView2File, IUnknown, "F2C19559-6BC1-4583-A757-90021BE9AFEC");

#define QUENORA_WV2_SLOTS_ICoreWebView2NavigationStartingEventArgs(M, R) \
  M(get_Uri, (LPWSTR * uri))                                             \
  M(get_IsUserInitiated, (BOOL * is_user_initiated))                     \
  M(get_IsRedirected, (BOOL * is_redirected))                            \
  R(get_RequestHeaders)                                                  \
  R(get_Cancel)                                                          \
  M(put_Cancel, (BOOL cancel))                                           \
  R(get_NavigationId)
QUENORA_WV2_INTERFACE(ICoreWebView2NavigationStartingEventArgs, IUnknown,
                      "5B495469-E119-438A-9B18-7604F25F2E49");

#define QUENORA_WV2_SLOTS_ICoreWebView2NavigationCompletedEventArgs(M, R)   \
  M(get_IsSuccess, (BOOL * is_success))                                     \
  M(get_WebErrorStatus, (COREWEBVIEW2_WEB_ERROR_STATUS * web_error_status)) \
  R(get_NavigationId)
QUENORA_WV2_INTERFACE(ICoreWebView2NavigationCompletedEventArgs, IUnknown,
                      "30D68B7D-20D9-4752-A9CA-EC8448FBB5C1");

#define QUENORA_WV2_SLOTS_ICoreWebView2ContentLoadingEventArgs(M, R) \
  M(get_IsErrorPage, (BOOL * value))                                 \
  R(get_NavigationId)
QUENORA_WV2_INTERFACE(ICoreWebView2ContentLoadingEventArgs, IUnknown,
                      "0C8A1275-9B6B-4901-87AD-70DF25BAFA6E");

// put_Handled(TRUE) without put_NewWindow: the request opens nothing.
#define QUENORA_WV2_SLOTS_ICoreWebView2NewWindowRequestedEventArgs(M, R) \
  M(get_Uri, (LPWSTR * uri))                                             \
  R(put_NewWindow)                                                       \
  R(get_NewWindow)                                                       \
  M(put_Handled, (BOOL handled))                                         \
  R(get_Handled)                                                         \
  R(get_IsUserInitiated)                                                 \
  R(GetDeferral)                                                         \
  R(get_WindowFeatures)
QUENORA_WV2_INTERFACE(ICoreWebView2NewWindowRequestedEventArgs, IUnknown,
                      "34ACB11C-FC37-4418-9132-F9C21D1EAFB9");

#define QUENORA_WV2_SLOTS_ICoreWebView2ProcessFailedEventArgs(M, R) \
  M(get_ProcessFailedKind, (COREWEBVIEW2_PROCESS_FAILED_KIND * value))
QUENORA_WV2_INTERFACE(ICoreWebView2ProcessFailedEventArgs, IUnknown,
                      "8155A9A4-1474-4A86-8CAE-151B0FA6B8CA");

// The action starts as DEFAULT. The certificate is the server's own, the
// first of the chain it sent; ToPemEncoding gives it as one PEM block.
#define QUENORA_WV2_SLOTS_ICoreWebView2ServerCertificateErrorDetectedEventArgs(M, R) \
  M(get_ErrorStatus, (COREWEBVIEW2_WEB_ERROR_STATUS * value))                        \
  M(get_RequestUri, (LPWSTR * value))                                                \
  M(get_ServerCertificate, (ICoreWebView2Certificate * *value))                      \
  M(get_Action, (COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION * value))              \
  M(put_Action, (COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION value))                \
  R(GetDeferral)
QUENORA_WV2_INTERFACE(ICoreWebView2ServerCertificateErrorDetectedEventArgs, IUnknown,
                      "012193ED-7C13-48FF-969D-A84C1F432A14");

#define QUENORA_WV2_SLOTS_ICoreWebView2Certificate(M, R) \
  R(get_Subject)                                         \
  R(get_Issuer)                                          \
  R(get_ValidFrom)                                       \
  R(get_ValidTo)                                         \
  R(get_DerEncodedSerialNumber)                          \
  R(get_DisplayName)                                     \
  M(ToPemEncoding, (LPWSTR * pem_encoded_data))          \
  R(get_PemEncodedIssuerCertificateChain)
QUENORA_WV2_INTERFACE(ICoreWebView2Certificate, IUnknown, "C5FB2FCE-1CAC-4AEE-9C79-5ED0362EAAE0");

#define QUENORA_WV2_SLOTS_ICoreWebView2BrowserProcessExitedEventArgs(M, R)        \
  M(get_BrowserProcessExitKind, (COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND * value)) \
  M(get_BrowserProcessId, (UINT32 * value))
QUENORA_WV2_INTERFACE(ICoreWebView2BrowserProcessExitedEventArgs, IUnknown,
                      "1F00663F-AF8C-4782-9CDD-DD01C52E34CB");

// A key press that the browser offers to the host before it acts on it
// itself (the controller's AcceleratorKeyPressed event). The lParam is the
// one of the key message; put_Handled(TRUE) keeps the key from the page.
#define QUENORA_WV2_SLOTS_ICoreWebView2AcceleratorKeyPressedEventArgs(M, R) \
  M(get_KeyEventKind, (COREWEBVIEW2_KEY_EVENT_KIND * kind))                 \
  M(get_VirtualKey, (UINT * virtual_key))                                   \
  M(get_KeyEventLParam, (INT * lparam))                                     \
  R(get_PhysicalKeyStatus)                                                  \
  M(get_Handled, (BOOL * handled))                                          \
  M(put_Handled, (BOOL handled))
QUENORA_WV2_INTERFACE(ICoreWebView2AcceleratorKeyPressedEventArgs, IUnknown,
                      "9F760F8A-FB79-42BE-9990-7B56900FA9C7");

// ---------------------------------------------------------------------------
// Handlers, implemented by Quenora: IUnknown and one Invoke at slot 3.
// QueryInterface must answer IID_IUnknown and the handler's own IID (the
// runtime asks the environment-completed handler for its own IID). The
// runtime AddRefs a handler it keeps. Events whose args are a bare IUnknown
// carry no data: read the state from the sender.

#define QUENORA_WV2_SLOTS_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler(M, R) \
  M(Invoke, (HRESULT error_code, ICoreWebView2Environment * result))
QUENORA_WV2_INTERFACE(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, IUnknown,
                      "4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D");

#define QUENORA_WV2_SLOTS_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler(M, R) \
  M(Invoke, (HRESULT error_code, ICoreWebView2Controller * result))
QUENORA_WV2_INTERFACE(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, IUnknown,
                      "6C4819F3-C9B7-4260-8127-C9F5BDE7F68C");

#define QUENORA_WV2_SLOTS_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler(M, R) \
  M(Invoke, (HRESULT error_code, LPCWSTR result))
QUENORA_WV2_INTERFACE(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, IUnknown,
                      "B99369F3-9B11-47B5-BC6F-8E7895FCEA17");

#define QUENORA_WV2_SLOTS_ICoreWebView2ExecuteScriptCompletedHandler(M, R) \
  M(Invoke, (HRESULT error_code, LPCWSTR result))
QUENORA_WV2_INTERFACE(ICoreWebView2ExecuteScriptCompletedHandler, IUnknown,
                      "49511172-CC67-4BCA-9923-137112F4C4CC");

#define QUENORA_WV2_SLOTS_ICoreWebView2WebMessageReceivedEventHandler(M, R) \
  M(Invoke, (ICoreWebView2 * sender, ICoreWebView2WebMessageReceivedEventArgs * args))
QUENORA_WV2_INTERFACE(ICoreWebView2WebMessageReceivedEventHandler, IUnknown,
                      "57213F19-00E6-49FA-8E07-898EA01ECBD2");

#define QUENORA_WV2_SLOTS_ICoreWebView2WebResourceRequestedEventHandler(M, R) \
  M(Invoke, (ICoreWebView2 * sender, ICoreWebView2WebResourceRequestedEventArgs * args))
QUENORA_WV2_INTERFACE(ICoreWebView2WebResourceRequestedEventHandler, IUnknown,
                      "AB00B74C-15F1-4646-80E8-E76341D25D71");

#define QUENORA_WV2_SLOTS_ICoreWebView2NavigationStartingEventHandler(M, R) \
  M(Invoke, (ICoreWebView2 * sender, ICoreWebView2NavigationStartingEventArgs * args))
QUENORA_WV2_INTERFACE(ICoreWebView2NavigationStartingEventHandler, IUnknown,
                      "9ADBE429-F36D-432B-9DDC-F8881FBD76E3");

#define QUENORA_WV2_SLOTS_ICoreWebView2NavigationCompletedEventHandler(M, R) \
  M(Invoke, (ICoreWebView2 * sender, ICoreWebView2NavigationCompletedEventArgs * args))
QUENORA_WV2_INTERFACE(ICoreWebView2NavigationCompletedEventHandler, IUnknown,
                      "D33A35BF-1C49-4F98-93AB-006E0533FE1C");

#define QUENORA_WV2_SLOTS_ICoreWebView2ContentLoadingEventHandler(M, R) \
  M(Invoke, (ICoreWebView2 * sender, ICoreWebView2ContentLoadingEventArgs * args))
QUENORA_WV2_INTERFACE(ICoreWebView2ContentLoadingEventHandler, IUnknown,
                      "364471E7-F2BE-4910-BDBA-D72077D51C4B");

#define QUENORA_WV2_SLOTS_ICoreWebView2NewWindowRequestedEventHandler(M, R) \
  M(Invoke, (ICoreWebView2 * sender, ICoreWebView2NewWindowRequestedEventArgs * args))
QUENORA_WV2_INTERFACE(ICoreWebView2NewWindowRequestedEventHandler, IUnknown,
                      "D4C185FE-C81C-4989-97AF-2D3FA7AB5651");

#define QUENORA_WV2_SLOTS_ICoreWebView2WindowCloseRequestedEventHandler(M, R) \
  M(Invoke, (ICoreWebView2 * sender, IUnknown * args))
QUENORA_WV2_INTERFACE(ICoreWebView2WindowCloseRequestedEventHandler, IUnknown,
                      "5C19E9E0-092F-486B-AFFA-CA8231913039");

#define QUENORA_WV2_SLOTS_ICoreWebView2ContainsFullScreenElementChangedEventHandler(M, R) \
  M(Invoke, (ICoreWebView2 * sender, IUnknown * args))
QUENORA_WV2_INTERFACE(ICoreWebView2ContainsFullScreenElementChangedEventHandler, IUnknown,
                      "E45D98B1-AFEF-45BE-8BAF-6C7728867F73");

#define QUENORA_WV2_SLOTS_ICoreWebView2DocumentTitleChangedEventHandler(M, R) \
  M(Invoke, (ICoreWebView2 * sender, IUnknown * args))
QUENORA_WV2_INTERFACE(ICoreWebView2DocumentTitleChangedEventHandler, IUnknown,
                      "F5F2B923-953E-4042-9F95-F3A118E1AFD4");

#define QUENORA_WV2_SLOTS_ICoreWebView2ProcessFailedEventHandler(M, R) \
  M(Invoke, (ICoreWebView2 * sender, ICoreWebView2ProcessFailedEventArgs * args))
QUENORA_WV2_INTERFACE(ICoreWebView2ProcessFailedEventHandler, IUnknown,
                      "79E0AEA4-990B-42D9-AA1D-0FCC2E5BC7F1");

#define QUENORA_WV2_SLOTS_ICoreWebView2ServerCertificateErrorDetectedEventHandler(M, R) \
  M(Invoke, (ICoreWebView2 * sender, ICoreWebView2ServerCertificateErrorDetectedEventArgs * args))
QUENORA_WV2_INTERFACE(ICoreWebView2ServerCertificateErrorDetectedEventHandler, IUnknown,
                      "969B3A26-D85E-4795-8199-FEF57344DA22");

#define QUENORA_WV2_SLOTS_ICoreWebView2BrowserProcessExitedEventHandler(M, R) \
  M(Invoke, (ICoreWebView2Environment * sender, ICoreWebView2BrowserProcessExitedEventArgs * args))
QUENORA_WV2_INTERFACE(ICoreWebView2BrowserProcessExitedEventHandler, IUnknown,
                      "FA504257-A216-4911-A860-FE8825712861");

#define QUENORA_WV2_SLOTS_ICoreWebView2ClearBrowsingDataCompletedHandler(M, R) \
  M(Invoke, (HRESULT error_code))
QUENORA_WV2_INTERFACE(ICoreWebView2ClearBrowsingDataCompletedHandler, IUnknown,
                      "E9710A06-1D1D-49B2-8234-226F35846AE5");

// The sender is the controller, not the core web view.
#define QUENORA_WV2_SLOTS_ICoreWebView2AcceleratorKeyPressedEventHandler(M, R) \
  M(Invoke, (ICoreWebView2Controller * sender, ICoreWebView2AcceleratorKeyPressedEventArgs * args))
QUENORA_WV2_INTERFACE(ICoreWebView2AcceleratorKeyPressedEventHandler, IUnknown,
                      "B29C7E28-FA79-41A8-8E44-65811C76DCB2");

// The method's result as JSON text, owned by the runtime.
#define QUENORA_WV2_SLOTS_ICoreWebView2CallDevToolsProtocolMethodCompletedHandler(M, R) \
  M(Invoke, (HRESULT error_code, LPCWSTR result_as_json))
QUENORA_WV2_INTERFACE(ICoreWebView2CallDevToolsProtocolMethodCompletedHandler, IUnknown,
                      "5C4889F0-5EF6-4C5A-952C-D8F1B92D0574");

// ---------------------------------------------------------------------------
// Finding the runtime and creating the environment.

// Environment variables that choose the runtime and its profile.
// WebView2Loader.dll reads them; when the shell creates the environment
// without that loader it has to apply them itself.
namespace env {
inline constexpr wchar_t kBrowserExecutableFolder[] = L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";
inline constexpr wchar_t kUserDataFolder[] = L"WEBVIEW2_USER_DATA_FOLDER";
inline constexpr wchar_t kReleaseChannelPreference[] = L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE";
}  // namespace env

// Microsoft's loader DLL, when it is present beside the program or on the
// search path. Its exports are extern "C" __stdcall functions; look them up
// by these names.
namespace loader {
inline constexpr wchar_t kDllName[] = L"WebView2Loader.dll";

inline constexpr char kCreateEnvironmentWithOptions[] = "CreateCoreWebView2EnvironmentWithOptions";
using CreateEnvironmentWithOptionsFn = HRESULT(STDAPICALLTYPE*)(
    PCWSTR browser_executable_folder, PCWSTR user_data_folder,
    ICoreWebView2EnvironmentOptions* environment_options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environment_created_handler);

inline constexpr char kCreateEnvironment[] = "CreateCoreWebView2Environment";
using CreateEnvironmentFn = HRESULT(STDAPICALLTYPE*)(
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environment_created_handler);

// The version string is CoTaskMemAlloc'd: CoTaskMemFree it.
inline constexpr char kGetAvailableBrowserVersionString[] =
    "GetAvailableCoreWebView2BrowserVersionString";
using GetAvailableBrowserVersionStringFn =
    HRESULT(STDAPICALLTYPE*)(PCWSTR browser_executable_folder, LPWSTR* version_info);

inline constexpr char kGetAvailableBrowserVersionStringWithOptions[] =
    "GetAvailableCoreWebView2BrowserVersionStringWithOptions";
using GetAvailableBrowserVersionStringWithOptionsFn = HRESULT(STDAPICALLTYPE*)(
    PCWSTR browser_executable_folder, ICoreWebView2EnvironmentOptions* environment_options,
    LPWSTR* version_info);

inline constexpr char kCompareBrowserVersions[] = "CompareBrowserVersions";
using CompareBrowserVersionsFn = HRESULT(STDAPICALLTYPE*)(PCWSTR version1, PCWSTR version2,
                                                          int* result);
}  // namespace loader

// Without the loader DLL: find the runtime's own client DLL and call its
// entry point directly.
namespace runtime {

// The installed (evergreen) runtime records its folder under this key, which
// is read first under HKEY_LOCAL_MACHINE, then under HKEY_CURRENT_USER, in
// the 32-bit registry view. The string value kInstallFolderValue is the
// install folder, whose last path component is the runtime version.
inline constexpr wchar_t kClientStateKey[] =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
inline constexpr REGSAM kClientStateAccess = KEY_READ | KEY_WOW64_32KEY;
inline constexpr wchar_t kInstallFolderValue[] = L"EBWebView";

// What installers check instead: the string value kInstalledVersionValue
// under this key holds the installed version; missing, empty or "0.0.0.0"
// means not installed.
inline constexpr wchar_t kClientsKey[] =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
inline constexpr wchar_t kInstalledVersionValue[] = L"pv";

// Client ids of the stable runtime and of the preview channels (Beta, Dev,
// Canary). Whether the preview channels record kInstallFolderValue under
// ClientState the same way has not been confirmed.
inline constexpr wchar_t kStableClientId[] = L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
inline constexpr wchar_t kBetaClientId[] = L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}";
inline constexpr wchar_t kDevClientId[] = L"{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}";
inline constexpr wchar_t kCanaryClientId[] = L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}";

// The client DLL, relative to the install folder (installed runtime, with a
// backslash between the two) or to the given browser folder (fixed-version
// runtime), for the architecture of this process.
#if defined(_M_ARM64) || defined(__aarch64__)
#define QUENORA_WV2_ARCH L"arm64"
#elif defined(_M_X64) || defined(__x86_64__)
#define QUENORA_WV2_ARCH L"x64"
#elif defined(_M_IX86) || defined(__i386__)
#define QUENORA_WV2_ARCH L"x86"
#else
#error "WebView2 ships no client DLL for this architecture"
#endif
inline constexpr wchar_t kClientDllRelativePath[] =
    L"EBWebView\\" QUENORA_WV2_ARCH L"\\EmbeddedBrowserWebView.dll";
#undef QUENORA_WV2_ARCH

// A fixed-version runtime's version is the client DLL's product version.
inline constexpr wchar_t kProductVersionQuery[] = L"\\StringFileInfo\\040904B0\\ProductVersion";

// Second argument of the entry point.
enum RuntimeKind : int {
  kInstalledRuntime = 0,     // found through the registry
  kFixedVersionRuntime = 1,  // loaded from a given browser folder
};

// The client DLL's entry point. The first argument is a flag that is passed
// as true; it is declared as a 32-bit BOOL so that every bit of the argument
// is defined whether the DLL reads it as a byte or as a BOOL. The options
// object goes in as its IUnknown. The environment arrives later through the
// handler, as with the loader's function, and lives on in the client DLL:
// keep that DLL loaded for the life of the process, never FreeLibrary it
// once the call has returned.
inline constexpr char kCreateEnvironmentEntry[] = "CreateWebViewEnvironmentWithOptionsInternal";
using CreateEnvironmentEntryFn = HRESULT(STDAPICALLTYPE*)(
    BOOL flag, int runtime_kind, PCWSTR user_data_folder, IUnknown* environment_options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environment_created_handler);

}  // namespace runtime

// Failures worth telling apart. Environment creation fails with
// kUserDataFolderInUse when another running instance uses the same user data
// folder with different options; controller creation reports E_ABORT when
// the parent window is already gone.
inline constexpr HRESULT kUserDataFolderInUse =
    static_cast<HRESULT>(0x80070000u | static_cast<unsigned>(ERROR_INVALID_STATE));

}  // namespace quenora::host::win32::webview2
