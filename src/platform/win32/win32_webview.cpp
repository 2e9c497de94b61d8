// The window's web view: a WebView2 controller in a child window of ours.
// Creation first checks that a runtime is there at all (and tells the user
// when it is not), then makes the environment, the controller and the core
// web view's settings, handlers, request filters and page scripts, running
// the message loop while WebView2 works, and finally starts the first
// navigation.
#include "platform/win32/win32_webview.hpp"

// After windows.h:
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/win32/webview2_callbacks.hpp"
#include "platform/win32/webview2_drop_script.hpp"
#include "platform/win32/webview2_mapping.hpp"
#include "platform/win32/webview2_requests.hpp"
#include "platform/win32/win32_startup_dialog.hpp"
#include "support/utf16.hpp"

namespace quenora::host::win32 {

using namespace webview2;

namespace {

// Where the user gets the runtime: the public download page.
constexpr wchar_t kRuntimeDownloadPage[] =
    L"https://developer.microsoft.com/en-us/microsoft-edge/webview2/";

// Opens a link of the dialog with the system's handler for links.
HRESULT CALLBACK dialog_callback(HWND, UINT notification, WPARAM, LPARAM lparam, LONG_PTR) {
  if (notification == TDN_HYPERLINK_CLICKED && lparam != 0) {
    ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(lparam), nullptr, nullptr,
                  SW_SHOWNORMAL);
  }
  return S_OK;
}

constexpr wchar_t kHostWindowClass[] = L"QuenoraWebViewHost";

// After the user chose to wait for a page that does not respond, how long
// before the question comes again (the runtime reports such a page every
// few seconds).
constexpr ULONGLONG kUnresponsiveQuietMs = 20000;

// The command of the accelerator `key` with these modifiers is in `table`,
// as TranslateAccelerator would find it; none when there is none.
std::optional<WORD> accelerator_command(HACCEL table, UINT key, bool control, bool shift,
                                        bool alt) {
  if (!table) return std::nullopt;
  const int count = CopyAcceleratorTableW(table, nullptr, 0);
  std::vector<ACCEL> entries(static_cast<std::size_t>(std::max(count, 0)));
  if (entries.empty() || CopyAcceleratorTableW(table, entries.data(), count) != count) {
    return std::nullopt;
  }
  for (const ACCEL& entry : entries) {
    if (!(entry.fVirt & FVIRTKEY) || entry.key != key) continue;
    if (((entry.fVirt & FCONTROL) != 0) != control || ((entry.fVirt & FSHIFT) != 0) != shift ||
        ((entry.fVirt & FALT) != 0) != alt) {
      continue;
    }
    return entry.cmd;
  }
  return std::nullopt;
}

std::string hresult_text(const std::string& step, HRESULT result) {
  char text[32];
  std::snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(result));
  return step + " failed with HRESULT " + text;
}

std::string utf8_of(LPWSTR text) { return utf8_from_wide(take_string(text)); }

// The paths of the files the page posted with its message, in order.
std::vector<std::string> posted_files(ICoreWebView2WebMessageReceivedEventArgs* args) {
  std::vector<std::string> paths;
  ComPtr<ICoreWebView2WebMessageReceivedEventArgs> keep(args);
  auto args2 = keep.query<ICoreWebView2WebMessageReceivedEventArgs2>();
  ComPtr<ICoreWebView2ObjectCollectionView> objects;
  UINT32 count = 0;
  if (!args2 || FAILED(args2->get_AdditionalObjects(objects.put())) || !objects ||
      FAILED(objects->get_Count(&count))) {
    return paths;
  }
  for (UINT32 i = 0; i < count; ++i) {
    ComPtr<IUnknown> object;
    if (FAILED(objects->GetValueAtIndex(i, object.put())) || !object) continue;
    auto file = object.query<ICoreWebView2File>();
    LPWSTR path = nullptr;
    if (file && SUCCEEDED(file->get_Path(&path)) && path) paths.push_back(utf8_of(path));
  }
  return paths;
}

}  // namespace

bool webview2_runtime_available() { return installed_runtime()->runtime_available(); }

namespace {

// An "Error" task dialog whose text is `first`, the download page's link and
// `last`; a message box with the plain address where task dialogs are missing.
void show_runtime_dialog(HWND owner, const std::wstring& first, const std::wstring& last) {
  const std::wstring link =
      std::wstring(L"<a href=\"") + kRuntimeDownloadPage + L"\">" + kRuntimeDownloadPage + L"</a>";
  // Task dialogs live in version 6 of the common controls, which the
  // program's manifest selects; looked up at run time so that a process
  // without that manifest still starts (and gets a plain message box).
  using TaskDialogIndirectFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
  HMODULE controls = LoadLibraryW(L"comctl32.dll");
  auto task_dialog = controls ? reinterpret_cast<TaskDialogIndirectFn>(reinterpret_cast<void*>(
                                    GetProcAddress(controls, "TaskDialogIndirect")))
                              : nullptr;
  if (task_dialog) {
    const std::wstring text = first + link + last;
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwFlags = TDF_ENABLE_HYPERLINKS;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = L"Error";
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszContent = text.c_str();
    config.pfCallback = &dialog_callback;
    if (SUCCEEDED(task_dialog(&config, nullptr, nullptr, nullptr))) return;
  }
  const std::wstring text = first + kRuntimeDownloadPage + last;
  MessageBoxW(owner, text.c_str(), L"Error", MB_OK | MB_ICONERROR);
}

}  // namespace

void show_missing_runtime_dialog(HWND owner) {
  show_runtime_dialog(owner,
                      L"Could not find the WebView2 Runtime.\n\n"
                      L"Make sure it is installed or download it from ",
                      L"\n\nYou may have it installed on another user account, but it is not "
                      L"available for this one.\n");
}

void show_old_runtime_dialog(HWND owner, const std::wstring& version) {
  show_runtime_dialog(
      owner,
      L"The WebView2 Runtime on this computer is too old for Quenora.\n\n"
      L"This computer has version " +
          version + L"; Quenora needs version " + kTargetCompatibleBrowserVersion +
          L" or newer.\n\n"
          L"Windows Update and Microsoft Edge Update keep the runtime up to date; to update it "
          L"now, install the current runtime from ",
      L" (running Quenora's installer again does the same), then start Quenora again.\n");
}

// ---------------------------------------------------------------------------
// Web contexts

ComPtr<ICoreWebView2Environment> WebView2Contexts::find(const std::wstring& context) const {
  auto it = environments_.find(context);
  return it == environments_.end() ? nullptr : it->second;
}

void WebView2Contexts::keep(const std::wstring& context,
                            ComPtr<ICoreWebView2Environment> environment) {
  // Its browser is watched until it ends, whatever becomes of the context.
  if (auto environment5 = environment.query<ICoreWebView2Environment5>()) {
    Browser browser;
    browser.environment = environment;
    browser.exited = std::make_shared<bool>(false);
    auto exited = browser.exited;
    auto token = std::make_shared<EventRegistrationToken>();
    // Once ended, the watch goes too.
    auto handler = callback<ICoreWebView2BrowserProcessExitedEventHandler>(
        [exited, token](ICoreWebView2Environment* sender,
                        ICoreWebView2BrowserProcessExitedEventArgs*) {
          if (*exited) return S_OK;
          *exited = true;
          ComPtr<ICoreWebView2Environment> ended(sender);
          if (auto ended5 = ended.query<ICoreWebView2Environment5>()) {
            ended5->remove_BrowserProcessExited(*token);
          }
          return S_OK;
        });
    if (SUCCEEDED(environment5->add_BrowserProcessExited(handler.get(), token.get()))) {
      browser.token = *token;
      browsers_.push_back(std::move(browser));
    }
  }
  environments_[context] = std::move(environment);
}

bool WebView2Contexts::release_browsers(Win32Host& host, DWORD timeout_ms) {
  environments_.clear();
  const bool ended = host.pump_until(
      [&] {
        return std::all_of(browsers_.begin(), browsers_.end(),
                           [](const Browser& browser) { return *browser.exited; });
      },
      timeout_ms);
  for (Browser& browser : browsers_) {
    if (*browser.exited) continue;
    if (auto environment5 = browser.environment.query<ICoreWebView2Environment5>()) {
      environment5->remove_BrowserProcessExited(browser.token);
    }
  }
  browsers_.clear();
  return ended;
}

void WebView2Contexts::forget(ICoreWebView2Environment* environment) {
  std::erase_if(environments_,
                [&](const auto& entry) { return entry.second.get() == environment; });
}

// ---------------------------------------------------------------------------
// Creation

Expected<std::unique_ptr<NativeWebView>, std::string> Win32Window::create_webview(
    const WebViewOptions& options, WebViewEvents& events) {
  return Win32WebView::create(*this, options, events);
}

Expected<std::unique_ptr<NativeWebView>, std::string> Win32WebView::create(
    Win32Window& window, const WebViewOptions& options, WebViewEvents& events) {
  Win32Host& host = window.host_;
  if (!host.webview2().source().runtime_available()) {
    const RuntimeProblem problem = host.webview2().source().runtime_problem();
    if (problem.kind == RuntimeProblem::Kind::TooOld) {
      show_old_runtime_dialog(window.hwnd(), problem.version);
      return Unexpected("the WebView2 Runtime is too old (version " +
                        utf8_from_wide(problem.version) + ")");
    }
    show_missing_runtime_dialog(window.hwnd());
    return Unexpected(std::string("the WebView2 Runtime is not installed"));
  }
  std::unique_ptr<Win32WebView> view(new Win32WebView(window, options, events));
  if (!view->host_hwnd_) return Unexpected(view->error_);
  view->start();
  // A runtime that never answers must not leave the user before an empty
  // window: the wait is bounded, and a late answer finds the view gone.
  const DWORD timeout_ms = host.webview2().source().creation_timeout_ms();
  const bool answered = host.pump_until(
      [&] {
        return view->stage_ == Stage::Ready || view->stage_ == Stage::Failed ||
               host.exit_code().has_value();
      },
      timeout_ms);
  if (!answered) {
    view->fail("WebView2 creation (no answer within " + std::to_string(timeout_ms) + " ms)",
               HRESULT_FROM_WIN32(ERROR_TIMEOUT));
  }
  if (view->stage_ == Stage::Failed) {
    // Any failure but a missing runtime: the user is told why.
    show_startup_failure_dialog(
        window.hwnd(), startup_failure_text(view->error_, view->failure_, view->entry_route_));
    return Unexpected(view->error_);
  }
  if (view->stage_ != Stage::Ready) {
    return Unexpected(std::string("the event loop ended before the web view was made"));
  }
  view->show();
  view->current_url_ = options.url;
  const HRESULT navigated = view->core_->Navigate(wide_from_utf8(options.url).c_str());
  if (FAILED(navigated)) return Unexpected(hresult_text("Navigate", navigated));
  return std::unique_ptr<NativeWebView>(std::move(view));
}

Win32WebView::Win32WebView(Win32Window& window, const WebViewOptions& options,
                           WebViewEvents& events)
    : window_(&window),
      host_(window.host_),
      events_(events),
      options_(options),
      alive_(std::make_shared<Win32WebView*>(this)) {
  static const bool registered = [] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &Win32WebView::host_proc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = kHostWindowClass;
    return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  (void)registered;
  RECT area{};
  GetClientRect(window.hwnd(), &area);
  if (options.bounds) {
    follow_window_ = false;
    bounds_ = *options.bounds;
    area = RECT{bounds_.position.x, bounds_.position.y,
                bounds_.position.x + static_cast<LONG>(bounds_.size.width),
                bounds_.position.y + static_cast<LONG>(bounds_.size.height)};
  }
  host_hwnd_ = CreateWindowExW(0, kHostWindowClass, L"", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE,
                               area.left, area.top, area.right - area.left, area.bottom - area.top,
                               window.hwnd(), nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!host_hwnd_) {
    error_ = "cannot create the web view's window (error " + std::to_string(GetLastError()) + ")";
    return;
  }
  SetWindowLongPtrW(host_hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  window.webviews_.push_back(this);
}

Win32WebView::~Win32WebView() {
  close();
  alive_.reset();
}

void Win32WebView::fail(const std::string& step, HRESULT result) {
  if (stage_ == Stage::Failed) return;
  stage_ = Stage::Failed;
  failure_ = result;
  error_ = hresult_text(step, result);
  // A web view made again after its browser stopped has nobody waiting for
  // it: the user is told, and the window stays until the user closes it.
  if (rebuilding_) {
    rebuilding_ = false;
    std::fprintf(stderr, "quenora: the web view cannot be made again: %s\n", error_.c_str());
    show_later(L"The page stopped, and Quenora could not start it again.\n\n" +
               startup_failure_text(error_, failure_, entry_route_) +
               L"\n\nClose the window and start Quenora again.");
  }
}

void Win32WebView::show_later(std::wstring text) {
  std::weak_ptr<Win32WebView*> alive = alive_;
  host_.post([alive, text = std::move(text)] {
    auto self = alive.lock();
    if (!self || !(*self)->window_) return;
    show_startup_failure_dialog((*self)->window_->hwnd(), text);
  });
}

void Win32WebView::page_given_up(const std::string& reason) {
  show_later(L"The page stopped working (" + wide_from_utf8(reason) +
             L") several times in a short while, and Quenora does not load it again.\n\n"
             L"Close the window and start Quenora again. If this keeps happening, repairing "
             L"or reinstalling the WebView2 Runtime may help.");
}

void Win32WebView::start(bool again) {
  stage_ = Stage::Environment;
  EnvironmentSource& source = host_.webview2().source();
  if (!again) {
    profile_deadline_ = GetTickCount64() + source.profile_release_timeout_ms();
    retry_delay_ms_ = 0;
  }
  EnvironmentSettings settings = environment_settings(options_);
  context_ = settings.user_data_folder;
  if (auto known = host_.webview2().find(context_)) {
    environment_ = std::move(known);
    watch_browser_exit();
    start_controller();
    return;
  }
  std::weak_ptr<Win32WebView*> alive = alive_;
  auto done = callback<EnvironmentHandler>(
      [this, alive](HRESULT result, ICoreWebView2Environment* environment) -> HRESULT {
        if (alive.expired() || closed_) return S_OK;
        if (FAILED(result) || !environment) {
          environment_failed(FAILED(result) ? result : E_POINTER);
          return S_OK;
        }
        environment_ = ComPtr<ICoreWebView2Environment>(environment);
        host_.webview2().keep(context_, environment_);
        watch_browser_exit();
        start_controller();
        return S_OK;
      });
  const HRESULT started = source.create(settings, done.get());
  entry_route_ = source.used_runtime_entry();
  if (FAILED(started)) environment_failed(started);
}

void Win32WebView::environment_failed(HRESULT result) {
  // A profile still held by a browser that is ending (this program's last
  // run, or its browser that just crashed) is free again within moments:
  // tried again, sooner at first, until the deadline.
  const bool held = result == kUserDataFolderInUse || result == HRESULT_FROM_WIN32(ERROR_BUSY);
  if (held && host_hwnd_ && GetTickCount64() < profile_deadline_) {
    retry_delay_ms_ = retry_delay_ms_ == 0 ? 50 : std::min<UINT>(retry_delay_ms_ * 2, 1000);
    SetTimer(host_hwnd_, kProfileRetryTimer, retry_delay_ms_, nullptr);
    return;
  }
  fail(entry_route_ ? runtime::kCreateEnvironmentEntry : "CreateCoreWebView2EnvironmentWithOptions",
       result);
}

void Win32WebView::timer(UINT_PTR id) {
  KillTimer(host_hwnd_, id);
  if (closed_) return;
  if (id == kProfileRetryTimer && stage_ == Stage::Environment) {
    start(true);
  } else if (id == kBrowserExitTimer && awaiting_exit_) {
    // No word from the old browser: the new one is tried anyway, and waits
    // for the profile as a start does.
    awaiting_exit_ = false;
    forget_ended_browser();
    start();
  }
}

void Win32WebView::forget_ended_browser() {
  if (!ended_) return;
  if (auto environment5 = ended_.query<ICoreWebView2Environment5>()) {
    environment5->remove_BrowserProcessExited(exit_token_);
  }
  ended_.reset();
  exit_watched_ = false;
}

void Win32WebView::watch_browser_exit() {
  if (exit_watched_) return;
  auto environment5 = environment_.query<ICoreWebView2Environment5>();
  if (!environment5) return;
  browser_exited_ = false;
  std::weak_ptr<Win32WebView*> alive = alive_;
  auto handler = callback<ICoreWebView2BrowserProcessExitedEventHandler>(
      [alive](ICoreWebView2Environment* environment, ICoreWebView2BrowserProcessExitedEventArgs*) {
        if (auto self = alive.lock()) (*self)->browser_exited(environment);
        return S_OK;
      });
  exit_watched_ = SUCCEEDED(environment5->add_BrowserProcessExited(handler.get(), &exit_token_));
}

void Win32WebView::browser_exited(ICoreWebView2Environment* environment) {
  const ICoreWebView2Environment* watched = ended_ ? ended_.get() : environment_.get();
  if (environment != watched) return;
  browser_exited_ = true;
  if (!awaiting_exit_) return;
  awaiting_exit_ = false;
  if (host_hwnd_) KillTimer(host_hwnd_, kBrowserExitTimer);
  // Not from inside the runtime's event: the new environment is made after
  // it has returned.
  std::weak_ptr<Win32WebView*> alive = alive_;
  host_.post([alive] {
    auto self = alive.lock();
    if (!self || (*self)->closed_) return;
    (*self)->forget_ended_browser();
    (*self)->start();
  });
}

void Win32WebView::start_controller() {
  stage_ = Stage::Controller;
  std::weak_ptr<Win32WebView*> alive = alive_;
  auto done = callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      [this, alive](HRESULT result, ICoreWebView2Controller* controller) -> HRESULT {
        if (!alive.expired() && !closed_) controller_made(result, controller);
        return S_OK;
      });
  HRESULT started = E_NOINTERFACE;
  // With controller options where the runtime has them: private browsing.
  if (auto environment10 = environment_.query<ICoreWebView2Environment10>()) {
    ComPtr<ICoreWebView2ControllerOptions> controller_options;
    if (SUCCEEDED(environment10->CreateCoreWebView2ControllerOptions(controller_options.put())) &&
        controller_options) {
      controller_options->put_IsInPrivateModeEnabled(options_.incognito ? TRUE : FALSE);
      // Given before the controller exists, the background is there from
      // the controller's first frame.
      if (auto background = first_background_colour()) {
        if (auto options3 = controller_options.query<ICoreWebView2ControllerOptions3>()) {
          options3->put_DefaultBackgroundColor(*background);
        }
      }
      started = environment10->CreateCoreWebView2ControllerWithOptions(
          host_hwnd_, controller_options.get(), done.get());
      if (FAILED(started)) fail("CreateCoreWebView2ControllerWithOptions", started);
      return;
    }
  }
  started = environment_->CreateCoreWebView2Controller(host_hwnd_, done.get());
  if (FAILED(started)) fail("CreateCoreWebView2Controller", started);
}

void Win32WebView::controller_made(HRESULT result, ICoreWebView2Controller* controller) {
  if (FAILED(result) || !controller) {
    fail("CreateCoreWebView2Controller", FAILED(result) ? result : E_POINTER);
    return;
  }
  controller_ = ComPtr<ICoreWebView2Controller>(controller);
  const HRESULT got = controller_->get_CoreWebView2(core_.put());
  if (FAILED(got) || !core_) {
    fail("ICoreWebView2Controller::get_CoreWebView2", FAILED(got) ? got : E_POINTER);
    return;
  }
  if (auto background = first_background_colour()) {
    if (auto controller2 = controller_.query<ICoreWebView2Controller2>()) {
      controller2->put_DefaultBackgroundColor(*background);
      // The theme's colour holds only until the page has painted: after
      // that WebView2's white is what a page without a background of its
      // own was made for.
      theme_background_ = !default_background(options_);
    }
  }
  const HRESULT set_up = set_up_core();
  if (FAILED(set_up)) fail("setting up the web view", set_up);
}

HRESULT Win32WebView::set_up_core() {
  HRESULT hr = apply_settings();
  if (SUCCEEDED(hr)) hr = add_core_handlers();
  if (SUCCEEDED(hr)) hr = add_controller_handlers();
  if (SUCCEEDED(hr)) hr = add_request_filters();
  if (SUCCEEDED(hr)) hr = add_page_scripts();
  return hr;
}

HRESULT Win32WebView::apply_settings() {
  ComPtr<ICoreWebView2Settings> settings;
  HRESULT hr = core_->get_Settings(settings.put());
  if (FAILED(hr) || !settings) return FAILED(hr) ? hr : E_POINTER;
  const CoreSettings wanted = core_settings(options_);
  settings->put_IsStatusBarEnabled(wanted.status_bar);
  settings->put_IsScriptEnabled(wanted.scripts);
  settings->put_IsZoomControlEnabled(wanted.zoom_control);
  settings->put_AreDevToolsEnabled(wanted.dev_tools);
  settings->put_AreDefaultContextMenusEnabled(wanted.context_menus);
  if (wanted.user_agent) {
    if (auto settings2 = settings.query<ICoreWebView2Settings2>()) {
      settings2->put_UserAgent(wanted.user_agent->c_str());
    }
  }
  if (auto settings3 = settings.query<ICoreWebView2Settings3>()) {
    settings3->put_AreBrowserAcceleratorKeysEnabled(wanted.accelerator_keys);
  }
  if (auto settings4 = settings.query<ICoreWebView2Settings4>()) {
    settings4->put_IsGeneralAutofillEnabled(wanted.general_autofill);
  }
  if (auto settings5 = settings.query<ICoreWebView2Settings5>()) {
    settings5->put_IsPinchZoomEnabled(wanted.pinch_zoom);
  }
  if (auto settings6 = settings.query<ICoreWebView2Settings6>()) {
    settings6->put_IsSwipeNavigationEnabled(wanted.swipe_navigation);
  }
  if (auto settings9 = settings.query<ICoreWebView2Settings9>()) {
    settings9->put_IsNonClientRegionSupportEnabled(wanted.non_client_regions);
  }
  return S_OK;
}

// Each handler holds the web view weakly: an event that comes after the web
// view is gone does nothing.
std::function<bool()> Win32WebView::liveness() {
  std::weak_ptr<Win32WebView*> alive = alive_;
  return [alive, this] { return !alive.expired() && !closed_; };
}

HRESULT Win32WebView::add_core_handlers() {
  auto live = liveness();
  EventRegistrationToken token{};
  HRESULT hr = core_->add_WebMessageReceived(
      callback<ICoreWebView2WebMessageReceivedEventHandler>(
          [this, live](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
            if (live()) on_web_message(args);
            return S_OK;
          })
          .get(),
      &token);
  if (FAILED(hr)) return hr;
  hr = core_->add_WebResourceRequested(
      callback<ICoreWebView2WebResourceRequestedEventHandler>(
          [this, live](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
            if (live()) on_resource_request(args);
            return S_OK;
          })
          .get(),
      &token);
  if (FAILED(hr)) return hr;
  hr = core_->add_NavigationStarting(
      callback<ICoreWebView2NavigationStartingEventHandler>(
          [this, live](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
            if (live()) on_navigation_starting(args);
            return S_OK;
          })
          .get(),
      &token);
  if (FAILED(hr)) return hr;
  hr = core_->add_ContentLoading(
      callback<ICoreWebView2ContentLoadingEventHandler>([this, live](
                                                            ICoreWebView2*,
                                                            ICoreWebView2ContentLoadingEventArgs*) {
        if (live()) on_content_loading();
        return S_OK;
      }).get(),
      &token);
  if (FAILED(hr)) return hr;
  hr = core_->add_NavigationCompleted(
      callback<ICoreWebView2NavigationCompletedEventHandler>(
          [this, live](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) {
            if (live()) on_navigation_completed();
            return S_OK;
          })
          .get(),
      &token);
  if (FAILED(hr)) return hr;
  // New windows: handled without a web view, so nothing opens.
  hr = core_->add_NewWindowRequested(
      callback<ICoreWebView2NewWindowRequestedEventHandler>(
          [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
            args->put_Handled(TRUE);
            return S_OK;
          })
          .get(),
      &token);
  if (FAILED(hr)) return hr;
  hr = core_->add_WindowCloseRequested(
      callback<ICoreWebView2WindowCloseRequestedEventHandler>([this, live](ICoreWebView2*,
                                                                           IUnknown*) {
        if (live()) on_close_requested();
        return S_OK;
      }).get(),
      &token);
  if (FAILED(hr)) return hr;
  hr = core_->add_ContainsFullScreenElementChanged(
      callback<ICoreWebView2ContainsFullScreenElementChangedEventHandler>([this, live](
                                                                              ICoreWebView2*,
                                                                              IUnknown*) {
        if (live()) on_fullscreen_changed();
        return S_OK;
      }).get(),
      &token);
  if (FAILED(hr)) return hr;
  if (options_.developer_tools.certificate && host_.certificate_trust()) {
    hr = host_.certificate_trust()(core_.get(), *options_.developer_tools.certificate);
    if (FAILED(hr)) return hr;
  }
  return core_->add_ProcessFailed(
      callback<ICoreWebView2ProcessFailedEventHandler>(
          [this, live](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
            if (live()) on_process_failed(args);
            return S_OK;
          })
          .get(),
      &token);
}

HRESULT Win32WebView::add_controller_handlers() {
  // Key presses go to the browser's own window, in another process, so the
  // message loop never sees them: the browser offers each one here first.
  auto live = liveness();
  EventRegistrationToken token{};
  return controller_->add_AcceleratorKeyPressed(
      callback<ICoreWebView2AcceleratorKeyPressedEventHandler>(
          [this, live](ICoreWebView2Controller*,
                       ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
            if (live()) on_accelerator_key(args);
            return S_OK;
          })
          .get(),
      &token);
}

HRESULT Win32WebView::add_request_filters() {
  // Before the first navigation; on a runtime that has them, for workers'
  // requests too.
  auto core22 = core_.query<ICoreWebView2_22>();
  for (const std::string& scheme : options_.custom_schemes) {
    const std::wstring filter = request_filter(scheme, options_.use_https_scheme);
    const HRESULT hr = core22 ? core22->AddWebResourceRequestedFilterWithRequestSourceKinds(
                                    filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
                                    COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL)
                              : core_->AddWebResourceRequestedFilter(
                                    filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT Win32WebView::add_page_scripts() {
  // The shell's list, in its order (the message shim is its first entry),
  // then the drop script; creation waits until every one is in place.
  stage_ = Stage::Scripts;
  std::vector<std::wstring> scripts;
  for (const std::string& script : options_.init_scripts) scripts.push_back(wide_from_utf8(script));
  scripts.push_back(wide_from_utf8(drop_script(options_.drag_drop)));
  scripts_waiting_ = static_cast<int>(scripts.size());
  auto live = liveness();
  auto added = callback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
      [this, live](HRESULT result, LPCWSTR) {
        if (live()) script_added(result);
        return S_OK;
      });
  for (const std::wstring& script : scripts) {
    const HRESULT hr = core_->AddScriptToExecuteOnDocumentCreated(script.c_str(), added.get());
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

void Win32WebView::script_added(HRESULT result) {
  if (stage_ != Stage::Scripts) return;
  if (FAILED(result)) {
    fail("AddScriptToExecuteOnDocumentCreated", result);
    return;
  }
  if (--scripts_waiting_ > 0) return;
  stage_ = Stage::Ready;
  profile_deadline_ = 0;
  if (rebuilding_) {
    rebuilding_ = false;
    show();
    core_->Navigate(wide_from_utf8(current_url_).c_str());
  }
}

void Win32WebView::show() {
  controller_->put_IsVisible(TRUE);
  fit_to_host();
  if (options_.focus) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

// ---------------------------------------------------------------------------
// Events

void Win32WebView::on_web_message(ICoreWebView2WebMessageReceivedEventArgs* args) {
  LPWSTR source = nullptr;
  LPWSTR message = nullptr;
  if (FAILED(args->get_Source(&source))) return;
  std::string url = utf8_of(source);
  // Only strings travel on the channel; anything else is not ours.
  if (FAILED(args->TryGetWebMessageAsString(&message)) || !message) return;
  std::string text = utf8_of(message);
  if (text.starts_with(kDragMessagePrefix)) {
    on_drag(text, args);
    return;
  }
  events_.message_posted(std::move(url), std::move(text));
}

void Win32WebView::on_drag(std::string_view text, ICoreWebView2WebMessageReceivedEventArgs* args) {
  auto drag = parse_drag_message(text);
  if (!drag || !options_.drag_drop || !window_) return;
  DragEvent event;
  event.kind = drag->kind;
  // From the web view's pixels to the window's client area.
  const RECT at = host_rect();
  event.x = static_cast<double>(drag->x + at.left);
  event.y = static_cast<double>(drag->y + at.top);
  if (event.kind == DragEvent::Kind::Drop) {
    // Paths only from the files themselves; a drop without any is none.
    event.paths = posted_files(args);
    if (event.paths.empty()) return;
  }
  window_->events_.file_drag(event);
}

void Win32WebView::on_resource_request(ICoreWebView2WebResourceRequestedEventArgs* args) {
  // The filters let through only addresses of our schemes' hosts. A request
  // that leaves this handler (or a completed deferral) without a response is
  // sent on to the network, and http://ipc.localhost is the loopback
  // address: every request of ours ends with a response of ours.
  ComPtr<ICoreWebView2WebResourceRequest> request;
  LPWSTR uri = nullptr;
  if (FAILED(args->get_Request(request.put())) || !request || FAILED(request->get_Uri(&uri))) {
    respond_now(args, failure_response(500, "cannot read the request"));
    return;
  }
  auto mapped = map_request_url(utf8_of(uri), options_.custom_schemes, options_.use_https_scheme);
  if (!mapped) return;  // not one of ours (the filters deliver none such)

  auto read = read_request(request.get(), mapped->url);
  if (!read) {
    respond_now(args, read.error() == kBodyTooLargeStatus
                          ? body_too_large_response()
                          : failure_response(500, "cannot read the request"));
    return;
  }

  ComPtr<ICoreWebView2Deferral> deferral;
  if (FAILED(args->GetDeferral(deferral.put())) || !deferral) {
    respond_now(args, failure_response(500, "cannot wait for the answer"));
    return;
  }
  const std::uint64_t id = next_request_++;
  pending_[id] = Pending{ComPtr<ICoreWebView2WebResourceRequestedEventArgs>(args), deferral};

  // The shell answers once, from any thread, or lets go of the responder
  // without an answer; either reaches WebView2 on this thread, and only
  // while the web view lives.
  auto reply = std::make_shared<Reply>(&host_, alive_, id);
  events_.scheme_request(mapped->scheme, std::move(*read),
                         [reply](HttpResponse response) { reply->answer(std::move(response)); });
}

Win32WebView::Reply::~Reply() {
  if (!answered_.exchange(true)) deliver(std::nullopt);
}

void Win32WebView::Reply::answer(HttpResponse response) {
  if (!answered_.exchange(true)) deliver(std::move(response));
}

void Win32WebView::Reply::deliver(std::optional<HttpResponse> response) {
  auto job = [alive = alive_, id = id_, response = std::move(response)]() mutable {
    if (auto self = alive.lock()) (*self)->answer(id, std::move(response));
  };
  if (host_->is_main_thread()) {
    job();
  } else {
    host_->post(std::move(job));
  }
}

void Win32WebView::answer(std::uint64_t id, std::optional<HttpResponse> response) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  Pending pending = std::move(it->second);
  pending_.erase(it);
  finish(pending, response ? *response : unanswered_response());
}

void Win32WebView::finish(Pending& pending, const HttpResponse& response) {
  // A response the runtime will not take becomes a plain failure the page
  // can read. When not even that can be made the deferral stays open: the
  // request then never goes on to the network, and nothing of it is ours.
  if (!environment_) return;
  auto made = make_response(environment_.get(), response);
  if (!made) made = make_response(environment_.get(), failure_response(500, "cannot answer"));
  if (!made || FAILED(pending.args->put_Response(made->get()))) return;
  pending.deferral->Complete();
}

void Win32WebView::respond_now(ICoreWebView2WebResourceRequestedEventArgs* args,
                               const HttpResponse& response) {
  if (!environment_) return;
  auto made = make_response(environment_.get(), response);
  if (!made) made = make_response(environment_.get(), failure_response(500, "cannot answer"));
  if (made) args->put_Response(made->get());
}

void Win32WebView::on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args) {
  LPWSTR uri = nullptr;
  if (FAILED(args->get_Uri(&uri))) return;
  if (!events_.navigation_starting(utf8_of(uri))) args->put_Cancel(TRUE);
}

void Win32WebView::on_content_loading() {
  LPWSTR source = nullptr;
  if (SUCCEEDED(core_->get_Source(&source))) current_url_ = utf8_of(source);
  events_.document_started(current_url_);
}

std::optional<COREWEBVIEW2_COLOR> Win32WebView::first_background_colour() const {
  return first_background(options_, window_ && window_->theme() == Theme::Dark);
}

void Win32WebView::on_navigation_completed() {
  if (!theme_background_) return;
  theme_background_ = false;
  if (auto controller2 = controller_.query<ICoreWebView2Controller2>()) {
    controller2->put_DefaultBackgroundColor(background_color(std::nullopt));
  }
}

void Win32WebView::on_close_requested() {
  // window.close() ends the web view; its window stays.
  close();
  events_.closed_by_script();
}

void Win32WebView::on_fullscreen_changed() {
  BOOL fullscreen = FALSE;
  if (FAILED(core_->get_ContainsFullScreenElement(&fullscreen))) return;
  events_.fullscreen_element_changed(fullscreen != FALSE);
}

void Win32WebView::on_process_failed(ICoreWebView2ProcessFailedEventArgs* args) {
  COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
  if (FAILED(args->get_ProcessFailedKind(&kind))) return;
  if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE) {
    // Raised every few seconds while the page does not respond.
    if (!asking_ && GetTickCount64() >= quiet_until_) {
      asking_ = true;
      std::weak_ptr<Win32WebView*> alive = alive_;
      host_.post([alive] {
        if (auto self = alive.lock()) (*self)->ask_about_unresponsive_page();
      });
    }
    return;
  }
  const auto reason = page_loss_reason(kind);
  if (!reason) return;
  if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
    // Everything made by that browser is dead: the next reload starts anew.
    browser_gone_ = true;
    host_.webview2().forget(environment_.get());
  }
  events_.process_failed(*reason);
}

void Win32WebView::on_accelerator_key(ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
  // The browser offers the keys that are not plain typing (Ctrl or Alt
  // held, Escape, keys that type no character) and waits for the answer:
  // cross-process calls fail until this returns. So what a key means for the
  // window is posted to it, and only the answer, handled or not, is given
  // here: a menu shortcut runs its item, the menu keys open the menus, as
  // the message loop and the system do with the keys they see.
  COREWEBVIEW2_KEY_EVENT_KIND kind{};
  UINT key = 0;
  INT lparam = 0;
  if (FAILED(args->get_KeyEventKind(&kind)) || FAILED(args->get_VirtualKey(&key)) ||
      FAILED(args->get_KeyEventLParam(&lparam))) {
    return;
  }
  const auto held = [](int vk) { return (GetKeyState(vk) & 0x8000) != 0; };
  const bool down = kind == COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN ||
                    kind == COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN;
  if (window_ && down) {
    if (const auto command = accelerator_command(window_->accelerators(), key, held(VK_CONTROL),
                                                 held(VK_SHIFT), held(VK_MENU))) {
      PostMessageW(window_->hwnd(), WM_COMMAND, MAKEWPARAM(*command, 1), 0);
      args->put_Handled(TRUE);
      return;
    }
  }
  if (window_) {
    static constexpr MenuKeys::Kind kinds[] = {MenuKeys::Kind::KeyDown, MenuKeys::Kind::KeyUp,
                                               MenuKeys::Kind::SystemKeyDown,
                                               MenuKeys::Kind::SystemKeyUp};
    const int index = static_cast<int>(kind);
    if (index >= 0 && index < 4) {
      MenuKeys::Window menus;
      menus.has_menu_bar = GetMenu(window_->hwnd()) != nullptr;
      menus.context = window_;
      menus.has_mnemonic = [](const void* window, wchar_t mnemonic) {
        return static_cast<const Win32Window*>(window)->menu_bar_item(mnemonic).has_value();
      };
      if (const auto menu_key =
              menu_keys_.key(kinds[index], key, held(VK_CONTROL), held(VK_SHIFT), menus)) {
        PostMessageW(window_->hwnd(), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(*menu_key));
        args->put_Handled(TRUE);
        return;
      }
    }
  }
  if (kind != COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN) return;
  if (developer_key_press(key)) args->put_Handled(TRUE);
}

// The inspector keys toggle the DevTools: WebView2 opens them in a window
// of the browser process and has no call that closes it or says it is open,
// so the keys close the browser process's windows titled "DevTools" when
// there are any (the title the engine gives them, "DevTools - <address>").
// In the DevTools window itself the keys are the engine's own: F12 closes it.
bool Win32WebView::close_devtools_windows() {
  UINT32 browser = 0;
  if (FAILED(core_->get_BrowserProcessId(&browser)) || browser == 0) return false;
  struct Search {
    DWORD process;
    bool found = false;
  } search{browser};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* search = reinterpret_cast<Search*>(data);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process != search->process) return TRUE;
        wchar_t title[16] = {};
        GetWindowTextW(window, title, 16);
        if (std::wstring_view(title).starts_with(L"DevTools")) {
          PostMessageW(window, WM_CLOSE, 0, 0);
          search->found = true;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A development build's keys, after the window's own shortcuts: the
// developer tools and reload.
bool Win32WebView::developer_key_press(UINT key) {
  const DeveloperTools& tools = options_.developer_tools;
  if (!tools.inspector && !tools.reload_keys) return false;
  std::string name;
  if (key == VK_F12) {
    name = "F12";
  } else if (key == VK_F5) {
    name = "F5";
  } else if (key == 'I' || key == 'R') {
    name = std::string(1, static_cast<char>(key));
  } else {
    return false;
  }
  const auto held = [](int vk) { return (GetKeyState(vk) & 0x8000) != 0; };
  const DeveloperKey action = developer_key(name, held(VK_CONTROL), held(VK_SHIFT), held(VK_MENU));
  if (action == DeveloperKey::Inspector && tools.inspector) {
    if (core_ && stage_ == Stage::Ready && !close_devtools_windows()) core_->OpenDevToolsWindow();
    return true;
  }
  if (action == DeveloperKey::Reload && tools.reload_keys) {
    reload();
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// NativeWebView

void Win32WebView::evaluate_script(const std::string& script) {
  if (core_ && stage_ == Stage::Ready) {
    core_->ExecuteScript(wide_from_utf8(script).c_str(), nullptr);
  }
}

void Win32WebView::reload() {
  if (closed_) return;
  if (browser_gone_) {
    // Asked from inside the runtime's ProcessFailed event: the engine is
    // made again after it has returned.
    if (rebuild_posted_) return;
    rebuild_posted_ = true;
    std::weak_ptr<Win32WebView*> alive = alive_;
    host_.post([alive] {
      if (auto self = alive.lock()) (*self)->rebuild();
    });
    return;
  }
  if (core_ && stage_ == Stage::Ready) core_->Reload();
}

void Win32WebView::rebuild() {
  rebuild_posted_ = false;
  if (closed_ || !browser_gone_) return;
  browser_gone_ = false;
  rebuilding_ = true;
  // The old browser holds the profile until BrowserProcessExited; a new
  // environment made before then fails.
  const bool wait = exit_watched_ && !browser_exited_ && host_hwnd_;
  if (wait) ended_ = environment_;
  release_engine();
  if (!wait) {
    start();
    return;
  }
  awaiting_exit_ = true;
  SetTimer(host_hwnd_, kBrowserExitTimer, host_.webview2().source().profile_release_timeout_ms(),
           nullptr);
}

void Win32WebView::ask_about_unresponsive_page() {
  if (closed_ || !window_ || stage_ != Stage::Ready) {
    asking_ = false;
    return;
  }
  const bool reload_page = ask_wait_or_reload(window_->hwnd());
  asking_ = false;
  if (closed_) return;
  if (reload_page) {
    if (core_ && stage_ == Stage::Ready) core_->Reload();
  } else {
    // The runtime keeps reporting it while the page is busy: the user who
    // chose to wait is asked again only after a while.
    quiet_until_ = GetTickCount64() + kUnresponsiveQuietMs;
  }
}

RECT Win32WebView::host_rect() const {
  RECT rect{};
  if (!host_hwnd_) return rect;
  GetWindowRect(host_hwnd_, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(host_hwnd_), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

WebViewBounds Win32WebView::bounds() const {
  const RECT rect = host_rect();
  return WebViewBounds{PhysicalPosition{rect.left, rect.top},
                       PhysicalSize{static_cast<std::uint32_t>(rect.right - rect.left),
                                    static_cast<std::uint32_t>(rect.bottom - rect.top)}};
}

void Win32WebView::set_bounds(const WebViewBounds& bounds) {
  follow_window_ = false;
  bounds_ = bounds;
  if (host_hwnd_) {
    MoveWindow(host_hwnd_, bounds.position.x, bounds.position.y,
               static_cast<int>(bounds.size.width), static_cast<int>(bounds.size.height), TRUE);
  }
}

void Win32WebView::set_auto_resize(bool follow_window) {
  follow_window_ = follow_window;
  if (follow_window) window_resized();
}

void Win32WebView::set_visible(bool visible) {
  if (host_hwnd_) ShowWindow(host_hwnd_, visible ? SW_SHOW : SW_HIDE);
  if (controller_) controller_->put_IsVisible(visible ? TRUE : FALSE);
}

void Win32WebView::focus() {
  if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

void Win32WebView::set_zoom(double factor) {
  if (controller_) controller_->put_ZoomFactor(factor);
}

void Win32WebView::set_background_color(std::optional<std::uint32_t> rgba) {
  theme_background_ = false;
  if (auto controller2 = controller_.query<ICoreWebView2Controller2>()) {
    controller2->put_DefaultBackgroundColor(background_color(rgba));
  }
}

void Win32WebView::clear_browsing_data() {
  auto core13 = core_.query<ICoreWebView2_13>();
  if (!core13) return;
  ComPtr<ICoreWebView2Profile> profile;
  if (FAILED(core13->get_Profile(profile.put())) || !profile) return;
  if (auto profile2 = profile.query<ICoreWebView2Profile2>()) {
    profile2->ClearBrowsingDataAll(
        callback<ICoreWebView2ClearBrowsingDataCompletedHandler>([](HRESULT) {
          return S_OK;
        }).get());
  }
}

void Win32WebView::run_editing_command(EditingCommand command) {
  // document.execCommand from a script may not touch the clipboard: the
  // engine's own command, attached to the shortcut's key press, runs as the
  // shortcut would.
  if (!core_ || stage_ != Stage::Ready) return;
  const EditingKeys keys = editing_keys(command);
  auto ignore = callback<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler>(
      [](HRESULT, LPCWSTR) { return S_OK; });
  core_->CallDevToolsProtocolMethod(kDispatchKeyEvent, keys.down.c_str(), ignore.get());
  core_->CallDevToolsProtocolMethod(kDispatchKeyEvent, keys.up.c_str(), ignore.get());
}

void Win32WebView::release_engine() {
  if (exit_watched_ && !ended_) {
    if (auto environment5 = environment_.query<ICoreWebView2Environment5>()) {
      environment5->remove_BrowserProcessExited(exit_token_);
    }
  }
  if (!ended_) exit_watched_ = false;
  // Requests still waiting end as the unanswered ones do, before WebView2
  // lets go of them.
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& [id, request] : pending) finish(request, unanswered_response());
  if (controller_) controller_->Close();
  core_.reset();
  controller_.reset();
  environment_.reset();
  stage_ = Stage::Environment;
}

void Win32WebView::close() {
  if (closed_) return;
  closed_ = true;
  if (host_hwnd_) {
    KillTimer(host_hwnd_, kProfileRetryTimer);
    KillTimer(host_hwnd_, kBrowserExitTimer);
  }
  awaiting_exit_ = false;
  forget_ended_browser();
  release_engine();
  if (host_hwnd_) {
    SetWindowLongPtrW(host_hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(host_hwnd_);
    host_hwnd_ = nullptr;
  }
  if (window_) std::erase(window_->webviews_, this);
}

// ---------------------------------------------------------------------------
// The host window

void Win32WebView::fit_to_host() {
  if (!controller_ || !host_hwnd_) return;
  RECT area{};
  GetClientRect(host_hwnd_, &area);
  controller_->put_Bounds(area);
}

void Win32WebView::window_resized() {
  if (!follow_window_ || !host_hwnd_ || !window_) return;
  RECT area{};
  GetClientRect(window_->hwnd(), &area);
  MoveWindow(host_hwnd_, 0, 0, area.right, area.bottom, TRUE);
}

void Win32WebView::window_moved() {
  if (controller_) controller_->NotifyParentWindowPositionChanged();
}

void Win32WebView::window_gone() {
  // The host window went with its parent.
  window_ = nullptr;
  host_hwnd_ = nullptr;
}

LRESULT CALLBACK Win32WebView::host_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<Win32WebView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self && message == WM_SIZE) {
    self->fit_to_host();
    return 0;
  }
  if (self && message == WM_TIMER) {
    self->timer(wparam);
    return 0;
  }
  // Until the engine draws, the area shows the window's background, not
  // whatever was on the screen before.
  if (self && message == WM_ERASEBKGND && self->window_) {
    self->window_->paint_child_background(hwnd, reinterpret_cast<HDC>(wparam));
    return 1;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace quenora::host::win32
