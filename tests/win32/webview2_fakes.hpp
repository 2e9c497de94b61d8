// Fake WebView2 objects built from the shell's own declarations, for tests
// of the Windows web view without a runtime. Every slot of every interface
// answers E_NOTIMPL unless a fake says otherwise. The fakes record what the
// shell asks of them and behave as the runtime documents where the shell
// depends on it: completions and navigation events arrive later through the
// message loop, on a queue of the runtime's own (a timer, so not in step
// with the shell's posted jobs); Navigate and Reload raise
// NavigationStarting, then ContentLoading for the new document, whose
// document-created scripts run in order; request filters decide which
// requests reach the handlers, and a request left without a response goes
// on to the network; a page's fetch of another origin is preflighted and
// checked by the CORS rules; scripts run later, in the document current
// then; the controller offers only the keys the runtime offers, while the
// browser waits; every event keeps all its handlers, each with its own
// token; after the controller's Close() every call fails. A server whose
// certificate the engine cannot verify (server_certificates) raises
// ServerCertificateErrorDetected for each navigation to it, and the handlers'
// action decides: ALWAYS_ALLOW loads the page and is kept for the host and
// the certificate (no event for them again), CANCEL loads nothing, DEFAULT
// (the action the event starts with, and what happens without a handler)
// shows the engine's certificate error page. A handler cannot defer here.
#pragma once

#include <shlwapi.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/com_object.hpp"
#include "platform/win32/com_ptr.hpp"
#include "platform/win32/webview2_abi.hpp"
#include "platform/win32/webview2_callbacks.hpp"
#include "platform/win32/webview2_runtime.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace quenora::host::win32::testing::fake {

using namespace webview2;

// Runs a job later on the test's loop thread.
using Post = std::function<void(std::function<void()>)>;

// The runtime's side of the loop: jobs run from a timer of a window of
// their own, after whatever the shell has posted meanwhile.
class RuntimeQueue {
 public:
  // Creates a message-only window whose timer ticks reach the thread that built the queue, so that
  // thread must pump messages for any job to run.
  RuntimeQueue() {
    // A window class can be registered just once per process under one name, so a function-local
    // static does it for the first queue and later queues reuse the class.
    static const bool registered = [] {
      WNDCLASSEXW window_class{};
      window_class.cbSize = sizeof(window_class);
      window_class.lpfnWndProc = &RuntimeQueue::proc;
      window_class.hInstance = GetModuleHandleW(nullptr);
      window_class.lpszClassName = L"QuenoraFakeRuntimeQueue";
      return RegisterClassExW(&window_class) != 0;
    }();
    (void)registered;
    hwnd_ = CreateWindowExW(0, L"QuenoraFakeRuntimeQueue", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
    // The window holds this object's address from here on, which is why the queue cannot be
    // copied. Messages sent during CreateWindowExW arrive before this line, so proc has to cope
    // with a null pointer.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  // Destroying the window also ends its timer; jobs still waiting are dropped unrun along with the
  // vector. DestroyWindow works only on the thread that created the window.
  ~RuntimeQueue() { DestroyWindow(hwnd_); }
  RuntimeQueue(const RuntimeQueue&) = delete;
  RuntimeQueue& operator=(const RuntimeQueue&) = delete;

  // Setting timer 1 again restarts it instead of adding a second one, so three posts made in quick
  // succession run together, in order, on one tick. WM_TIMER is produced only when the thread has
  // no posted messages left, which puts these jobs behind the shell's own.
  void post(std::function<void()> job) {
    jobs_.push_back(std::move(job));
    SetTimer(hwnd_, 1, USER_TIMER_MINIMUM, nullptr);
  }
  // The returned function captures `this`, so the queue must outlive every fake that was given it
  // and may still post.
  Post poster() {
    return [this](std::function<void()> job) { post(std::move(job)); };
  }
  // Counts only jobs waiting for the next tick: proc takes a batch out before running it, so a job
  // that asks sees true unless something new was posted.
  bool idle() const { return jobs_.empty(); }

 private:
  static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<RuntimeQueue*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && message == WM_TIMER) {
      // A Windows timer repeats until killed. It is killed before the jobs run, because a job may
      // post again and the timer it sets must survive.
      KillTimer(hwnd, 1);
      // The batch is moved out first, so a job can post without disturbing the loop below. What it
      // posts runs on a later tick, not in this one.
      auto jobs = std::move(self->jobs_);
      self->jobs_.clear();
      for (auto& job : jobs) job();
      return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  HWND hwnd_ = nullptr;
  std::vector<std::function<void()>> jobs_;
};

// What a call on a closed controller or its core web view answers.
inline constexpr HRESULT kClosed = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);

// The handlers of one event, each with its own token.
template <class Handler>
class Event {
 public:
  // The counter belongs to the caller and is shared between events: if one event hands out token
  // 1, the next add on another event gets 2. A token passed to the wrong event therefore matches
  // nothing there.
  HRESULT add(Handler* handler, EventRegistrationToken* token, INT64& next_token) {
    if (!handler || !token) return E_POINTER;
    token->value = ++next_token;
    handlers_.push_back({token->value, ComPtr<Handler>(handler)});
    return S_OK;
  }
  // An unknown or already removed token erases nothing and still answers S_OK.
  HRESULT remove(EventRegistrationToken token) {
    std::erase_if(handlers_, [&](const auto& entry) { return entry.first == token.value; });
    return S_OK;
  }
  template <class... Args>
  void raise(Args... args) {
    // With the copy, a handler added during the raise waits for the next event, and one removed
    // during it is still called this time. The copy also keeps each handler alive until the loop
    // ends.
    auto handlers = handlers_;  // a handler may add or remove others
    for (auto& [token, handler] : handlers) handler->Invoke(args...);
  }
  std::size_t size() const { return handlers_.size(); }
  bool empty() const { return handlers_.empty(); }
  void clear() { handlers_.clear(); }

 private:
  std::vector<std::pair<INT64, ComPtr<Handler>>> handlers_;
};

// Whether `text` matches a request filter: `*` stands for any run of
// characters, `?` for one.
inline bool matches_filter(const wchar_t* pattern, const wchar_t* text) {
  // The pattern must cover the whole text, not just a prefix: once it is used up, the text has to
  // be used up too.
  if (*pattern == 0) return *text == 0;
  if (*pattern == L'*') {
    // Tries the rest of the pattern at each position, the end of the text included. For `a*c`
    // against `abbc`, the `c` is tried at `bbc`, `bc` and then `c`, where it matches.
    for (const wchar_t* at = text;; ++at) {
      if (matches_filter(pattern + 1, at)) return true;
      // Checked after the attempt above, so that `*` can also stand for nothing: `a*` matches `a`.
      if (*at == 0) return false;
    }
  }
  // Pattern is left but no text, so neither a literal nor `?` can match: `ab?` does not match
  // `ab`.
  if (*text == 0) return false;
  // Letters are compared without regard to case, in the whole address and not just in the host.
  if (*pattern != L'?' && towlower(*pattern) != towlower(*text)) return false;
  return matches_filter(pattern + 1, text + 1);
}

// Makes a fake, owned by the returned pointer.
template <class T, class... Args>
ComPtr<T> make(Args&&... args) {
  return ComPtr<T>::adopt(new T(std::forward<Args>(args)...));
}

// `parameters` arrives as a parenthesised list and is pasted straight after the name. The bodies
// leave those parameters unused, hence the warning switched off at the top.
#define QUENORA_FAKE_METHOD(name, parameters) \
  HRESULT STDMETHODCALLTYPE name parameters override { return E_NOTIMPL; }
#define QUENORA_FAKE_PLACEHOLDER(name) \
  HRESULT STDMETHODCALLTYPE name() override { return E_NOTIMPL; }
// Pastes the interface name onto the slot-list macro and has that list expand each slot through
// the two macros above. `override` turns any mismatch with the declared interface into a compile
// error.
#define QUENORA_FAKE_SLOTS(Name) \
  QUENORA_WV2_SLOTS_##Name(QUENORA_FAKE_METHOD, QUENORA_FAKE_PLACEHOLDER)

// ---- stubs: every slot E_NOTIMPL ----

struct StubEnvironment : ComObject<ICoreWebView2Environment10> {
  // Each list covers just its own version of the interface, so the whole chain up to the newest
  // has to be named here. A new version needs both a new base and a new line.
  QUENORA_FAKE_SLOTS(ICoreWebView2Environment)
  QUENORA_FAKE_SLOTS(ICoreWebView2Environment2)
  QUENORA_FAKE_SLOTS(ICoreWebView2Environment3)
  QUENORA_FAKE_SLOTS(ICoreWebView2Environment4)
  QUENORA_FAKE_SLOTS(ICoreWebView2Environment5)
  QUENORA_FAKE_SLOTS(ICoreWebView2Environment6)
  QUENORA_FAKE_SLOTS(ICoreWebView2Environment7)
  QUENORA_FAKE_SLOTS(ICoreWebView2Environment8)
  QUENORA_FAKE_SLOTS(ICoreWebView2Environment9)
  QUENORA_FAKE_SLOTS(ICoreWebView2Environment10)
};

struct StubControllerOptions : ComObject<ICoreWebView2ControllerOptions3> {
  QUENORA_FAKE_SLOTS(ICoreWebView2ControllerOptions)
  QUENORA_FAKE_SLOTS(ICoreWebView2ControllerOptions2)
  QUENORA_FAKE_SLOTS(ICoreWebView2ControllerOptions3)
};

struct StubController : ComObject<ICoreWebView2Controller4> {
  QUENORA_FAKE_SLOTS(ICoreWebView2Controller)
  QUENORA_FAKE_SLOTS(ICoreWebView2Controller2)
  QUENORA_FAKE_SLOTS(ICoreWebView2Controller3)
  QUENORA_FAKE_SLOTS(ICoreWebView2Controller4)
};

// The fakes override single methods one level further down. A call the shell starts to make
// without a matching override in Core gets E_NOTIMPL instead of failing to compile.
struct StubCore : ComObject<ICoreWebView2_22> {
  QUENORA_FAKE_SLOTS(ICoreWebView2)
  QUENORA_FAKE_SLOTS(ICoreWebView2_2)
  QUENORA_FAKE_SLOTS(ICoreWebView2_3)
  QUENORA_FAKE_SLOTS(ICoreWebView2_4)
  QUENORA_FAKE_SLOTS(ICoreWebView2_5)
  QUENORA_FAKE_SLOTS(ICoreWebView2_6)
  QUENORA_FAKE_SLOTS(ICoreWebView2_7)
  QUENORA_FAKE_SLOTS(ICoreWebView2_8)
  QUENORA_FAKE_SLOTS(ICoreWebView2_9)
  QUENORA_FAKE_SLOTS(ICoreWebView2_10)
  QUENORA_FAKE_SLOTS(ICoreWebView2_11)
  QUENORA_FAKE_SLOTS(ICoreWebView2_12)
  QUENORA_FAKE_SLOTS(ICoreWebView2_13)
  QUENORA_FAKE_SLOTS(ICoreWebView2_14)
  QUENORA_FAKE_SLOTS(ICoreWebView2_15)
  QUENORA_FAKE_SLOTS(ICoreWebView2_16)
  QUENORA_FAKE_SLOTS(ICoreWebView2_17)
  QUENORA_FAKE_SLOTS(ICoreWebView2_18)
  QUENORA_FAKE_SLOTS(ICoreWebView2_19)
  QUENORA_FAKE_SLOTS(ICoreWebView2_20)
  QUENORA_FAKE_SLOTS(ICoreWebView2_21)
  QUENORA_FAKE_SLOTS(ICoreWebView2_22)
};

struct StubSettings : ComObject<ICoreWebView2Settings9> {
  QUENORA_FAKE_SLOTS(ICoreWebView2Settings)
  QUENORA_FAKE_SLOTS(ICoreWebView2Settings2)
  QUENORA_FAKE_SLOTS(ICoreWebView2Settings3)
  QUENORA_FAKE_SLOTS(ICoreWebView2Settings4)
  QUENORA_FAKE_SLOTS(ICoreWebView2Settings5)
  QUENORA_FAKE_SLOTS(ICoreWebView2Settings6)
  QUENORA_FAKE_SLOTS(ICoreWebView2Settings7)
  QUENORA_FAKE_SLOTS(ICoreWebView2Settings8)
  QUENORA_FAKE_SLOTS(ICoreWebView2Settings9)
};

struct StubProfile : ComObject<ICoreWebView2Profile2> {
  QUENORA_FAKE_SLOTS(ICoreWebView2Profile)
  QUENORA_FAKE_SLOTS(ICoreWebView2Profile2)
};

// ---- settings, profile, responses ----

struct Settings final : StubSettings {
  // Holds only what the host has put. A missing key means the setting was never touched, which
  // OpenDevToolsWindow and press_key read as on.
  std::map<std::string, BOOL> values;
  // Stays nullopt until the host puts a user agent, so a test can tell "never set" from any
  // string.
  std::optional<std::wstring> user_agent;
  HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL v) override { return set("scripts", v); }
  HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL v) override {
    return set("web_messages", v);
  }
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL v) override { return set("status_bar", v); }
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL v) override { return set("dev_tools", v); }
  HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL v) override {
    return set("context_menus", v);
  }
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL v) override {
    return set("zoom_control", v);
  }
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR v) override {
    user_agent = v;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL v) override {
    return set("accelerator_keys", v);
  }
  HRESULT STDMETHODCALLTYPE put_IsGeneralAutofillEnabled(BOOL v) override {
    return set("general_autofill", v);
  }
  HRESULT STDMETHODCALLTYPE put_IsPinchZoomEnabled(BOOL v) override { return set("pinch_zoom", v); }
  HRESULT STDMETHODCALLTYPE put_IsSwipeNavigationEnabled(BOOL v) override {
    return set("swipe_navigation", v);
  }
  HRESULT STDMETHODCALLTYPE put_IsNonClientRegionSupportEnabled(BOOL v) override {
    return set("non_client_regions", v);
  }

 private:
  // The last value put wins; earlier ones are not kept.
  HRESULT set(const char* name, BOOL value) {
    values[name] = value;
    return S_OK;
  }
};

struct Profile final : StubProfile {
  // Must be set before ClearBrowsingDataAll is called with a handler, as calling an empty
  // std::function throws. Environment::next_core does so.
  Post post;
  // Goes up at the call itself, before the completion has been delivered.
  int cleared = 0;
  // Completes later, as the runtime does once the data is gone.
  HRESULT STDMETHODCALLTYPE
  ClearBrowsingDataAll(ICoreWebView2ClearBrowsingDataCompletedHandler* handler) override {
    ++cleared;
    ComPtr<ICoreWebView2ClearBrowsingDataCompletedHandler> done(handler);
    // The handler is optional. The job holds its own reference, so the handler lives until the
    // completion has run.
    if (done) post([done] { done->Invoke(S_OK); });
    return S_OK;
  }
};

struct Response final : ComObject<ICoreWebView2WebResourceResponse> {
  // The interface's methods all answer E_NOTIMPL; a test reads the fields below directly, and
  // Environment::CreateWebResourceResponse fills them.
  QUENORA_FAKE_SLOTS(ICoreWebView2WebResourceResponse)
  int status = 0;
  std::wstring reason;
  std::wstring headers;
  std::string body;
};

struct RequestArgs;

// Completing it hands the request back to the runtime: with the response
// put meanwhile, or, without one, on to the network.
struct Deferral final : ComObject<ICoreWebView2Deferral> {
  // The owner is a plain pointer because RequestArgs already holds its deferrals by ComPtr, and a
  // counted pointer back would keep both alive for good. The args must therefore outlive any
  // Complete().
  explicit Deferral(RequestArgs* owner) : owner(owner) {}
  RequestArgs* owner;
  // Counts refused calls too, so a value above 1 shows that the shell completed the deferral
  // twice.
  int completed = 0;
  HRESULT STDMETHODCALLTYPE Complete() override;
};

// ---- the core web view ----

struct NavigationArgs;
struct PageFetch;

struct Core final : StubCore {
  bool old_runtime = false;  // has no ICoreWebView2_13 or _22
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (old_runtime &&
        (IsEqualIID(iid, IID_ICoreWebView2_22) || IsEqualIID(iid, IID_ICoreWebView2_13))) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return StubCore::QueryInterface(iid, out);
  }
  ComPtr<Settings> settings = make<Settings>();
  ComPtr<Profile> profile = make<Profile>();
  Post post;
  bool closed = false;  // its controller was closed
  std::wstring source;
  std::vector<std::wstring> navigations;  // Navigate, in order
  struct Script {
    std::wstring id;
    std::wstring text;
  };
  std::vector<Script> scripts;  // document-created scripts, in order
  // Each document the web view showed: the scripts that ran in it, and the
  // ones that threw (a property of `window` defined twice).
  struct Document {
    std::wstring url;
    std::vector<std::wstring> ran;
    std::vector<std::wstring> errors;
    std::vector<std::wstring> evaluated;  // ExecuteScript, where it ran
  };
  std::vector<Document> documents;
  std::vector<std::wstring> executed;                                 // ExecuteScript, as called
  std::vector<std::pair<std::wstring, std::wstring>> devtools_calls;  // method, parameters
  // The page's focused text field and the system's clipboard, as the
  // engine's editing commands find them: a key event of Input.dispatchKeyEvent
  // that goes down ("rawKeyDown" or "keyDown") runs the commands it carries
  // on the field, when the browser gets to it.
  struct TextField {
    std::wstring text;
    std::size_t start = 0, end = 0;  // the selection; the caret when equal
    std::vector<std::wstring> undone, redone;
  };
  TextField field;
  std::wstring clipboard;
  void run_editing_commands(const std::wstring& parameters);
  std::vector<std::pair<std::wstring, std::uint32_t>> filters;  // pattern, source kinds
  int reloads = 0;
  int completed_navigations = 0;  // NavigationCompleted raised
  int devtools_windows = 0;       // calls that showed them
  HWND devtools_window = nullptr;
  BOOL fullscreen = FALSE;
  HRESULT script_result = S_OK;
  INT64 next_token = 0;
  Event<ICoreWebView2WebMessageReceivedEventHandler> on_message;
  Event<ICoreWebView2WebResourceRequestedEventHandler> on_request;
  Event<ICoreWebView2NavigationStartingEventHandler> on_navigation;
  Event<ICoreWebView2ContentLoadingEventHandler> on_content;
  Event<ICoreWebView2NavigationCompletedEventHandler> on_completed;
  Event<ICoreWebView2NewWindowRequestedEventHandler> on_new_window;
  Event<ICoreWebView2WindowCloseRequestedEventHandler> on_close;
  Event<ICoreWebView2ContainsFullScreenElementChangedEventHandler> on_fullscreen;
  Event<ICoreWebView2ProcessFailedEventHandler> on_failure;
  Event<ICoreWebView2ServerCertificateErrorDetectedEventHandler> on_certificate_error;
  // The certificates (PEM) of the servers the engine cannot verify, by their
  // host[:port] as the address writes it.
  std::map<std::wstring, std::wstring> server_certificates;
  // ALWAYS_ALLOW decisions kept for the session: host, certificate.
  std::vector<std::pair<std::wstring, std::wstring>> allowed_certificates;
  std::vector<std::wstring> certificate_error_pages;  // navigations that showed one
  // Whether a navigation to `uri` may load, after the certificate check.
  bool server_certificate_accepted(const std::wstring& uri);

  // What a closed controller does: the runtime lets go of every handler.
  void drop_handlers() {
    on_message.clear();
    on_request.clear();
    on_navigation.clear();
    on_content.clear();
    on_completed.clear();
    on_new_window.clear();
    on_close.clear();
    on_fullscreen.clear();
    on_failure.clear();
    on_certificate_error.clear();
  }
  std::size_t handler_count() const {
    return on_message.size() + on_request.size() + on_navigation.size() + on_content.size() +
           on_completed.size() + on_new_window.size() + on_close.size() + on_fullscreen.size() +
           on_failure.size() + on_certificate_error.size();
  }

  // A navigation as the page or the user starts it (a link, a form, a
  // dropped file): later, NavigationStarting; unless a handler cancels it,
  // the new document with its scripts and ContentLoading.
  void navigate_from_page(const std::wstring& uri);
  // A request as the page sends it: it reaches the handlers only when a
  // filter matches its address; false when none does.
  bool send_request(RequestArgs* args);
  // A fetch() of the page at `origin` (scheme://host), as the engine makes
  // it: a request to another origin that is not a simple one goes after a
  // preflight (OPTIONS) that must allow it, and its answer reaches the page
  // only with an Access-Control-Allow-Origin that lets the page read it.
  // The fetch settles later, once the handlers answer.
  std::shared_ptr<PageFetch> fetch_from_page(
      const std::wstring& origin, const std::wstring& url,
      std::vector<std::pair<std::wstring, std::wstring>> headers, const std::string& body);

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** out) override {
    if (closed) return kClosed;
    *out = settings.get();
    (*out)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override {
    if (closed) return kClosed;
    return copy_out(source, out);
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    if (closed) return kClosed;
    if (!uri) return E_INVALIDARG;
    navigations.push_back(uri);
    navigate_from_page(uri);
    return S_OK;
  }
  // With the developer tools off the runtime opens no window. With them, a
  // window of the browser process (this one) titled as the engine titles
  // it; showing them again while one is open brings that one forward.
  HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override {
    if (closed) return kClosed;
    auto it = settings->values.find("dev_tools");
    if (it != settings->values.end() && !it->second) return S_OK;
    ++devtools_windows;
    if (!devtools_shown()) {
      devtools_window = CreateWindowExW(0, L"STATIC", L"DevTools - http://127.0.0.1/", WS_POPUP, 0,
                                        0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* value) override {
    if (!value) return E_POINTER;
    *value = GetCurrentProcessId();
    return S_OK;
  }
  bool devtools_shown() const { return devtools_window && IsWindow(devtools_window); }
  ~Core() override {
    if (devtools_shown()) DestroyWindow(devtools_window);
  }
  HRESULT STDMETHODCALLTYPE Reload() override {
    if (closed) return kClosed;
    ++reloads;
    navigate_from_page(source);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
    if (closed) return kClosed;
    const HRESULT result = script_result;
    std::wstring id = L"script-" + std::to_wstring(scripts.size() + 1);
    if (SUCCEEDED(result)) scripts.push_back({id, script});
    ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> done(handler);
    post([done, result, id] { done->Invoke(result, SUCCEEDED(result) ? id.c_str() : nullptr); });
    return S_OK;
  }
  // The script runs later, in the top document of that moment: a navigation
  // that commits before then takes it into the new document.
  HRESULT STDMETHODCALLTYPE
  ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override {
    if (closed) return kClosed;
    if (!script) return E_INVALIDARG;
    executed.push_back(script);
    ComPtr<Core> self(this);
    ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> done(handler);
    post([self, done, text = std::wstring(script)] {
      if (self->closed) return;
      if (!self->documents.empty()) self->documents.back().evaluated.push_back(text);
      if (done) done->Invoke(S_OK, L"null");
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(
      LPCWSTR method, LPCWSTR parameters,
      ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) override {
    if (closed) return kClosed;
    if (!method || !parameters) return E_INVALIDARG;
    devtools_calls.push_back({method, parameters});
    ComPtr<Core> self(this);
    ComPtr<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler> done(handler);
    post([self, done, method = std::wstring(method), parameters = std::wstring(parameters)] {
      if (self->closed) return;
      if (method == L"Input.dispatchKeyEvent") self->run_editing_commands(parameters);
      if (done) done->Invoke(S_OK, L"{}");
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* out) override {
    if (closed) return kClosed;
    *out = fullscreen;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override {
    if (closed) return kClosed;
    filters.push_back({uri, 0});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) override {
    if (closed) return kClosed;
    if (context != COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL) return E_INVALIDARG;
    filters.push_back({uri, static_cast<std::uint32_t>(kinds)});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Profile(ICoreWebView2Profile** out) override {
    if (closed) return kClosed;
    *out = profile.get();
    (*out)->AddRef();
    return S_OK;
  }
#define QUENORA_FAKE_EVENT(name, Handler, member)                                                  \
  HRESULT STDMETHODCALLTYPE add_##name(Handler* handler, EventRegistrationToken* token) override { \
    if (closed) return kClosed;                                                                    \
    return member.add(handler, token, next_token);                                                 \
  }                                                                                                \
  HRESULT STDMETHODCALLTYPE remove_##name(EventRegistrationToken token) override {                 \
    if (closed) return kClosed;                                                                    \
    return member.remove(token);                                                                   \
  }
  QUENORA_FAKE_EVENT(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler, on_message)
  QUENORA_FAKE_EVENT(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler,
                     on_request)
  QUENORA_FAKE_EVENT(NavigationStarting, ICoreWebView2NavigationStartingEventHandler, on_navigation)
  QUENORA_FAKE_EVENT(ContentLoading, ICoreWebView2ContentLoadingEventHandler, on_content)
  HRESULT STDMETHODCALLTYPE
  add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                          EventRegistrationToken* token) override {
    if (closed) return kClosed;
    return on_completed.add(handler, token, next_token);
  }
  QUENORA_FAKE_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler, on_new_window)
  QUENORA_FAKE_EVENT(WindowCloseRequested, ICoreWebView2WindowCloseRequestedEventHandler, on_close)
  QUENORA_FAKE_EVENT(ContainsFullScreenElementChanged,
                     ICoreWebView2ContainsFullScreenElementChangedEventHandler, on_fullscreen)
  QUENORA_FAKE_EVENT(ProcessFailed, ICoreWebView2ProcessFailedEventHandler, on_failure)
  QUENORA_FAKE_EVENT(ServerCertificateErrorDetected,
                     ICoreWebView2ServerCertificateErrorDetectedEventHandler, on_certificate_error)
#undef QUENORA_FAKE_EVENT
};

// ---- the controller and its options ----

struct ControllerOptions final : StubControllerOptions {
  BOOL in_private = FALSE;
  std::optional<COREWEBVIEW2_COLOR> background;
  HRESULT STDMETHODCALLTYPE put_IsInPrivateModeEnabled(BOOL value) override {
    in_private = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR value) override {
    background = value;
    return S_OK;
  }
};

struct AcceleratorKeyArgs;

struct Controller final : StubController {
  explicit Controller(ComPtr<Core> core) : core(std::move(core)) {}
  ComPtr<Core> core;
  HWND parent = nullptr;
  BOOL visible = FALSE;
  RECT bounds{};
  double zoom = 1.0;
  int focus_moves = 0;
  int position_notes = 0;
  int closed = 0;
  std::optional<COREWEBVIEW2_COLOR> background;
  Event<ICoreWebView2AcceleratorKeyPressedEventHandler> on_accelerator_key;
  std::function<void()> on_close;  // the environment's: its browser ends with its last view

  // A key message that reached the browser's window. The browser offers it
  // to the host only when Ctrl or Alt is held, for Escape, and for keys that
  // type no character (never Shift), and waits meanwhile: the handlers run
  // at once, with `in_key_event` set, and a cross-process call made then
  // fails. A key not offered, or left unhandled, is the page's (`page_keys`).
  // A browser key the host leaves unhandled the browser then acts on
  // itself: F5 / Ctrl+R reload while its accelerator keys are on; F12 /
  // Ctrl+Shift+I open the developer tools while those keys and the
  // developer tools are on.
  void press_key(AcceleratorKeyArgs* args);
  bool in_key_event = false;
  std::vector<UINT> page_keys;
  // What a call to another process answers now.
  HRESULT cross_process_call() const {
    return in_key_event ? RPC_E_CANTCALLOUT_ININPUTSYNCCALL : S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* out) override {
    if (closed) return kClosed;
    *out = visible;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL value) override {
    if (closed) return kClosed;
    visible = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* out) override {
    if (closed) return kClosed;
    *out = bounds;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT value) override {
    if (closed) return kClosed;
    bounds = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double value) override {
    if (closed) return kClosed;
    zoom = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override {
    if (closed) return kClosed;
    if (reason == COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC) ++focus_moves;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                            EventRegistrationToken* token) override {
    if (closed) return kClosed;
    return on_accelerator_key.add(handler, token, core->next_token);
  }
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) override {
    if (closed) return kClosed;
    return on_accelerator_key.remove(token);
  }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
    if (closed) return kClosed;
    ++position_notes;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    if (closed) return kClosed;
    ++closed;
    core->closed = true;
    core->drop_handlers();
    on_accelerator_key.clear();
    if (on_close) on_close();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** out) override {
    if (closed) return kClosed;
    *out = core.get();
    (*out)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR value) override {
    if (closed) return kClosed;
    background = value;
    return S_OK;
  }
};

// ---- the environment ----

// Its browser process ends when its last controller is closed, or when it
// crashes (crash_browser: every core gets ProcessFailed); either way the
// profile folder stays held until BrowserProcessExited has been raised, as
// the runtime releases it only once every process of the browser is gone.
struct Environment final : StubEnvironment {
  Post post;
  bool old_runtime = false;  // answers neither Environment10 nor ICoreWebView2_22 (its cores)
  std::wstring user_data_folder;
  INT64 next_token = 0;
  Event<ICoreWebView2BrowserProcessExitedEventHandler> on_browser_exited;
  bool browser_ending = false;     // crashed or shutting down, the profile still held
  int browser_exits = 0;           // BrowserProcessExited raised so far
  bool end_with_last_view = true;  // false: a normal exit waits for finish_exit()

  // Holds the profile folder `folder` (that the source checks).
  bool holds(const std::wstring& folder) const {
    return browser_ending && user_data_folder == folder;
  }
  // The browser process crashes: ProcessFailed on each open core web view.
  // The profile is released by finish_exit().
  void crash_browser();
  // The last of the browser's processes is gone: BrowserProcessExited, and
  // the profile is free.
  void finish_exit(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind);

  HRESULT STDMETHODCALLTYPE
  add_BrowserProcessExited(ICoreWebView2BrowserProcessExitedEventHandler* handler,
                           EventRegistrationToken* token) override {
    return on_browser_exited.add(handler, token, next_token);
  }
  HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(EventRegistrationToken token) override {
    return on_browser_exited.remove(token);
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (old_runtime && IsEqualIID(iid, IID_ICoreWebView2Environment10)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return StubEnvironment::QueryInterface(iid, out);
  }
  // Filled when creation is asked for, not when it completes, and includes controllers whose
  // completion reports failure.
  std::vector<ComPtr<Controller>> controllers;  // made, in order
  std::vector<ComPtr<ControllerOptions>> controller_options;
  HRESULT controller_result = S_OK;
  HRESULT script_result = S_OK;
  // No HTTP status is negative, so by default nothing is refused.
  int refused_status = -1;  // a status CreateWebResourceResponse refuses

  // The next controller's core web view.
  ComPtr<Core> next_core() {
    auto core = make<Core>();
    core->post = post;
    core->profile->post = post;
    core->script_result = script_result;
    core->old_runtime = old_runtime;
    return core;
  }

  HRESULT STDMETHODCALLTYPE
  CreateCoreWebView2ControllerOptions(ICoreWebView2ControllerOptions** out) override {
    auto options = make<ControllerOptions>();
    // Kept so that a test can see what the shell put on the options, because
    // CreateCoreWebView2ControllerWithOptions ignores the pointer it is given.
    controller_options.push_back(options);
    *out = options.get();
    (*out)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerWithOptions(
      HWND parent, ICoreWebView2ControllerOptions*,
      ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    return make_controller(parent, handler);
  }
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    return make_controller(parent, handler);
  }
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** out) override {
    *out = nullptr;
    if (status == refused_status) return E_INVALIDARG;
    auto response = make<Response>();
    response->status = status;
    // A std::wstring must not be built from a null pointer, so null becomes the empty string.
    response->reason = reason ? reason : L"";
    response->headers = headers ? headers : L"";
    char buffer[4096];
    ULONG read = 0;
    // Drains the stream now, from wherever it stands. S_FALSE counts as success, so a short last
    // block is kept: 5000 bytes come as 4096, then 904, and the read that yields 0 ends the loop.
    // Without a stream the body stays empty.
    while (content && SUCCEEDED(content->Read(buffer, sizeof(buffer), &read)) && read > 0) {
      response->body.append(buffer, read);
    }
    *out = response.get();
    (*out)->AddRef();
    return S_OK;
  }

 private:
  HRESULT make_controller(HWND parent,
                          ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
    auto controller = make<Controller>(next_core());
    controller->parent = parent;
    controllers.push_back(controller);
    controller->on_close = [this] { view_closed(); };
    ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> done(handler);
    const HRESULT result = controller_result;
    post([done, controller, result] {
      done->Invoke(result, SUCCEEDED(result) ? controller.get() : nullptr);
    });
    return S_OK;
  }
  void view_closed() {
    if (browser_ending || !end_with_last_view) return;
    for (auto& controller : controllers) {
      if (!controller->closed) return;
    }
    browser_ending = true;
    ComPtr<Environment> self(this);
    post([self] { self->finish_exit(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_NORMAL); });
  }
};

// Hands out fake environments, completing on the loop as the runtime does.
class Source final : public EnvironmentSource {
 public:
  explicit Source(Post post) : post_(std::move(post)) {}

  std::vector<EnvironmentSettings> created;  // settings of each environment made
  std::vector<ComPtr<Environment>> environments;
  HRESULT start_result = S_OK;
  HRESULT completion_result = S_OK;
  bool old_runtime = false;          // environments without the newer interfaces
  HRESULT controller_result = S_OK;  // for the environments' controllers
  HRESULT script_result = S_OK;      // for their page scripts
  bool available = true;
  RuntimeProblem problem;  // why, when not available
  // Creations refused because another browser held the profile, and how many
  // more to refuse so (a browser of another process that is ending).
  int refused = 0;
  int held_elsewhere = 0;
  DWORD profile_release_timeout = 10000;

  bool runtime_available() override { return available; }
  RuntimeProblem runtime_problem() override { return problem; }
  DWORD profile_release_timeout_ms() const override { return profile_release_timeout; }
  HRESULT create(const EnvironmentSettings& settings, EnvironmentHandler* handler) override {
    if (FAILED(start_result)) return start_result;
    const bool held = std::any_of(environments.begin(), environments.end(), [&](auto& made) {
      return made->holds(settings.user_data_folder);
    });
    if (held || held_elsewhere > 0) {
      if (!held) --held_elsewhere;
      ++refused;
      ComPtr<EnvironmentHandler> done(handler);
      post_([done] { done->Invoke(kUserDataFolderInUse, nullptr); });
      return S_OK;
    }
    created.push_back(settings);
    auto environment = make<Environment>();
    environment->post = post_;
    environment->controller_result = controller_result;
    environment->old_runtime = old_runtime;
    environment->script_result = script_result;
    environment->user_data_folder = settings.user_data_folder;
    environments.push_back(environment);
    ComPtr<EnvironmentHandler> done(handler);
    const HRESULT result = completion_result;
    post_([done, environment, result] {
      done->Invoke(result, SUCCEEDED(result) ? environment.get() : nullptr);
    });
    return S_OK;
  }

 private:
  Post post_;
};

// ---- event arguments ----

class HeaderIterator final : public ComObject<ICoreWebView2HttpHeadersCollectionIterator> {
 public:
  // Works on its own copy of the headers, so changes to the request's list during a walk do not
  // show. Order and repeated names are kept.
  explicit HeaderIterator(std::vector<std::pair<std::wstring, std::wstring>> headers)
      : headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) override {
    // Past the last header both out pointers are left as they were.
    if (at_ >= headers_.size()) return E_INVALIDARG;
    copy_out(headers_[at_].first, name);
    copy_out(headers_[at_].second, value);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* has) override {
    *has = at_ < headers_.size();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveNext(BOOL* has) override {
    // The position starts on the first header and stops at the end. With two headers, MoveNext
    // gives TRUE, then FALSE, and stays FALSE however often it is called.
    if (at_ < headers_.size()) ++at_;
    *has = at_ < headers_.size();
    return S_OK;
  }

 private:
  std::vector<std::pair<std::wstring, std::wstring>> headers_;
  std::size_t at_ = 0;
};

struct StubRequestHeaders : ComObject<ICoreWebView2HttpRequestHeaders> {
  QUENORA_FAKE_SLOTS(ICoreWebView2HttpRequestHeaders)
};
struct RequestHeaders final : StubRequestHeaders {
  std::vector<std::pair<std::wstring, std::wstring>> list;
  // The new iterator goes out without the AddRef the other getters do: the reference it is created
  // with becomes the caller's.
  HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** out) override {
    *out = new HeaderIterator(list);
    return S_OK;
  }
};

struct StubRequest : ComObject<ICoreWebView2WebResourceRequest> {
  QUENORA_FAKE_SLOTS(ICoreWebView2WebResourceRequest)
};
struct Request final : StubRequest {
  std::wstring uri;
  std::wstring method = L"POST";
  ComPtr<RequestHeaders> headers = make<RequestHeaders>();
  ComPtr<IStream> content;  // null: no body
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return copy_out(uri, out); }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* out) override { return copy_out(method, out); }
  HRESULT STDMETHODCALLTYPE get_Content(IStream** out) override {
    *out = content.get();
    // A request without a body answers S_OK with a null stream, so the caller must check the
    // pointer and not just the result.
    if (*out) (*out)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** out) override {
    *out = headers.get();
    (*out)->AddRef();
    return S_OK;
  }
  // SHCreateMemStream copies the bytes, so `body` may go away afterwards. get_Content hands out
  // this one stream each time, and a second reader carries on where the first stopped.
  void set_body(const std::string& body) {
    content = ComPtr<IStream>::adopt(SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()),
                                                       static_cast<UINT>(body.size())));
  }
};

struct StubRequestArgs : ComObject<ICoreWebView2WebResourceRequestedEventArgs2> {
  QUENORA_FAKE_SLOTS(ICoreWebView2WebResourceRequestedEventArgs)
  QUENORA_FAKE_SLOTS(ICoreWebView2WebResourceRequestedEventArgs2)
};
struct RequestArgs final : StubRequestArgs {
  ComPtr<Request> request = make<Request>();
  std::vector<ComPtr<ICoreWebView2WebResourceResponse>> responses;  // every put_Response
  std::vector<ComPtr<Deferral>> deferrals;
  HRESULT deferral_result = S_OK;
  // The runtime sent the request on to the network (it was handed back
  // without a response).
  bool went_to_network = false;
  // Runs once the request is handed back (answered or not), later.
  std::function<void()> on_handed_back;
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** out) override {
    *out = request.get();
    (*out)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    responses.push_back(ComPtr<ICoreWebView2WebResourceResponse>(response));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** out) override {
    *out = nullptr;
    if (FAILED(deferral_result)) return deferral_result;
    auto deferral = make<Deferral>(this);
    deferrals.push_back(deferral);
    *out = deferral.get();
    (*out)->AddRef();
    return S_OK;
  }
  // The last response, as the fake environment made it.
  Response* response() const {
    return responses.empty() ? nullptr : static_cast<Response*>(responses.back().get());
  }
};

struct StubFile : ComObject<ICoreWebView2File> {
  QUENORA_FAKE_SLOTS(ICoreWebView2File)
};
// A DOM File the page passed along: the runtime knows its path.
struct File final : StubFile {
  explicit File(std::wstring path) : path(std::move(path)) {}
  std::wstring path;
  HRESULT STDMETHODCALLTYPE get_Path(LPWSTR* out) override { return copy_out(path, out); }
};

struct StubObjects : ComObject<ICoreWebView2ObjectCollectionView> {
  QUENORA_FAKE_SLOTS(ICoreWebView2ObjectCollectionView)
};
struct Objects final : StubObjects {
  // Entries must not be null, since GetValueAtIndex adds a reference without checking.
  std::vector<ComPtr<IUnknown>> items;
  HRESULT STDMETHODCALLTYPE get_Count(UINT32* out) override {
    *out = static_cast<UINT32>(items.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, IUnknown** out) override {
    *out = nullptr;
    if (index >= items.size()) return E_INVALIDARG;
    *out = items[index].get();
    (*out)->AddRef();
    return S_OK;
  }
};

struct StubMessageArgs : ComObject<ICoreWebView2WebMessageReceivedEventArgs2> {
  QUENORA_FAKE_SLOTS(ICoreWebView2WebMessageReceivedEventArgs)
  QUENORA_FAKE_SLOTS(ICoreWebView2WebMessageReceivedEventArgs2)
};
struct MessageArgs final : StubMessageArgs {
  std::wstring source;
  std::optional<std::wstring> text;  // nullopt: the page posted something else
  // What postMessageWithAdditionalObjects passed along (plain postMessage:
  // an empty collection).
  ComPtr<Objects> objects = make<Objects>();
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override { return copy_out(source, out); }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* out) override {
    *out = nullptr;
    if (!text) return E_INVALIDARG;
    // An empty string is still a string: hand out a real empty buffer.
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text->size() + 1) * sizeof(wchar_t)));
    // The count includes the terminator: for `ab`, three characters are allocated and copied. The
    // caller frees the buffer with CoTaskMemFree.
    std::copy(text->c_str(), text->c_str() + text->size() + 1, copy);
    *out = copy;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  get_AdditionalObjects(ICoreWebView2ObjectCollectionView** out) override {
    *out = objects.get();
    (*out)->AddRef();
    return S_OK;
  }
  void attach_file(const std::wstring& path) {
    auto file = make<File>(path);
    // Stored as IUnknown, so the shell has to ask each entry for ICoreWebView2File, as it would
    // with the runtime's collection.
    objects->items.push_back(ComPtr<IUnknown>(static_cast<ICoreWebView2File*>(file.get())));
  }
};

struct StubNavigationArgs : ComObject<ICoreWebView2NavigationStartingEventArgs> {
  QUENORA_FAKE_SLOTS(ICoreWebView2NavigationStartingEventArgs)
};
struct NavigationArgs final : StubNavigationArgs {
  std::wstring uri;
  // Read once all NavigationStarting handlers have run, so the last put_Cancel decides, and a
  // FALSE can undo an earlier TRUE.
  BOOL cancelled = FALSE;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return copy_out(uri, out); }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancelled = value;
    return S_OK;
  }
};

struct StubNewWindowArgs : ComObject<ICoreWebView2NewWindowRequestedEventArgs> {
  QUENORA_FAKE_SLOTS(ICoreWebView2NewWindowRequestedEventArgs)
};
struct NewWindowArgs final : StubNewWindowArgs {
  // Only recorded: the fake opens no window whichever value is put.
  BOOL handled = FALSE;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }
};

struct StubFailureArgs : ComObject<ICoreWebView2ProcessFailedEventArgs> {
  QUENORA_FAKE_SLOTS(ICoreWebView2ProcessFailedEventArgs)
};
struct FailureArgs final : StubFailureArgs {
  explicit FailureArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind) : kind(kind) {}
  COREWEBVIEW2_PROCESS_FAILED_KIND kind;
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* out) override {
    *out = kind;
    return S_OK;
  }
};

struct StubBrowserExitArgs : ComObject<ICoreWebView2BrowserProcessExitedEventArgs> {
  QUENORA_FAKE_SLOTS(ICoreWebView2BrowserProcessExitedEventArgs)
};
struct BrowserExitArgs final : StubBrowserExitArgs {
  explicit BrowserExitArgs(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind) : kind(kind) {}
  COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind;
  HRESULT STDMETHODCALLTYPE
  get_BrowserProcessExitKind(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND* out) override {
    *out = kind;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* out) override {
    *out = 4242;
    return S_OK;
  }
};

inline void Environment::crash_browser() {
  browser_ending = true;
  for (auto& controller : controllers) {
    if (controller->closed) continue;
    auto args = make<FailureArgs>(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
    controller->core->on_failure.raise(controller->core.get(), args.get());
  }
}

inline void Environment::finish_exit(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind) {
  browser_ending = false;
  ++browser_exits;
  auto args = make<BrowserExitArgs>(kind);
  on_browser_exited.raise(static_cast<ICoreWebView2Environment*>(this), args.get());
}

struct StubContentArgs : ComObject<ICoreWebView2ContentLoadingEventArgs> {
  QUENORA_FAKE_SLOTS(ICoreWebView2ContentLoadingEventArgs)
};
struct ContentArgs final : StubContentArgs {
  // Every document the fake shows counts as loaded without error.
  HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* out) override {
    *out = FALSE;
    return S_OK;
  }
};

struct StubCompletedArgs : ComObject<ICoreWebView2NavigationCompletedEventArgs> {
  QUENORA_FAKE_SLOTS(ICoreWebView2NavigationCompletedEventArgs)
};
struct CompletedArgs final : StubCompletedArgs {
  BOOL success = TRUE;
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* out) override {
    *out = success;
    return S_OK;
  }
};

struct StubCertificate : ComObject<ICoreWebView2Certificate> {
  QUENORA_FAKE_SLOTS(ICoreWebView2Certificate)
};
struct Certificate final : StubCertificate {
  std::wstring pem;
  HRESULT STDMETHODCALLTYPE ToPemEncoding(LPWSTR* out) override {
    if (!out) return E_POINTER;
    return copy_out(pem, out);
  }
};

struct StubCertificateErrorArgs : ComObject<ICoreWebView2ServerCertificateErrorDetectedEventArgs> {
  QUENORA_FAKE_SLOTS(ICoreWebView2ServerCertificateErrorDetectedEventArgs)
};
struct CertificateErrorArgs final : StubCertificateErrorArgs {
  std::wstring uri;
  ComPtr<Certificate> certificate = make<Certificate>();
  COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION action =
      COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION_DEFAULT;
  HRESULT STDMETHODCALLTYPE get_ErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* out) override {
    if (!out) return E_POINTER;
    *out = COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_RequestUri(LPWSTR* out) override {
    if (!out) return E_POINTER;
    return copy_out(uri, out);
  }
  HRESULT STDMETHODCALLTYPE get_ServerCertificate(ICoreWebView2Certificate** out) override {
    if (!out) return E_POINTER;
    *out = certificate.get();
    (*out)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Action(COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION* out) override {
    if (!out) return E_POINTER;
    *out = action;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  put_Action(COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION value) override {
    if (value < COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION_ALWAYS_ALLOW ||
        value > COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION_DEFAULT) {
      return E_INVALIDARG;
    }
    action = value;
    return S_OK;
  }
};

struct StubAcceleratorKeyArgs : ComObject<ICoreWebView2AcceleratorKeyPressedEventArgs> {
  QUENORA_FAKE_SLOTS(ICoreWebView2AcceleratorKeyPressedEventArgs)
};
struct AcceleratorKeyArgs final : StubAcceleratorKeyArgs {
  // The default lparam describes a first press: in a key message's lParam the low word is the
  // repeat count, here 1, and bit 30, clear here, would mean the key was already down.
  AcceleratorKeyArgs(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT key, INT lparam = 1)
      : kind(kind), key(key), lparam(lparam) {}
  COREWEBVIEW2_KEY_EVENT_KIND kind;
  UINT key;
  INT lparam;
  BOOL handled = FALSE;
  HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* out) override {
    *out = kind;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* out) override {
    *out = key;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* out) override {
    *out = lparam;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* out) override {
    *out = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }
};

// Whether the browser offers a key to the host.
inline bool offered_to_host(UINT key) {
  if (key == VK_SHIFT || key == VK_LSHIFT || key == VK_RSHIFT) return false;
  if (key == VK_ESCAPE) return true;
  if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return true;
  return MapVirtualKeyW(key, MAPVK_VK_TO_CHAR) == 0;
}

inline void Controller::press_key(AcceleratorKeyArgs* args) {
  if (closed) return;
  if (!offered_to_host(args->key)) {
    page_keys.push_back(args->key);
    return;
  }
  in_key_event = true;
  on_accelerator_key.raise(this, args);
  in_key_event = false;
  if (args->handled) return;
  page_keys.push_back(args->key);
  if (args->kind != COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN || core->closed) return;
  // A setting the host never put keeps the runtime's default, on.
  auto on = [&](const char* setting) {
    auto it = core->settings->values.find(setting);
    return it == core->settings->values.end() || it->second;
  };
  const bool control = GetKeyState(VK_CONTROL) < 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  if (!on("accelerator_keys")) return;
  if ((args->key == VK_F5 && !control) || (args->key == 'R' && control && !shift)) {
    core->Reload();
  } else if ((args->key == VK_F12 && !control) || (args->key == 'I' && control && shift)) {
    if (on("dev_tools")) core->OpenDevToolsWindow();
  }
}

inline HRESULT STDMETHODCALLTYPE Deferral::Complete() {
  if (completed++ > 0) return E_UNEXPECTED;
  if (owner && owner->responses.empty()) owner->went_to_network = true;
  if (owner && owner->on_handed_back) owner->on_handed_back();
  return S_OK;
}

inline bool Core::server_certificate_accepted(const std::wstring& uri) {
  constexpr std::wstring_view kHttps = L"https://";
  if (uri.compare(0, kHttps.size(), kHttps) != 0) return true;
  const std::size_t end = uri.find_first_of(L"/?#", kHttps.size());
  std::wstring authority =
      uri.substr(kHttps.size(), end == std::wstring::npos ? end : end - kHttps.size());
  if (const auto at = authority.rfind(L'@'); at != std::wstring::npos) {
    authority.erase(0, at + 1);
  }
  const auto served = server_certificates.find(authority);
  if (served == server_certificates.end()) return true;
  const std::wstring host = authority.substr(0, authority.find(L':'));
  const std::pair<std::wstring, std::wstring> decision{host, served->second};
  if (std::find(allowed_certificates.begin(), allowed_certificates.end(), decision) !=
      allowed_certificates.end()) {
    return true;
  }
  // The navigation is reported as failed first, then the event comes.
  auto failed = make<CompletedArgs>();
  failed->success = FALSE;
  on_completed.raise(this, failed.get());
  auto args = make<CertificateErrorArgs>();
  args->uri = uri;
  args->certificate->pem = served->second;
  on_certificate_error.raise(this, args.get());
  if (closed) return false;
  switch (args->action) {
    case COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION_ALWAYS_ALLOW:
      allowed_certificates.push_back(decision);
      return true;
    case COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION_CANCEL:
      return false;
    default:
      certificate_error_pages.push_back(uri);
      return false;
  }
}

inline void Core::navigate_from_page(const std::wstring& uri) {
  ComPtr<Core> self(this);
  post([self, uri] {
    if (self->closed) return;
    auto starting = make<NavigationArgs>();
    starting->uri = uri;
    self->on_navigation.raise(self.get(), starting.get());
    if (starting->cancelled || self->closed) return;
    if (!self->server_certificate_accepted(uri)) return;
    self->source = uri;
    // The document-created scripts run in the new document, in order;
    // defining a property of `window` a second time throws.
    Document document{uri, {}, {}};
    std::vector<std::wstring> defined;
    for (const Script& script : self->scripts) {
      const std::wstring marker = L"Object.defineProperty(window, '";
      const auto at = script.text.find(marker);
      if (at != std::wstring::npos) {
        const auto name_end = script.text.find(L'\'', at + marker.size());
        std::wstring name = script.text.substr(at + marker.size(), name_end - at - marker.size());
        if (std::find(defined.begin(), defined.end(), name) != defined.end()) {
          document.errors.push_back(L"Cannot redefine property: " + name);
          continue;
        }
        defined.push_back(std::move(name));
      }
      document.ran.push_back(script.id);
    }
    self->documents.push_back(std::move(document));
    auto loading = make<ContentArgs>();
    self->on_content.raise(self.get(), loading.get());
    // Loaded (and painted) later still.
    self->post([self] {
      if (self->closed) return;
      ++self->completed_navigations;
      auto completed = make<CompletedArgs>();
      self->on_completed.raise(self.get(), completed.get());
    });
  });
}

inline void Core::run_editing_commands(const std::wstring& parameters) {
  if (parameters.find(L"\"type\":\"rawKeyDown\"") == std::wstring::npos &&
      parameters.find(L"\"type\":\"keyDown\"") == std::wstring::npos) {
    return;
  }
  const std::wstring list = L"\"commands\":[";
  auto at = parameters.find(list);
  if (at == std::wstring::npos) return;
  at += list.size();
  const auto end = parameters.find(L']', at);
  if (end == std::wstring::npos) return;
  TextField& f = field;
  const auto selected = [&] { return f.text.substr(f.start, f.end - f.start); };
  const auto replace_selection = [&](const std::wstring& with) {
    f.undone.push_back(f.text);
    f.redone.clear();
    f.text.replace(f.start, f.end - f.start, with);
    f.start = f.end = f.start + with.size();
  };
  while (at < end) {
    const auto open = parameters.find(L'"', at);
    if (open == std::wstring::npos || open >= end) break;
    const auto close = parameters.find(L'"', open + 1);
    const std::wstring command = parameters.substr(open + 1, close - open - 1);
    at = close + 1;
    if (command == L"selectAll") {
      f.start = 0;
      f.end = f.text.size();
    } else if (command == L"copy") {
      if (f.end > f.start) clipboard = selected();
    } else if (command == L"cut") {
      if (f.end > f.start) {
        clipboard = selected();
        replace_selection(L"");
      }
    } else if (command == L"paste") {
      replace_selection(clipboard);
    } else if (command == L"undo" && !f.undone.empty()) {
      f.redone.push_back(std::exchange(f.text, f.undone.back()));
      f.undone.pop_back();
      f.start = f.end = f.text.size();
    } else if (command == L"redo" && !f.redone.empty()) {
      f.undone.push_back(std::exchange(f.text, f.redone.back()));
      f.redone.pop_back();
      f.start = f.end = f.text.size();
    }
  }
}

inline bool Core::send_request(RequestArgs* args) {
  if (closed) return false;
  const bool filtered = std::any_of(filters.begin(), filters.end(), [&](const auto& filter) {
    return matches_filter(filter.first.c_str(), args->request->uri.c_str());
  });
  if (!filtered) return false;
  on_request.raise(this, args);
  if (args->deferrals.empty() && args->responses.empty()) args->went_to_network = true;
  if (args->deferrals.empty() && args->on_handed_back) args->on_handed_back();
  return true;
}

// How a page's fetch ended.
struct PageFetch {
  bool settled = false;
  bool rejected = false;          // the page's promise rejects (a TypeError)
  std::string why;                // of a rejection
  ComPtr<RequestArgs> preflight;  // null: none was needed
  ComPtr<RequestArgs> request;    // null: never sent
  int status = 0;
  // The response headers the page can read: the safelisted ones and those
  // the answer exposes.
  std::vector<std::pair<std::wstring, std::wstring>> headers;
  std::string body;
  const std::wstring* header(const std::wstring& name) const {
    for (const auto& [n, v] : headers) {
      if (lstrcmpiW(n.c_str(), name.c_str()) == 0) return &v;
    }
    return nullptr;
  }
};

namespace cors {

inline std::wstring lower(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(towlower(c));
  return text;
}
inline std::wstring trim(const std::wstring& text) {
  const auto first = text.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return L"";
  return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}
// "scheme://host[:port]" of a URL.
inline std::wstring origin_of(const std::wstring& url) {
  const auto scheme_end = url.find(L"://");
  if (scheme_end == std::wstring::npos) return L"";
  const auto path = url.find_first_of(L"/?#", scheme_end + 3);
  return lower(url.substr(0, path));
}
// The response's headers, from the text CreateWebResourceResponse took.
inline std::vector<std::pair<std::wstring, std::wstring>> parse_headers(const std::wstring& text) {
  std::vector<std::pair<std::wstring, std::wstring>> headers;
  std::size_t at = 0;
  while (at < text.size()) {
    auto end = text.find(L"\r\n", at);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring line = text.substr(at, end - at);
    const auto colon = line.find(L':');
    if (colon != std::wstring::npos) {
      headers.push_back({trim(line.substr(0, colon)), trim(line.substr(colon + 1))});
    }
    at = end + 2;
  }
  return headers;
}
inline std::optional<std::wstring> find(
    const std::vector<std::pair<std::wstring, std::wstring>>& headers, const std::wstring& name) {
  for (const auto& [n, v] : headers) {
    if (lower(n) == lower(name)) return v;
  }
  return std::nullopt;
}
inline std::vector<std::wstring> list(const std::wstring& text) {
  std::vector<std::wstring> items;
  std::size_t at = 0;
  while (at <= text.size()) {
    auto end = text.find(L',', at);
    if (end == std::wstring::npos) end = text.size();
    auto item = lower(trim(text.substr(at, end - at)));
    if (!item.empty()) items.push_back(item);
    at = end + 1;
  }
  return items;
}
// A request header a page may send to another origin without asking first.
inline bool safelisted_request_header(const std::wstring& name, const std::wstring& value) {
  const std::wstring n = lower(name);
  if (n == L"accept" || n == L"accept-language" || n == L"content-language") return true;
  if (n != L"content-type") return false;
  const std::wstring type = lower(trim(value.substr(0, value.find(L';'))));
  return type == L"application/x-www-form-urlencoded" || type == L"multipart/form-data" ||
         type == L"text/plain";
}
inline bool safelisted_response_header(const std::wstring& name) {
  for (const wchar_t* safe : {L"cache-control", L"content-language", L"content-length",
                              L"content-type", L"expires", L"last-modified", L"pragma"}) {
    if (lower(name) == safe) return true;
  }
  return false;
}
// Whether an answer lets the page at `origin` read it.
inline bool allows_origin(const std::vector<std::pair<std::wstring, std::wstring>>& headers,
                          const std::wstring& origin) {
  const auto allowed = find(headers, L"Access-Control-Allow-Origin");
  return allowed && (*allowed == L"*" || lower(*allowed) == origin);
}

}  // namespace cors

inline std::shared_ptr<PageFetch> Core::fetch_from_page(
    const std::wstring& origin, const std::wstring& url,
    std::vector<std::pair<std::wstring, std::wstring>> headers, const std::string& body) {
  auto fetch = std::make_shared<PageFetch>();
  ComPtr<Core> self(this);
  const std::wstring page_origin = cors::lower(origin);
  const bool cross_origin = cors::origin_of(url) != page_origin;
  auto reject = [fetch](std::string why) {
    fetch->settled = fetch->rejected = true;
    fetch->why = std::move(why);
  };
  // The request itself, once allowed.
  auto send = [self, fetch, url, headers, body, page_origin, cross_origin, reject] {
    auto args = make<RequestArgs>();
    args->request->uri = url;
    args->request->method = L"POST";
    args->request->headers->list = headers;
    args->request->headers->list.push_back({L"Origin", page_origin});
    args->request->set_body(body);
    fetch->request = args;
    RequestArgs* raw = args.get();
    args->on_handed_back = [self, fetch, raw, page_origin, cross_origin, reject] {
      self->post([fetch, raw, page_origin, cross_origin, reject] {
        Response* response = raw->response();
        if (!response) return reject("the network has nothing at that address");
        const auto answer = cors::parse_headers(response->headers);
        if (cross_origin && !cors::allows_origin(answer, page_origin)) {
          return reject("no Access-Control-Allow-Origin for the page");
        }
        std::vector<std::wstring> exposed;
        if (auto listed = cors::find(answer, L"Access-Control-Expose-Headers")) {
          exposed = cors::list(*listed);
        }
        for (const auto& [name, value] : answer) {
          const bool readable =
              !cross_origin || cors::safelisted_response_header(name) ||
              std::find(exposed.begin(), exposed.end(), cors::lower(name)) != exposed.end();
          if (readable) fetch->headers.push_back({name, value});
        }
        fetch->status = response->status;
        fetch->body = response->body;
        fetch->settled = true;
      });
    };
    if (!self->send_request(raw)) {
      raw->went_to_network = true;
      self->post([reject] { reject("the network has nothing at that address"); });
    }
  };
  std::vector<std::wstring> unsafe;
  for (const auto& [name, value] : headers) {
    if (!cors::safelisted_request_header(name, value)) unsafe.push_back(cors::lower(name));
  }
  if (!cross_origin || unsafe.empty()) {
    send();
    return fetch;
  }
  // The preflight: may the page POST these headers?
  std::sort(unsafe.begin(), unsafe.end());
  std::wstring requested;
  for (const auto& name : unsafe) requested += (requested.empty() ? L"" : L",") + name;
  auto preflight = make<RequestArgs>();
  preflight->request->uri = url;
  preflight->request->method = L"OPTIONS";
  preflight->request->headers->list = {{L"Origin", page_origin},
                                       {L"Access-Control-Request-Method", L"POST"},
                                       {L"Access-Control-Request-Headers", requested}};
  fetch->preflight = preflight;
  RequestArgs* raw = preflight.get();
  preflight->on_handed_back = [self, raw, unsafe, page_origin, reject, send] {
    self->post([raw, unsafe, page_origin, reject, send] {
      Response* response = raw->response();
      if (!response) return reject("the preflight found nothing at that address");
      const auto answer = cors::parse_headers(response->headers);
      if (response->status < 200 || response->status > 299) {
        return reject("the preflight was answered " + std::to_string(response->status));
      }
      if (!cors::allows_origin(answer, page_origin)) {
        return reject("the preflight has no Access-Control-Allow-Origin for the page");
      }
      const auto allowed =
          cors::list(cors::find(answer, L"Access-Control-Allow-Headers").value_or(L""));
      const bool any = std::find(allowed.begin(), allowed.end(), L"*") != allowed.end();
      for (const auto& name : unsafe) {
        if (!any && std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
          return reject("the preflight does not allow the header " +
                        std::string(name.begin(), name.end()));
        }
      }
      send();
    });
  };
  if (!send_request(raw)) {
    raw->went_to_network = true;
    post([reject] { reject("the preflight found nothing at that address"); });
  }
  return fetch;
}

}  // namespace quenora::host::win32::testing::fake

namespace quenora::host::win32 {
// A specialisation must sit in the namespace of its template, so the fake namespace is closed and
// reopened around these two. They have to come before SizedStream, which uses ComObject<IStream>.
template <>
struct com_interface<ISequentialStream> {
  static const IID& iid() { return IID_ISequentialStream; }
  using base = IUnknown;
};
template <>
struct com_interface<IStream> {
  static const IID& iid() { return IID_IStream; }
  using base = ISequentialStream;
};
}  // namespace quenora::host::win32

namespace quenora::host::win32::testing::fake {

// A request body that says it is `size` bytes long and hands out zeros.
class SizedStream final : public ComObject<IStream> {
 public:
  explicit SizedStream(ULONGLONG size) : size_(size) {}
  // Doubles as the read position, and shows a test how much of the body the shell really fetched.
  ULONGLONG bytes_read = 0;

  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG count, ULONG* read) override {
    // The minimum is taken in 64 bits and is at most `count`, so narrowing it to ULONG loses
    // nothing. With size 10 and reads of 4, it yields 4, 4, 2 and then 0.
    const ULONG n = static_cast<ULONG>(std::min<ULONGLONG>(count, size_ - bytes_read));
    std::memset(buffer, 0, n);
    bytes_read += n;
    // ISequentialStream lets the caller pass null here.
    if (read) *read = n;
    // S_FALSE marks a short read and is still a success code, so a caller that tests SUCCEEDED
    // must look at the byte count to find the end.
    return n < count ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  // The body can be read once, front to back; a shell that tries to rewind it gets an error.
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                   ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return E_NOTIMPL;
  }
  // Reports the claimed size without any data behind it, so a huge body costs no memory. The name
  // stays null, which leaves the caller nothing to free.
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = size_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

 private:
  ULONGLONG size_;
};

#pragma GCC diagnostic pop

}  // namespace quenora::host::win32::testing::fake
