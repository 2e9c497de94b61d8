// The Windows loop: a message loop on the main thread, a job queue woken
// through a message-only window, process scaling awareness, monitors and the
// cursor.
#include "platform/win32/win32_host.hpp"

#include <shellscalingapi.h>

#include <utility>

#include "platform/win32/win32_webview.hpp"
#include "support/utf16.hpp"

namespace quenora::host::win32 {
namespace {

constexpr UINT kWakeMessage = WM_APP + 1;
constexpr wchar_t kQueueClass[] = L"QuenoraJobQueue";

template <typename F>
F system_function(const wchar_t* module, const char* name) {
  HMODULE handle = GetModuleHandleW(module);
  if (handle == nullptr) handle = LoadLibraryW(module);
  if (handle == nullptr) return nullptr;
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(handle, name)));
}

BOOL CALLBACK collect_monitor(HMONITOR handle, HDC, LPRECT, LPARAM data) {
  reinterpret_cast<std::vector<Monitor>*>(data)->push_back(describe_monitor(handle));
  return TRUE;
}

}  // namespace

Monitor describe_monitor(HMONITOR handle) {
  Monitor monitor;
  MONITORINFOEXW info{};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(handle, &info)) return monitor;
  monitor.name = utf8_from_wide(info.szDevice);
  const RECT& r = info.rcMonitor;
  const RECT& w = info.rcWork;
  monitor.position = {r.left, r.top};
  monitor.size = {static_cast<std::uint32_t>(r.right - r.left),
                  static_cast<std::uint32_t>(r.bottom - r.top)};
  monitor.work_area_position = {w.left, w.top};
  monitor.work_area_size = {static_cast<std::uint32_t>(w.right - w.left),
                            static_cast<std::uint32_t>(w.bottom - w.top)};
  monitor.scale_factor = monitor_scale(handle);
  return monitor;
}

HMONITOR find_monitor(const Monitor& wanted) {
  HMONITOR handle =
      MonitorFromPoint(POINT{wanted.position.x, wanted.position.y}, MONITOR_DEFAULTTONULL);
  if (handle == nullptr) return nullptr;
  const Monitor found = describe_monitor(handle);
  return found.position == wanted.position && found.size == wanted.size ? handle : nullptr;
}

double monitor_scale(HMONITOR monitor) {
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);
  static const auto get_dpi =
      system_function<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
  UINT x = 0, y = 0;
  if (get_dpi && monitor && SUCCEEDED(get_dpi(monitor, MDT_EFFECTIVE_DPI, &x, &y)) && x > 0) {
    return x / 96.0;
  }
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi / 96.0 : 1.0;
}

void restrict_dll_search() {
  // Libraries named without a path come from the program's folder and the
  // system's; never from the current directory or PATH.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  SetDllDirectoryW(L"");
}

void declare_dpi_awareness() {
  // Once per process. A failure is no error: the process may already have
  // its awareness (a manifest or an earlier call), and an older system
  // offers only the older calls. Wine 8 refuses the version 2 context with
  // error 87.
  static const bool declared = [] {
    using SetContextFn = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    using SetAwarenessFn = HRESULT(WINAPI*)(PROCESS_DPI_AWARENESS);
    using SetAwareFn = BOOL(WINAPI*)();
    if (auto set_context =
            system_function<SetContextFn>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
      if (set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return true;
      if (set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE)) return true;
    }
    if (auto set_awareness =
            system_function<SetAwarenessFn>(L"shcore.dll", "SetProcessDpiAwareness")) {
      HRESULT hr = set_awareness(PROCESS_PER_MONITOR_DPI_AWARE);
      if (SUCCEEDED(hr) || hr == E_ACCESSDENIED) return true;
    }
    if (auto set_aware = system_function<SetAwareFn>(L"user32.dll", "SetProcessDPIAware")) {
      return set_aware() != FALSE;
    }
    return false;
  }();
  (void)declared;
}

Win32Host::Win32Host() : main_thread_(std::this_thread::get_id()) {
  // Before anything else: the DLL search, then the scaling awareness, which
  // fixes the scale of every window made after it (the message window
  // below) and of the system metrics read from here on (the icon sizes).
  restrict_dll_search();
  declare_dpi_awareness();
  // The shell's objects (the taskbar list, later the web view) want a
  // single-threaded apartment on the thread that owns the windows.
  com_ready_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &Win32Host::queue_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kQueueClass;
  RegisterClassExW(&wc);  // fails harmlessly when a second host registers it again
  queue_window_ = CreateWindowExW(0, kQueueClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  wc.hInstance, nullptr);
  if (queue_window_)
    SetWindowLongPtrW(queue_window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32Host::~Win32Host() {
  // WebView2 objects go before COM does.
  webview2_.reset();
  if (queue_window_) {
    SetWindowLongPtrW(queue_window_, GWLP_USERDATA, 0);
    DestroyWindow(queue_window_);
  }
  if (com_ready_) CoUninitialize();
}

Expected<void, std::string> Win32Host::start_window_system() {
  if (queue_window_ == nullptr) {
    return Unexpected(std::string("cannot create the message window (error ") +
                      std::to_string(GetLastError()) + ")");
  }
  return {};
}

LRESULT CALLBACK Win32Host::queue_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kWakeMessage) {
    auto* host = reinterpret_cast<Win32Host*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (host) host->run_jobs();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void Win32Host::run_jobs() {
  // Only the jobs queued so far: a job that posts another lets messages in
  // between, so the loop never starves the windows. One job is taken at a
  // time, so a job that pumps messages itself (waiting for something) runs
  // the later jobs in their order.
  std::size_t count = 0;
  {
    std::lock_guard lock(mutex_);
    count = jobs_.size();
    wake_posted_ = false;
  }
  for (; count > 0; --count) {
    std::function<void()> job;
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      // Ending: what is left is dropped with the loop.
      if (exit_code_ || jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      // A job that pumps messages finds the rest of the queue woken.
      if (!jobs_.empty() && !wake_posted_) wake = wake_posted_ = true;
    }
    if (wake) PostMessageW(queue_window_, kWakeMessage, 0, 0);
    if (job) job();
  }
}

void Win32Host::post(std::function<void()> job) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (!wake_posted_) wake = wake_posted_ = true;
  }
  if (wake && queue_window_) PostMessageW(queue_window_, kWakeMessage, 0, 0);
}

void Win32Host::exit(int code) {
  {
    std::lock_guard lock(mutex_);
    if (!exit_code_) exit_code_ = code;
  }
  // Wakes a loop that waits in GetMessage.
  if (queue_window_) PostMessageW(queue_window_, WM_NULL, 0, 0);
}

std::optional<int> Win32Host::exit_code() const {
  std::lock_guard lock(mutex_);
  return exit_code_;
}

WebView2Contexts& Win32Host::webview2() {
  if (!webview2_) webview2_ = std::make_unique<WebView2Contexts>(webview2::installed_runtime());
  return *webview2_;
}

bool Win32Host::is_main_thread() const { return std::this_thread::get_id() == main_thread_; }

bool Win32Host::dispatch(MSG& msg) {
  if (msg.message == WM_QUIT) return false;
  // A key press that is a menu accelerator of its top-level window becomes
  // that window's WM_COMMAND.
  if (msg.hwnd && msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
    HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    auto* window = root ? static_cast<Win32Window*>(GetPropW(root, kWindowProperty)) : nullptr;
    if (window && window->accelerators() &&
        TranslateAcceleratorW(root, window->accelerators(), &msg)) {
      return true;
    }
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
  return true;
}

int Win32Host::run(std::function<void()> on_ready) {
  post(std::move(on_ready));
  MSG msg;
  while (!exit_code()) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      // WM_QUIT from elsewhere ends the loop as an exit request would.
      exit(static_cast<int>(msg.wParam));
      break;
    }
    dispatch(msg);
  }
  const int code = exit_code().value_or(0);
  release_webviews();
  return code;
}

void Win32Host::release_webviews() {
  if (!webview2_) return;
  // Every web view still open closes its controller; then each browser is
  // given the time to end and let go of its profile folder, so that the
  // next start (or an uninstaller's "remove my data") finds it free.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM) -> BOOL {
        if (auto* window = static_cast<Win32Window*>(GetPropW(hwnd, kWindowProperty))) {
          for (Win32WebView* webview : std::vector<Win32WebView*>(window->webviews_)) {
            webview->close();
          }
        }
        return TRUE;
      },
      0);
  webview2_->release_browsers(*this, kBrowserExitTimeoutMs);
}

bool Win32Host::pump_until(const std::function<bool()>& done, DWORD timeout_ms) {
  const ULONGLONG deadline = GetTickCount64() + timeout_ms;
  MSG msg;
  while (!done()) {
    ULONGLONG now = GetTickCount64();
    if (now >= deadline) return false;
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadline - now), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!dispatch(msg)) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return done();
      }
      if (done()) return true;
    }
  }
  return true;
}

Expected<std::unique_ptr<NativeWindow>, std::string> Win32Host::create_window(
    const WindowOptions& options, WindowEvents& events) {
  auto window = std::make_unique<Win32Window>(*this, events);
  auto made = window->create(options);
  if (!made) return Unexpected(made.error());
  return std::unique_ptr<NativeWindow>(std::move(window));
}

Expected<std::unique_ptr<NativeMenu>, std::string> Win32Host::create_menu(const MenuSpec& menu,
                                                                          MenuEvents& events) {
  auto native = std::make_unique<Win32Menu>(*this, menu, events);
  if (native->bar() == nullptr) {
    return Unexpected("cannot create the menu (error " + std::to_string(GetLastError()) + ")");
  }
  return std::unique_ptr<NativeMenu>(std::move(native));
}

std::vector<Monitor> Win32Host::monitors() {
  std::vector<Monitor> list;
  EnumDisplayMonitors(nullptr, nullptr, &collect_monitor, reinterpret_cast<LPARAM>(&list));
  return list;
}

std::optional<Monitor> Win32Host::primary_monitor() {
  HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  if (primary == nullptr) return std::nullopt;
  return describe_monitor(primary);
}

std::optional<CursorPosition> Win32Host::cursor_position() {
  POINT point;
  if (!GetCursorPos(&point)) return std::nullopt;
  return CursorPosition{static_cast<double>(point.x), static_cast<double>(point.y)};
}

}  // namespace quenora::host::win32
