// The menu bar in the window's theme. Windows draws a menu bar light
// whatever the window's theme; under a dark theme the window draws the bar's
// items itself (owner-drawn items, WM_MEASUREITEM and WM_DRAWITEM) on a dark
// bar background (the menu's background brush). Under a light theme the
// system draws the bar as usual. Drop-down menus keep the system's look.
#include "platform/win32/win32_host.hpp"
#include "platform/win32/win32_keys.hpp"
#include "support/utf16.hpp"

namespace quenora::host::win32 {
namespace {

// The colours of Windows' own dark surfaces.
constexpr COLORREF kDarkBar = RGB(0x2B, 0x2B, 0x2B);
constexpr COLORREF kDarkHot = RGB(0x41, 0x41, 0x41);
constexpr COLORREF kDarkText = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kDarkDisabledText = RGB(0x6D, 0x6D, 0x6D);

HBRUSH dark_bar_brush() {
  static const HBRUSH brush = CreateSolidBrush(kDarkBar);
  return brush;
}

// The menu font at the window's scale.
HFONT menu_font(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  using ForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
  static const auto for_dpi = [] {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<ForDpiFn>(reinterpret_cast<void*>(
                        GetProcAddress(user32, "SystemParametersInfoForDpi")))
                  : nullptr;
  }();
  if (!(for_dpi && for_dpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi))) {
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  }
  return CreateFontIndirectW(&metrics.lfMenuFont);
}

}  // namespace

void Win32Window::apply_menu_theme() {
  HMENU bar = hwnd_ ? GetMenu(hwnd_) : nullptr;
  if (!bar || !menu_) return;
  const bool dark = theme() == Theme::Dark;
  MENUINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = MIM_BACKGROUND;
  info.hbrBack = dark ? dark_bar_brush() : nullptr;
  SetMenuInfo(bar, &info);
  const int count = GetMenuItemCount(bar);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOW item{};
    item.cbSize = sizeof(item);
    item.fMask = MIIM_FTYPE;
    if (!GetMenuItemInfoW(bar, static_cast<UINT>(i), TRUE, &item)) continue;
    if (item.fType & MFT_SEPARATOR) continue;
    const UINT type = dark ? (item.fType | MFT_OWNERDRAW) : (item.fType & ~MFT_OWNERDRAW);
    item.fMask = MIIM_FTYPE | MIIM_DATA;
    item.fType = type;
    item.dwItemData = static_cast<ULONG_PTR>(i) + 1;  // the item's place in the bar
    SetMenuItemInfoW(bar, static_cast<UINT>(i), TRUE, &item);
  }
  DrawMenuBar(hwnd_);
}

std::optional<int> Win32Window::menu_bar_item(wchar_t mnemonic) const {
  if (!menu_ || !hwnd_ || !GetMenu(hwnd_)) return std::nullopt;
  const auto& items = menu_->spec_.items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (menu_mnemonic(wide_from_utf8(items[i].text)) == mnemonic) return static_cast<int>(i);
  }
  return std::nullopt;
}

std::wstring Win32Window::menu_bar_text(ULONG_PTR data) const {
  if (!menu_ || data == 0 || data > menu_->spec_.items.size()) return {};
  return wide_from_utf8(menu_->spec_.items[data - 1].text);
}

bool Win32Window::measure_menu_item(MEASUREITEMSTRUCT& measure) {
  if (measure.CtlType != ODT_MENU) return false;
  const std::wstring text = menu_bar_text(measure.itemData);
  HDC dc = GetDC(hwnd_);
  HFONT font = menu_font(dpi_);
  HGDIOBJ old = SelectObject(dc, font);
  RECT area{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), -1, &area, DT_SINGLELINE | DT_CALCRECT);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(hwnd_, dc);
  // As the system spaces bar items: half an em-ish of room on each side.
  const int padding = MulDiv(8, static_cast<int>(dpi_), 96);
  measure.itemWidth = static_cast<UINT>(area.right - area.left + 2 * padding);
  measure.itemHeight = static_cast<UINT>(metric_for_dpi(SM_CYMENU, dpi_));
  return true;
}

bool Win32Window::draw_menu_item(const DRAWITEMSTRUCT& draw) {
  if (draw.CtlType != ODT_MENU) return false;
  const bool hot = (draw.itemState & (ODS_SELECTED | ODS_HOTLIGHT)) != 0;
  const bool disabled = (draw.itemState & (ODS_DISABLED | ODS_GRAYED)) != 0;
  HBRUSH background = CreateSolidBrush(hot && !disabled ? kDarkHot : kDarkBar);
  FillRect(draw.hDC, &draw.rcItem, background);
  DeleteObject(background);
  const std::wstring text = menu_bar_text(draw.itemData);
  HFONT font = menu_font(dpi_);
  HGDIOBJ old = SelectObject(draw.hDC, font);
  SetBkMode(draw.hDC, TRANSPARENT);
  SetTextColor(draw.hDC, disabled ? kDarkDisabledText : kDarkText);
  RECT area = draw.rcItem;
  UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  // The access keys are underlined only once the user asks for them (Alt).
  if (draw.itemState & ODS_NOACCEL) format |= DT_HIDEPREFIX;
  DrawTextW(draw.hDC, text.c_str(), -1, &area, format);
  SelectObject(draw.hDC, old);
  DeleteObject(font);
  return true;
}

}  // namespace quenora::host::win32
