// The controls a page drives on a Windows window: size limits per side, the
// monitor and full screen on a chosen one, the cursor, the background colour,
// the taskbar button's progress and overlay, flashing for attention,
// backdrops and resize drags. The window keeps what it must show again (the
// cursor on WM_SETCURSOR, the taskbar state for a new taskbar button, the
// limits at a new scale); what the running system cannot show (a backdrop
// before Windows 11, a taskbar without progress) is simply not drawn.
//
// The page's area is the browser's own window, in the browser's process:
// there the cursor is the one the page's style asks for, and the cursor
// icon and visibility set here show only where the window itself shows
// (no such command is granted to the shipped program's page).
#include "platform/win32/win32_host.hpp"

// After windows.h:
#include <dwmapi.h>
#include <shobjidl.h>

#include <algorithm>
#include <cmath>

#include "platform/win32/webview2_mapping.hpp"

namespace quenora::host::win32 {
namespace {

// DWM attributes and values newer than the system headers at hand.
constexpr DWORD kDarkModeAttribute = 20;        // DWMWA_USE_IMMERSIVE_DARK_MODE
constexpr DWORD kSystemBackdropAttribute = 38;  // DWMWA_SYSTEMBACKDROP_TYPE
enum SystemBackdrop : int { kBackdropAuto = 0, kBackdropMica = 2, kBackdropTabbed = 4 };

// Blur and acrylic go through the window's composition accent (user32,
// exported but not declared in the system headers).
enum Accent : int { kAccentDisabled = 0, kAccentBlur = 3, kAccentAcrylic = 4 };
struct AccentPolicy {
  int state;
  int flags;
  DWORD gradient_color;  // 0xAABBGGRR
  int animation_id;
};
constexpr DWORD kAccentPolicyAttribute = 19;  // WCA_ACCENT_POLICY
struct CompositionAttributeData {
  DWORD attribute;
  void* data;
  SIZE_T size;
};
using SetCompositionAttributeFn = BOOL(WINAPI*)(HWND, CompositionAttributeData*);

SetCompositionAttributeFn composition_attribute_function() {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<SetCompositionAttributeFn>(reinterpret_cast<void*>(
                      GetProcAddress(user32, "SetWindowCompositionAttribute")))
                : nullptr;
}

bool set_accent(HWND hwnd, Accent state, std::optional<std::uint32_t> tint_rgba) {
  static const auto set_attribute = composition_attribute_function();
  if (!set_attribute) return false;
  AccentPolicy policy{state, 0, 0, 0};
  if (tint_rgba) {
    // 0xRRGGBBAA as the accent's 0xAABBGGRR; flag 2 draws the gradient.
    const std::uint32_t c = *tint_rgba;
    policy.gradient_color = ((c & 0xFF) << 24) | (((c >> 8) & 0xFF) << 16) |
                            (((c >> 16) & 0xFF) << 8) | ((c >> 24) & 0xFF);
    policy.flags = 2;
  }
  CompositionAttributeData data{kAccentPolicyAttribute, &policy, sizeof(policy)};
  return set_attribute(hwnd, &data) != FALSE;
}

const wchar_t* system_cursor(CursorIcon icon) {
  switch (icon) {
    case CursorIcon::crosshair:
    case CursorIcon::cell:
      return IDC_CROSS;
    case CursorIcon::hand:
    case CursorIcon::grab:
    case CursorIcon::grabbing:
      return IDC_HAND;
    case CursorIcon::move:
    case CursorIcon::all_scroll:
      return IDC_SIZEALL;
    case CursorIcon::text:
    case CursorIcon::vertical_text:
      return IDC_IBEAM;
    case CursorIcon::wait:
      return IDC_WAIT;
    case CursorIcon::help:
      return IDC_HELP;
    case CursorIcon::progress:
      return IDC_APPSTARTING;
    case CursorIcon::not_allowed:
    case CursorIcon::no_drop:
      return IDC_NO;
    case CursorIcon::e_resize:
    case CursorIcon::w_resize:
    case CursorIcon::ew_resize:
    case CursorIcon::col_resize:
      return IDC_SIZEWE;
    case CursorIcon::n_resize:
    case CursorIcon::s_resize:
    case CursorIcon::ns_resize:
    case CursorIcon::row_resize:
      return IDC_SIZENS;
    case CursorIcon::ne_resize:
    case CursorIcon::sw_resize:
    case CursorIcon::nesw_resize:
      return IDC_SIZENESW;
    case CursorIcon::nw_resize:
    case CursorIcon::se_resize:
    case CursorIcon::nwse_resize:
      return IDC_SIZENWSE;
    // Shapes Windows has no system cursor for show the arrow.
    default:
      return IDC_ARROW;
  }
}

WPARAM hit_test_of(ResizeDirection edge) {
  switch (edge) {
    case ResizeDirection::east:
      return HTRIGHT;
    case ResizeDirection::north:
      return HTTOP;
    case ResizeDirection::north_east:
      return HTTOPRIGHT;
    case ResizeDirection::north_west:
      return HTTOPLEFT;
    case ResizeDirection::south:
      return HTBOTTOM;
    case ResizeDirection::south_east:
      return HTBOTTOMRIGHT;
    case ResizeDirection::south_west:
      return HTBOTTOMLEFT;
    case ResizeDirection::west:
      return HTLEFT;
  }
  return HTRIGHT;
}

TBPFLAG taskbar_state(ProgressStatus status) {
  switch (status) {
    case ProgressStatus::none:
      return TBPF_NOPROGRESS;
    case ProgressStatus::normal:
      return TBPF_NORMAL;
    case ProgressStatus::indeterminate:
      return TBPF_INDETERMINATE;
    case ProgressStatus::paused:
      return TBPF_PAUSED;
    case ProgressStatus::error:
      return TBPF_ERROR;
  }
  return TBPF_NOPROGRESS;
}

// The shell's taskbar list for this thread, or null where there is none.
ITaskbarList3* taskbar() {
  ITaskbarList3* list = nullptr;
  if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                              reinterpret_cast<void**>(&list)))) {
    return nullptr;
  }
  if (FAILED(list->HrInit())) {
    list->Release();
    return nullptr;
  }
  return list;
}

}  // namespace

// ---- size limits ----

void Win32Window::set_size_limits(const SizeLimits& limits) {
  limits_ = limits;
  apply_size_limits();
}

void Win32Window::take_size_limits() {
  const double scale = dpi_ / 96.0;
  auto side = [scale](std::optional<double> logical, std::uint32_t otherwise) {
    if (!logical) return otherwise;
    const double pixels = std::round(std::max(0.0, *logical) * scale);
    return static_cast<std::uint32_t>(std::min(pixels, double{0x3FFFFFFF}));
  };
  min_size_.reset();
  max_size_.reset();
  // A side without a limit has none.
  if (limits_.min_width || limits_.min_height) {
    min_size_ = PhysicalSize{side(limits_.min_width, 0), side(limits_.min_height, 0)};
  }
  if (limits_.max_width || limits_.max_height) {
    max_size_ =
        PhysicalSize{side(limits_.max_width, 0x3FFFFFFF), side(limits_.max_height, 0x3FFFFFFF)};
  }
}

void Win32Window::apply_size_limits() {
  take_size_limits();
  if (!hwnd_ || IsZoomed(hwnd_) || IsIconic(hwnd_) || fullscreen_) return;
  // The window takes the new limits at once.
  const PhysicalSize now = inner_size();
  PhysicalSize wanted = now;
  if (min_size_) {
    wanted.width = std::max(wanted.width, min_size_->width);
    wanted.height = std::max(wanted.height, min_size_->height);
  }
  if (max_size_) {
    wanted.width = std::min(wanted.width, max_size_->width);
    wanted.height = std::min(wanted.height, max_size_->height);
  }
  if (!(wanted == now)) set_inner_size(wanted);
}

// ---- monitor and full screen ----

std::optional<Monitor> Win32Window::current_monitor() const {
  if (!hwnd_) return std::nullopt;
  HMONITOR monitor = MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONULL);
  if (monitor == nullptr) return std::nullopt;
  return describe_monitor(monitor);
}

void Win32Window::set_fullscreen_on(const Monitor& monitor) {
  HMONITOR target = find_monitor(monitor);
  if (!hwnd_ || target == nullptr) return;
  if (fullscreen_) {
    // Already full screen: only the monitor changes.
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(target, &info)) return;
    const RECT& r = info.rcMonitor;
    SetWindowPos(hwnd_, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return;
  }
  enter_fullscreen(target);
}

// ---- cursor ----

HCURSOR Win32Window::client_cursor() const {
  return cursor_visible_ ? LoadCursorW(nullptr, system_cursor(cursor_icon_)) : nullptr;
}

void Win32Window::set_cursor_icon(CursorIcon icon) {
  cursor_icon_ = icon;
  // At once when the cursor is over the client area; WM_SETCURSOR keeps it.
  POINT point;
  if (hwnd_ && GetCursorPos(&point) && WindowFromPoint(point) == hwnd_ &&
      SendMessageW(hwnd_, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y)) == HTCLIENT) {
    SetCursor(client_cursor());
  }
}

void Win32Window::set_cursor_position(PhysicalPosition position) {
  if (!hwnd_) return;
  POINT point{position.x, position.y};
  ClientToScreen(hwnd_, &point);
  SetCursorPos(point.x, point.y);
}

// ---- background ----

void Win32Window::set_background_color(std::optional<std::uint32_t> rgba) {
  background_ = rgba;
  if (!hwnd_) return;
  RedrawWindow(hwnd_, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW | RDW_ALLCHILDREN);
}

COLORREF Win32Window::background_colorref() const {
  // Without a colour of its own: the theme's, dark or the system's light.
  if (!background_ && theme() != Theme::Dark) return GetSysColor(COLOR_WINDOW);
  // A plain window has no alpha: the colour is painted opaque.
  const std::uint32_t c = background_.value_or(webview2::kDarkWindowRgba);
  return RGB((c >> 24) & 0xFF, (c >> 16) & 0xFF, (c >> 8) & 0xFF);
}

bool Win32Window::paint_background(HDC dc) {
  paint_child_background(hwnd_, dc);
  return true;
}

void Win32Window::paint_child_background(HWND child, HDC dc) const {
  HBRUSH brush = CreateSolidBrush(background_colorref());
  RECT client;
  GetClientRect(child, &client);
  FillRect(dc, &client, brush);
  DeleteObject(brush);
}

// ---- taskbar button ----

void Win32Window::set_progress(const ProgressBar& bar) {
  if (bar.status) progress_.status = bar.status;
  if (bar.percent) progress_.percent = std::min<std::uint32_t>(*bar.percent, 100);
  apply_taskbar_state();
}

void Win32Window::set_overlay_icon(const std::optional<RgbaImage>& icon) {
  if (overlay_icon_) DestroyIcon(overlay_icon_);
  overlay_icon_ = icon ? icon_from_rgba(*icon) : nullptr;
  apply_taskbar_state();
}

void Win32Window::apply_taskbar_state() {
  if (!hwnd_) return;
  ITaskbarList3* list = taskbar();
  if (list == nullptr) return;
  const ProgressStatus status = progress_.status.value_or(ProgressStatus::none);
  list->SetProgressState(hwnd_, taskbar_state(status));
  if (status == ProgressStatus::normal || status == ProgressStatus::paused ||
      status == ProgressStatus::error) {
    list->SetProgressValue(hwnd_, progress_.percent.value_or(0), 100);
  }
  list->SetOverlayIcon(hwnd_, overlay_icon_, L"");
  list->Release();
}

// ---- attention ----

void Win32Window::request_attention(std::optional<UserAttention> attention) {
  if (!hwnd_) return;
  FLASHWINFO flash{};
  flash.cbSize = sizeof(flash);
  flash.hwnd = hwnd_;
  if (!attention) {
    flash.dwFlags = FLASHW_STOP;
  } else if (*attention == UserAttention::critical) {
    // Caption and taskbar button, until the window comes to the foreground.
    flash.dwFlags = FLASHW_ALL | FLASHW_TIMERNOFG;
  } else {
    flash.dwFlags = FLASHW_TRAY;
    flash.uCount = 4;
  }
  FlashWindowEx(&flash);
}

// ---- backdrops ----

static std::optional<Backdrop::Kind> backdrop_kind(Effect effect) {
  using Kind = Backdrop::Kind;
  switch (effect) {
    case Effect::mica:
      return Kind::mica;
    case Effect::mica_dark:
      return Kind::mica_dark;
    case Effect::mica_light:
      return Kind::mica_light;
    case Effect::tabbed:
      return Kind::tabbed;
    case Effect::tabbed_dark:
      return Kind::tabbed_dark;
    case Effect::tabbed_light:
      return Kind::tabbed_light;
    case Effect::blur:
      return Kind::blur;
    case Effect::acrylic:
      return Kind::acrylic;
    default:
      return std::nullopt;
  }
}

std::optional<Backdrop> backdrop_for(const WindowEffects& effects) {
  // The first effect Windows draws wins; the others are for other systems.
  for (Effect effect : effects.effects) {
    auto kind = backdrop_kind(effect);
    if (!kind) continue;
    Backdrop backdrop{*kind, std::nullopt};
    // Only blur and acrylic take a tint.
    if (*kind == Backdrop::Kind::blur || *kind == Backdrop::Kind::acrylic) {
      backdrop.tint_rgba = effects.color_rgba;
    }
    return backdrop;
  }
  return std::nullopt;
}

void Win32Window::set_effects(const std::optional<WindowEffects>& effects) {
  if (!effects) {
    backdrop_.reset();
  } else if (auto backdrop = backdrop_for(*effects)) {
    backdrop_ = backdrop;
  } else {
    return;  // nothing Windows draws: the backdrop stays as it was
  }
  apply_backdrop();
}

void Win32Window::apply_backdrop() {
  if (!hwnd_) return;
  // Whatever was there goes first: one backdrop at a time.
  int none = kBackdropAuto;
  DwmSetWindowAttribute(hwnd_, kSystemBackdropAttribute, &none, sizeof(none));
  set_accent(hwnd_, kAccentDisabled, std::nullopt);
  DWM_BLURBEHIND off{};
  off.dwFlags = DWM_BB_ENABLE;
  off.fEnable = FALSE;
  DwmEnableBlurBehindWindow(hwnd_, &off);
  apply_theme();
  if (!backdrop_) return;

  using Kind = Backdrop::Kind;
  const Kind kind = backdrop_->kind;
  if (kind == Kind::blur) {
    if (!set_accent(hwnd_, kAccentBlur, backdrop_->tint_rgba)) {
      DWM_BLURBEHIND on{};
      on.dwFlags = DWM_BB_ENABLE;
      on.fEnable = TRUE;
      DwmEnableBlurBehindWindow(hwnd_, &on);
    }
    return;
  }
  if (kind == Kind::acrylic) {
    set_accent(hwnd_, kAccentAcrylic, backdrop_->tint_rgba);
    return;
  }
  // Mica and tabbed, in the window's own light or dark form or a fixed one.
  const bool tabbed =
      kind == Kind::tabbed || kind == Kind::tabbed_dark || kind == Kind::tabbed_light;
  if (kind == Kind::mica_dark || kind == Kind::tabbed_dark || kind == Kind::mica_light ||
      kind == Kind::tabbed_light) {
    BOOL dark = kind == Kind::mica_dark || kind == Kind::tabbed_dark;
    DwmSetWindowAttribute(hwnd_, kDarkModeAttribute, &dark, sizeof(dark));
  }
  int type = tabbed ? kBackdropTabbed : kBackdropMica;
  DwmSetWindowAttribute(hwnd_, kSystemBackdropAttribute, &type, sizeof(type));
}

// ---- resize drag ----

void Win32Window::start_resize_dragging(ResizeDirection edge) {
  if (!hwnd_) return;
  // The system's border drag, from where the cursor is now; posted so the
  // caller returns before the sizing loop starts.
  POINT point;
  GetCursorPos(&point);
  ReleaseCapture();
  PostMessageW(hwnd_, WM_NCLBUTTONDOWN, hit_test_of(edge), MAKELPARAM(point.x, point.y));
}

}  // namespace quenora::host::win32
