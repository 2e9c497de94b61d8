// A top-level Win32 window: geometry in physical pixels, flags, full screen,
// the dark or light frame, the menu bar and the window's events.
#include "platform/win32/win32_host.hpp"

// After windows.h:
#include <dwmapi.h>

#include <algorithm>
#include <cmath>

#include "platform/win32/win32_keys.hpp"
#include "platform/win32/win32_webview.hpp"
#include "support/utf16.hpp"

namespace quenora::host::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"QuenoraWindow";
// DWMWA_USE_IMMERSIVE_DARK_MODE; 19 before Windows 10 20H1.
constexpr DWORD kDarkModeAttribute = 20;
constexpr DWORD kDarkModeAttributeOld = 19;
#ifndef WDA_EXCLUDEFROMCAPTURE
constexpr DWORD WDA_EXCLUDEFROMCAPTURE = 0x11;
#endif

template <typename F>
F user32_function(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
                : nullptr;
}

UINT window_dpi(HWND hwnd) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto get_dpi = user32_function<GetDpiForWindowFn>("GetDpiForWindow");
  if (get_dpi && hwnd) {
    UINT dpi = get_dpi(hwnd);
    if (dpi > 0) return dpi;
  }
  HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
  return static_cast<UINT>(std::lround(monitor_scale(monitor) * 96.0));
}

LONG scaled(double logical, double scale) {
  return static_cast<LONG>(std::lround(logical * scale));
}

void register_window_class() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &Win32Window::window_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kWindowClass;
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
}

// Built by appending: gcc 12 at -O2 takes the moves between the temporaries
// of `std::string(call) + ...` for copies out of bounds (a false
// -Warray-bounds).
std::string last_error_text(const char* call) {
  const DWORD error = GetLastError();
  std::string text = call;
  text += " failed (error ";
  text += std::to_string(error);
  text += ')';
  return text;
}

}  // namespace

Win32Window::Win32Window(Win32Host& host, WindowEvents& events) : host_(host), events_(events) {}

Win32Window::~Win32Window() {
  for (Win32WebView* webview : webviews_) webview->window_gone();
  if (menu_) menu_->windows_.erase(this);
  if (hwnd_) {
    destroying_ = true;
    HWND hwnd = hwnd_;
    DestroyWindow(hwnd);
  }
  if (accelerators_) DestroyAcceleratorTable(accelerators_);
  if (icon_big_) DestroyIcon(icon_big_);
  if (icon_small_) DestroyIcon(icon_small_);
  if (overlay_icon_) DestroyIcon(overlay_icon_);
  if (cursor_grab_) ClipCursor(nullptr);
}

DWORD Win32Window::frame_style() const {
  DWORD style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if (fullscreen_ || !decorated_) {
    style |= WS_POPUP;
  } else {
    style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    if (resizable_) style |= WS_THICKFRAME;
    if (maximizable_) style |= WS_MAXIMIZEBOX;
    if (minimizable_) style |= WS_MINIMIZEBOX;
  }
  if (hwnd_) {
    // What the user or the system changed stays.
    style |= GetWindowLongPtrW(hwnd_, GWL_STYLE) & (WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  }
  return style;
}

DWORD Win32Window::frame_ex_style() const {
  DWORD ex = WS_EX_APPWINDOW;
  if (always_on_top_) ex |= WS_EX_TOPMOST;
  if (!focusable_) ex |= WS_EX_NOACTIVATE;
  if (ignore_cursor_events_) ex |= WS_EX_TRANSPARENT | WS_EX_LAYERED;
  return ex;
}

RECT Win32Window::outer_rect_for_client(int width, int height) const {
  RECT rect{0, 0, width, height};
  DWORD style = hwnd_ ? static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)) : frame_style();
  DWORD ex = hwnd_ ? static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)) : frame_ex_style();
  BOOL has_menu = hwnd_ && GetMenu(hwnd_) != nullptr;
  using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjust_for_dpi = user32_function<AdjustForDpiFn>("AdjustWindowRectExForDpi");
  if (!(adjust_for_dpi && adjust_for_dpi(&rect, style, has_menu, ex, dpi_))) {
    AdjustWindowRectEx(&rect, style, has_menu, ex);
  }
  return rect;
}

Expected<void, std::string> Win32Window::create(const WindowOptions& options) {
  register_window_class();
  resizable_ = options.resizable;
  maximizable_ = options.maximizable;
  minimizable_ = options.minimizable;
  closable_ = options.closable;
  decorated_ = options.decorations;
  shadow_ = options.shadow;
  always_on_top_ = options.always_on_top;
  always_on_bottom_ = options.always_on_bottom;
  focusable_ = options.focusable;
  theme_ = options.theme;

  // The monitor the window opens on gives the scale of its logical sizes.
  HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  if (options.x && options.y) {
    monitor = MonitorFromPoint(POINT{static_cast<LONG>(*options.x), static_cast<LONG>(*options.y)},
                               MONITOR_DEFAULTTOPRIMARY);
  }
  double scale = monitor_scale(monitor);
  dpi_ = static_cast<UINT>(std::lround(scale * 96.0));
  auto physical = [](double w, double h, double scale) {
    return PhysicalSize{static_cast<std::uint32_t>(std::max<LONG>(0, scaled(w, scale))),
                        static_cast<std::uint32_t>(std::max<LONG>(0, scaled(h, scale)))};
  };
  // The size limits, each side on its own, in this monitor's pixels.
  limits_ = options.limits;
  take_size_limits();
  PhysicalSize inner = physical(options.width, options.height, scale);
  if (min_size_) {
    inner.width = std::max(inner.width, min_size_->width);
    inner.height = std::max(inner.height, min_size_->height);
  }
  if (max_size_) {
    inner.width = std::min(inner.width, max_size_->width);
    inner.height = std::min(inner.height, max_size_->height);
  }
  RECT outer = outer_rect_for_client(static_cast<int>(inner.width), static_cast<int>(inner.height));
  int outer_w = outer.right - outer.left, outer_h = outer.bottom - outer.top;
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  if (options.x && options.y) {
    x = scaled(*options.x, scale);
    y = scaled(*options.y, scale);
  } else if (options.center) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(monitor, &info)) {
      const RECT& work = info.rcWork;
      x = work.left + ((work.right - work.left) - outer_w) / 2;
      y = work.top + ((work.bottom - work.top) - outer_h) / 2;
    }
  }

  std::wstring title = wide_from_utf8(options.title);
  hwnd_ = CreateWindowExW(frame_ex_style(), kWindowClass, title.c_str(), frame_style(), x, y,
                          outer_w, outer_h, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (hwnd_ == nullptr) return Unexpected(last_error_text("CreateWindowExW"));

  // The real scale of the window's monitor, now that it has one; a window
  // that opened elsewhere than planned gets its client size again.
  UINT real_dpi = window_dpi(hwnd_);
  if (real_dpi != dpi_) {
    double real_scale = real_dpi / 96.0;
    dpi_ = real_dpi;
    take_size_limits();
    set_inner_size(physical(options.width, options.height, real_scale));
    if (options.center && !(options.x && options.y)) center();
  }
  if (!closable_) EnableMenuItem(GetSystemMenu(hwnd_, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  if (always_on_bottom_) {
    SetWindowPos(hwnd_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  if (options.content_protected) set_flag(WindowFlag::ContentProtected, true);
  if (options.icon) set_icon(options.icon);
  apply_theme();
  if (!decorated_ && shadow_) set_flag(WindowFlag::Shadow, true);
  last_size_ = inner_size();
  // Events from here on: the window is made as the options say.
  reporting_ = true;

  if (options.visible) {
    int show = options.maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    if (!options.focus || !focusable_)
      show = options.maximized ? SW_SHOWMAXIMIZED : SW_SHOWNOACTIVATE;
    ShowWindow(hwnd_, show);
    UpdateWindow(hwnd_);
  } else if (options.maximized) {
    // Hidden but maximized once shown.
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    GetWindowPlacement(hwnd_, &placement);
    placement.showCmd = SW_HIDE;
    placement.flags |= WPF_RESTORETOMAXIMIZED;
    SetWindowPlacement(hwnd_, &placement);
  }
  if (options.fullscreen) enter_fullscreen();
  return {};
}

// ---- geometry ----

double Win32Window::scale_factor() const { return dpi_ / 96.0; }

PhysicalPosition Win32Window::inner_position() const {
  POINT origin{0, 0};
  if (hwnd_) ClientToScreen(hwnd_, &origin);
  return {origin.x, origin.y};
}

PhysicalPosition Win32Window::outer_position() const {
  RECT rect{};
  if (hwnd_) GetWindowRect(hwnd_, &rect);
  return {rect.left, rect.top};
}

PhysicalSize Win32Window::inner_size() const {
  RECT rect{};
  if (hwnd_) GetClientRect(hwnd_, &rect);
  return {static_cast<std::uint32_t>(rect.right - rect.left),
          static_cast<std::uint32_t>(rect.bottom - rect.top)};
}

PhysicalSize Win32Window::outer_size() const {
  RECT rect{};
  if (hwnd_) GetWindowRect(hwnd_, &rect);
  return {static_cast<std::uint32_t>(rect.right - rect.left),
          static_cast<std::uint32_t>(rect.bottom - rect.top)};
}

std::string Win32Window::title() const {
  if (!hwnd_) return {};
  int length = GetWindowTextLengthW(hwnd_);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  int got = GetWindowTextW(hwnd_, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return utf8_from_wide(text);
}

void Win32Window::set_title(const std::string& title) {
  if (hwnd_) SetWindowTextW(hwnd_, wide_from_utf8(title).c_str());
}

void Win32Window::set_inner_size(PhysicalSize size) {
  if (!hwnd_) return;
  if (IsZoomed(hwnd_) || IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
  RECT outer = outer_rect_for_client(static_cast<int>(size.width), static_cast<int>(size.height));
  SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::set_outer_position(PhysicalPosition position) {
  if (!hwnd_) return;
  if (IsZoomed(hwnd_) || IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
  SetWindowPos(hwnd_, nullptr, position.x, position.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::center() {
  if (!hwnd_) return;
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &info)) return;
  PhysicalSize outer = outer_size();
  const RECT& work = info.rcWork;
  set_outer_position({work.left + ((work.right - work.left) - static_cast<LONG>(outer.width)) / 2,
                      work.top + ((work.bottom - work.top) - static_cast<LONG>(outer.height)) / 2});
}

// ---- flags ----

bool Win32Window::supports(WindowFlag flag) const {
  switch (flag) {
    // Windows has no workspaces to be visible on.
    case WindowFlag::VisibleOnAllWorkspaces:
    // Hiding the taskbar button needs the shell's taskbar list (a later step).
    case WindowFlag::SkipTaskbar:
      return false;
    default:
      return true;
  }
}

bool Win32Window::flag(WindowFlag flag) const {
  if (!hwnd_) return false;
  switch (flag) {
    case WindowFlag::Visible:
      return IsWindowVisible(hwnd_) != FALSE;
    case WindowFlag::Focused:
      return GetForegroundWindow() == hwnd_;
    case WindowFlag::Maximized:
      return IsZoomed(hwnd_) != FALSE;
    case WindowFlag::Minimized:
      return IsIconic(hwnd_) != FALSE;
    case WindowFlag::Fullscreen:
      return fullscreen_;
    case WindowFlag::Resizable:
      return resizable_;
    case WindowFlag::Maximizable:
      return maximizable_;
    case WindowFlag::Minimizable:
      return minimizable_;
    case WindowFlag::Closable:
      return closable_;
    case WindowFlag::Decorated:
      return decorated_;
    case WindowFlag::Shadow:
      return shadow_;
    case WindowFlag::AlwaysOnTop:
      return (GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    case WindowFlag::AlwaysOnBottom:
      return always_on_bottom_;
    case WindowFlag::ContentProtected:
      return content_protected_;
    case WindowFlag::Focusable:
      return focusable_;
    case WindowFlag::Enabled:
      return IsWindowEnabled(hwnd_) != FALSE;
    case WindowFlag::CursorGrab:
      return cursor_grab_;
    case WindowFlag::CursorVisible:
      return cursor_visible_;
    case WindowFlag::IgnoreCursorEvents:
      return ignore_cursor_events_;
    case WindowFlag::SkipTaskbar:
    case WindowFlag::VisibleOnAllWorkspaces:
      return false;
  }
  return false;
}

void Win32Window::apply_style() {
  if (!hwnd_ || fullscreen_) return;
  // The client area keeps its size when the frame changes.
  PhysicalSize inner = inner_size();
  SetWindowLongPtrW(hwnd_, GWL_STYLE, frame_style());
  SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, frame_ex_style());
  RECT outer = outer_rect_for_client(static_cast<int>(inner.width), static_cast<int>(inner.height));
  SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Win32Window::apply_cursor_grab() {
  if (!hwnd_) return;
  if (cursor_grab_ && GetForegroundWindow() == hwnd_) {
    RECT client;
    GetClientRect(hwnd_, &client);
    MapWindowPoints(hwnd_, nullptr, reinterpret_cast<POINT*>(&client), 2);
    ClipCursor(&client);
  } else {
    ClipCursor(nullptr);
  }
}

void Win32Window::set_flag(WindowFlag flag, bool value) {
  if (!hwnd_) return;
  switch (flag) {
    case WindowFlag::Visible:
      ShowWindow(hwnd_, value ? (focusable_ ? SW_SHOW : SW_SHOWNA) : SW_HIDE);
      break;
    case WindowFlag::Focused:
      if (value && focusable_) {
        if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
        SetForegroundWindow(hwnd_);
        SetFocus(hwnd_);
      }
      break;
    case WindowFlag::Maximized:
      if (fullscreen_) leave_fullscreen();
      ShowWindow(hwnd_, value ? SW_MAXIMIZE : SW_RESTORE);
      break;
    case WindowFlag::Minimized:
      ShowWindow(hwnd_, value ? SW_MINIMIZE : SW_RESTORE);
      break;
    case WindowFlag::Fullscreen:
      if (value != fullscreen_) value ? enter_fullscreen() : leave_fullscreen();
      break;
    case WindowFlag::Resizable:
      resizable_ = value;
      apply_style();
      break;
    case WindowFlag::Maximizable:
      maximizable_ = value;
      apply_style();
      break;
    case WindowFlag::Minimizable:
      minimizable_ = value;
      apply_style();
      break;
    case WindowFlag::Closable:
      closable_ = value;
      EnableMenuItem(GetSystemMenu(hwnd_, FALSE), SC_CLOSE,
                     MF_BYCOMMAND | (value ? MF_ENABLED : MF_GRAYED));
      break;
    case WindowFlag::Decorated:
      decorated_ = value;
      apply_style();
      break;
    case WindowFlag::Shadow: {
      shadow_ = value;
      // An undecorated window gets the system's shadow from a one-pixel
      // frame margin; a decorated window always has it.
      if (!decorated_) {
        MARGINS margins{value ? 1 : 0, value ? 1 : 0, value ? 1 : 0, value ? 1 : 0};
        DwmExtendFrameIntoClientArea(hwnd_, &margins);
      }
      break;
    }
    case WindowFlag::AlwaysOnTop:
      always_on_top_ = value;
      if (value) always_on_bottom_ = false;
      SetWindowPos(hwnd_, value ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      break;
    case WindowFlag::AlwaysOnBottom:
      always_on_bottom_ = value;
      if (value) {
        always_on_top_ = false;
        SetWindowPos(hwnd_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SetWindowPos(hwnd_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      }
      break;
    case WindowFlag::ContentProtected:
      // Excluded from capture where the system knows it (Windows 10 2004),
      // else shown black in captures.
      if (SetWindowDisplayAffinity(hwnd_, value ? WDA_EXCLUDEFROMCAPTURE : WDA_NONE) ||
          (value && SetWindowDisplayAffinity(hwnd_, WDA_MONITOR))) {
        content_protected_ = value;
      }
      break;
    case WindowFlag::Focusable:
      focusable_ = value;
      SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, frame_ex_style());
      break;
    case WindowFlag::Enabled:
      EnableWindow(hwnd_, value);
      break;
    case WindowFlag::CursorGrab:
      cursor_grab_ = value;
      apply_cursor_grab();
      break;
    case WindowFlag::CursorVisible:
      cursor_visible_ = value;
      {
        // Takes effect at once when the cursor is over the window.
        POINT point;
        if (GetCursorPos(&point) && WindowFromPoint(point) == hwnd_) SetCursor(client_cursor());
      }
      break;
    case WindowFlag::IgnoreCursorEvents:
      ignore_cursor_events_ = value;
      SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, frame_ex_style());
      if (value) SetLayeredWindowAttributes(hwnd_, 0, 255, LWA_ALPHA);
      break;
    case WindowFlag::SkipTaskbar:
    case WindowFlag::VisibleOnAllWorkspaces:
      break;
  }
}

void Win32Window::enter_fullscreen(HMONITOR monitor) {
  if (!hwnd_ || fullscreen_) return;
  restore_maximized_ = IsZoomed(hwnd_) != FALSE;
  if (restore_maximized_) ShowWindow(hwnd_, SW_RESTORE);
  GetWindowRect(hwnd_, &restore_rect_);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(monitor ? monitor : MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &info);
  fullscreen_ = true;
  SetWindowLongPtrW(hwnd_, GWL_STYLE, frame_style());
  const RECT& r = info.rcMonitor;
  SetWindowPos(hwnd_, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Win32Window::leave_fullscreen() {
  if (!hwnd_ || !fullscreen_) return;
  fullscreen_ = false;
  SetWindowLongPtrW(hwnd_, GWL_STYLE, frame_style());
  const RECT& r = restore_rect_;
  SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  if (restore_maximized_) ShowWindow(hwnd_, SW_MAXIMIZE);
}

// ---- appearance ----

void Win32Window::set_icon(const std::optional<RgbaImage>& icon) {
  icon_image_ = icon;
  apply_icons();
}

void Win32Window::apply_icons() {
  if (!hwnd_) return;
  // The program's own icon, handed over as pixels: each size comes from the
  // image its icon group has for that size rather than from those pixels.
  bool own = false;
  if (icon_image_) {
    auto program = host_.program_icon(icon_image_->width, icon_image_->height);
    own = program && program->rgba == icon_image_->rgba;
  }
  auto make = [this, own](int width_metric, int height_metric) -> HICON {
    if (!icon_image_) return nullptr;
    const int width = metric_for_dpi(width_metric, dpi_);
    const int height = metric_for_dpi(height_metric, dpi_);
    if (own) {
      if (HICON icon = host_.load_program_icon(width, height)) return icon;
    }
    if (width < 1 || height < 1) return icon_from_rgba(*icon_image_);
    return icon_from_rgba(resize_rgba(*icon_image_, static_cast<std::uint32_t>(width),
                                      static_cast<std::uint32_t>(height)));
  };
  HICON big = make(SM_CXICON, SM_CYICON);
  HICON small = make(SM_CXSMICON, SM_CYSMICON);
  SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  if (icon_big_) DestroyIcon(icon_big_);
  if (icon_small_) DestroyIcon(icon_small_);
  icon_big_ = big;
  icon_small_ = small;
}

void Win32Window::dpi_changed(UINT dpi, const RECT& suggested) {
  dpi_ = dpi;
  // The limits first: the move below asks for them. No resize for them: the
  // window takes the size the system suggests for the new scale, which
  // keeps its logical size within the same logical limits.
  take_size_limits();
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  apply_icons();
}

Theme Win32Window::theme() const { return theme_.value_or(system_theme()); }

void Win32Window::set_theme(std::optional<Theme> theme) {
  theme_ = theme;
  apply_theme();
}

void Win32Window::apply_theme() {
  if (!hwnd_) return;
  BOOL dark = theme() == Theme::Dark;
  if (FAILED(DwmSetWindowAttribute(hwnd_, kDarkModeAttribute, &dark, sizeof(dark)))) {
    DwmSetWindowAttribute(hwnd_, kDarkModeAttributeOld, &dark, sizeof(dark));
  }
  apply_menu_theme();
  // The client area's background follows the theme.
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Win32Window::start_dragging() {
  if (!hwnd_) return;
  // The system's title-bar drag, from where the cursor is now; posted so the
  // caller returns before the move loop starts.
  POINT point;
  GetCursorPos(&point);
  ReleaseCapture();
  PostMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

void Win32Window::destroy() {
  if (hwnd_) DestroyWindow(hwnd_);
}

bool Win32Window::focus_webview() {
  for (Win32WebView* webview : webviews_) {
    HWND holder = webview->host_window();
    if (holder && IsWindowVisible(holder)) {
      webview->focus();
      return true;
    }
  }
  return false;
}

// ---- menus ----

void Win32Window::rebuild_accelerators() {
  if (accelerators_) DestroyAcceleratorTable(accelerators_);
  accelerators_ = nullptr;
  if (menu_ && !menu_->accelerators().empty()) {
    auto table = menu_->accelerators();
    accelerators_ = CreateAcceleratorTableW(table.data(), static_cast<int>(table.size()));
  }
}

void Win32Window::menu_redrawn() {
  rebuild_accelerators();
  // A new bar is drawn by the system until given the window's theme.
  apply_menu_theme();
  if (hwnd_) DrawMenuBar(hwnd_);
}

void Win32Window::set_menu(NativeMenu* menu) {
  if (!hwnd_) return;
  auto* native = static_cast<Win32Menu*>(menu);
  if (menu_) menu_->windows_.erase(this);
  menu_ = native;
  if (menu_) menu_->windows_.insert(this);
  // The menu bar belongs to the frame: the client area keeps its size.
  PhysicalSize inner = inner_size();
  SetMenu(hwnd_, menu_ ? menu_->bar() : nullptr);
  if (!IsZoomed(hwnd_) && !IsIconic(hwnd_) && !fullscreen_) set_inner_size(inner);
  menu_redrawn();
}

void Win32Window::popup_menu(NativeMenu& menu, std::optional<PhysicalPosition> position) {
  if (!hwnd_) return;
  auto& native = static_cast<Win32Menu&>(menu);
  POINT point;
  if (position) {
    point = {position->x, position->y};
    ClientToScreen(hwnd_, &point);
  } else {
    GetCursorPos(&point);
  }
  std::vector<HBITMAP> bitmaps;
  HMENU popup = native.make_popup(bitmaps);
  if (!popup) return;
  // The popup closes properly when the user clicks elsewhere only when its
  // window is in the foreground.
  SetForegroundWindow(hwnd_);
  UINT chosen = static_cast<UINT>(TrackPopupMenuEx(
      popup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, point.x, point.y, hwnd_, nullptr));
  DestroyMenu(popup);
  for (HBITMAP bitmap : bitmaps) DeleteObject(bitmap);
  if (chosen != 0) native.activate(chosen);
}

// ---- events ----

LRESULT CALLBACK Win32Window::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* self = static_cast<Win32Window*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    SetPropW(hwnd, kWindowProperty, self);
    using EnableScalingFn = BOOL(WINAPI*)(HWND);
    // Per-monitor (version 1) processes scale the frame themselves.
    static const auto enable_scaling =
        user32_function<EnableScalingFn>("EnableNonClientDpiScaling");
    if (enable_scaling) enable_scaling(hwnd);
  }
  auto* self = static_cast<Win32Window*>(GetPropW(hwnd, kWindowProperty));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  return self->handle(message, wparam, lparam);
}

LRESULT Win32Window::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND hwnd = hwnd_;
  // Handlers that report an event return right after it: the listener may
  // destroy the window, and with it this object.
  static const UINT taskbar_button_created = RegisterWindowMessageW(L"TaskbarButtonCreated");
  if (message == taskbar_button_created && taskbar_button_created != 0) {
    // A new taskbar button (Explorer restarted) starts blank.
    apply_taskbar_state();
    return 0;
  }
  switch (message) {
    case WM_CLOSE:
      // Never closes by itself: the shell answers with destroy() or not at all.
      if (!quiet()) events_.close_requested();
      return 0;
    case WM_NCDESTROY: {
      RemovePropW(hwnd, kWindowProperty);
      hwnd_ = nullptr;
      if (cursor_grab_) ClipCursor(nullptr);
      LRESULT result = DefWindowProcW(hwnd, message, wparam, lparam);
      if (!quiet()) events_.destroyed();
      return result;
    }
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      if (min_size_) {
        RECT outer = outer_rect_for_client(static_cast<int>(min_size_->width),
                                           static_cast<int>(min_size_->height));
        info->ptMinTrackSize = {outer.right - outer.left, outer.bottom - outer.top};
      }
      if (max_size_) {
        RECT outer = outer_rect_for_client(
            static_cast<int>(std::min<std::uint32_t>(max_size_->width, 0x3FFFFFFF)),
            static_cast<int>(std::min<std::uint32_t>(max_size_->height, 0x3FFFFFFF)));
        info->ptMaxTrackSize = {outer.right - outer.left, outer.bottom - outer.top};
      }
      return 0;
    }
    case WM_SIZE: {
      if (wparam == SIZE_MINIMIZED) break;
      PhysicalSize size{LOWORD(lparam), HIWORD(lparam)};
      for (Win32WebView* webview : webviews_) webview->window_resized();
      if (cursor_grab_) apply_cursor_grab();
      if (size == last_size_ || quiet()) break;
      last_size_ = size;
      events_.resized(size);
      return 0;
    }
    case WM_MOVE: {
      if (IsIconic(hwnd)) break;
      for (Win32WebView* webview : webviews_) webview->window_moved();
      if (quiet()) break;
      if (cursor_grab_) apply_cursor_grab();
      events_.moved(outer_position());
      return 0;
    }
    case WM_ACTIVATE: {
      if (cursor_grab_) apply_cursor_grab();
      // Alt+Tab, a click on the frame, a dialog closing: the keyboard goes
      // back to the page (the browser's window belongs to another process,
      // so the system does not give it focus by itself).
      if (LOWORD(wparam) != WA_INACTIVE && HIWORD(wparam) == 0) focus_webview();
      if (quiet()) break;
      events_.focus_changed(LOWORD(wparam) != WA_INACTIVE);
      return 0;
    }
    case WM_SETFOCUS:
      if (focus_webview()) return 0;
      break;
    case WM_MOUSEACTIVATE:
      if (!focusable_) return MA_NOACTIVATE;
      break;
    case WM_SETCURSOR:
      // Over the client area: the shape the page chose, or none when hidden.
      if (LOWORD(lparam) == HTCLIENT && reinterpret_cast<HWND>(wparam) == hwnd) {
        SetCursor(client_cursor());
        return TRUE;
      }
      break;
    case WM_ERASEBKGND:
      if (paint_background(reinterpret_cast<HDC>(wparam))) return 1;
      break;
    case WM_WINDOWPOSCHANGING:
      if (always_on_bottom_) reinterpret_cast<WINDOWPOS*>(lparam)->hwndInsertAfter = HWND_BOTTOM;
      break;
    case WM_DPICHANGED: {
      dpi_changed(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      if (quiet()) return 0;
      events_.scale_changed(scale_factor(), inner_size());
      return 0;
    }
    case WM_SETTINGCHANGE: {
      // The system's light or dark setting changed: a window that follows it
      // redraws its frame and tells the page.
      const wchar_t* area = reinterpret_cast<const wchar_t*>(lparam);
      if (area && lstrcmpW(area, L"ImmersiveColorSet") == 0 && !theme_) {
        apply_theme();
        if (quiet()) break;
        events_.theme_changed(theme());
        return 0;
      }
      break;
    }
    case WM_MEASUREITEM:
      if (wparam == 0 && measure_menu_item(*reinterpret_cast<MEASUREITEMSTRUCT*>(lparam))) {
        return TRUE;
      }
      break;
    case WM_DRAWITEM:
      if (wparam == 0 && draw_menu_item(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam))) {
        return TRUE;
      }
      break;
    case WM_MENUCHAR:
      // A mnemonic in the menu bar, whose items the window draws itself
      // under a dark theme: the system leaves those to the window.
      if (reinterpret_cast<HMENU>(lparam) == GetMenu(hwnd) && GetMenu(hwnd)) {
        const wchar_t key = lower_case(static_cast<wchar_t>(LOWORD(wparam)));
        if (auto item = menu_bar_item(key)) return MAKELRESULT(*item, MNC_EXECUTE);
      }
      break;
    case WM_COMMAND:
      // A menu item (0) or an accelerator (1) of the window's menu bar.
      if (lparam == 0 && (HIWORD(wparam) == 0 || HIWORD(wparam) == 1) && menu_) {
        menu_->activate(LOWORD(wparam));
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace quenora::host::win32
