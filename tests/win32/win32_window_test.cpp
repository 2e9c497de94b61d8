// Windows of the Windows host: sizes in logical pixels times the monitor's
// scale, limits, centring, flags, full screen, the theme, the close
// handshake and the menu bar that leaves the client area alone.
#include <gmock/gmock.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "support/utf16.hpp"
#include "win32/win32_test_support.hpp"

namespace quenora::host::win32::testing {
namespace {

// Rounds to the nearest pixel instead of cutting off: 333 logical at scale 1.5 is 499.5 and gives
// 500. Cutting off would be a pixel short of what the exact comparisons expect.
std::uint32_t scaled(double logical, double scale) {
  return static_cast<std::uint32_t>(std::lround(logical * scale));
}

// Width and height are logical pixels. No limits, position or theme are set, so a test that needs
// one adds it before or after creating the window.
WindowOptions plain(double width = 400, double height = 300) {
  WindowOptions options;
  options.label = "main";
  options.title = "Quenora";
  options.width = width;
  options.height = height;
  options.focus = false;
  return options;
}

TEST_F(Win32HostTest, ClientAreaIsTheLogicalSizeTimesTheMonitorScale) {
  auto window = make_window(plain(400, 300));
  ASSERT_TRUE(window);
  const double scale = window->scale_factor();
  HMONITOR monitor = MonitorFromWindow(window->hwnd(), MONITOR_DEFAULTTONEAREST);
  // The window's own idea of its scale must agree with the monitor it actually lies on.
  EXPECT_DOUBLE_EQ(scale, monitor_scale(monitor));
  // The scale the test run set the display to, when it says so.
  if (const char* expected = std::getenv("QUENORA_TEST_DISPLAY_SCALE")) {
    // atof gives 0 for text that is no number, so a malformed setting fails here instead of
    // passing unnoticed.
    EXPECT_DOUBLE_EQ(scale, std::atof(expected));
  }
  EXPECT_EQ(window->inner_size(), (PhysicalSize{scaled(400, scale), scaled(300, scale)}));
  // The frame lies around the client area.
  PhysicalSize outer = window->outer_size();
  // Strictly greater, because a decorated window has a border on its sides and a caption above the
  // client area.
  EXPECT_GT(outer.width, window->inner_size().width);
  EXPECT_GT(outer.height, window->inner_size().height);
  PhysicalPosition inner_at = window->inner_position(), outer_at = window->outer_position();
  EXPECT_GT(inner_at.x, outer_at.x);
  EXPECT_GT(inner_at.y, outer_at.y);
}

TEST_F(Win32HostTest, MinimumAndMaximumSizesHoldAgainstResizing) {
  WindowOptions options = plain(300, 300);
  options.limits.min_width = 200;
  options.limits.min_height = 250;
  // The maximum height is left out on purpose of the checks below, which need one side without an
  // upper limit.
  options.limits.max_width = 500;
  auto window = make_window(options);
  ASSERT_TRUE(window);
  const double scale = window->scale_factor();
  const PhysicalSize minimum{scaled(200, scale), scaled(250, scale)};
  // Asserted, not just expected: the resize below is compared with the same value.
  ASSERT_EQ(window->min_inner_size(), minimum);

  // The system asks the window for its limits whenever its size changes.
  window->set_inner_size({10, 10});
  EXPECT_EQ(window->inner_size(), minimum);
  // The width is far over its maximum and is cut to 500 logical. The height of 500 is taken as it
  // is, provided it is not under the minimum of 250 logical, which holds up to scale 2.
  window->set_inner_size({5000, 500});
  EXPECT_EQ(window->inner_size().width, scaled(500, scale));
  EXPECT_EQ(window->inner_size().height, 500u);  // no limit on that side

  // An empty set removes the limits given at creation. The height of 150 asked for next would have
  // been refused under the old minimum of 250.
  window->set_size_limits({});
  window->set_inner_size({200, 150});
  EXPECT_EQ(window->inner_size(), (PhysicalSize{200, 150}));
}

TEST_F(Win32HostTest, SizeBelowTheMinimumOpensAtTheMinimum) {
  WindowOptions options = plain(100, 100);
  // Both minimums lie above the requested 100 by 100, so the window must be corrected while it
  // opens, without a later resize.
  options.limits.min_width = 300;
  options.limits.min_height = 400;
  auto window = make_window(options);
  ASSERT_TRUE(window);
  const double scale = window->scale_factor();
  EXPECT_EQ(window->inner_size(), (PhysicalSize{scaled(300, scale), scaled(400, scale)}));
}

TEST_F(Win32HostTest, CentredWindowSitsInTheMiddleOfTheWorkArea) {
  WindowOptions options = plain(300, 200);
  options.center = true;
  auto window = make_window(options);
  ASSERT_TRUE(window);
  MONITORINFO info{};
  // GetMonitorInfoW fails unless the structure's size is filled in first.
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(window->hwnd(), MONITOR_DEFAULTTONEAREST), &info));
  const RECT& work = info.rcWork;
  PhysicalPosition at = window->outer_position();
  PhysicalSize outer = window->outer_size();
  // Compares the gap on the left with the gap on the right. One pixel of difference is allowed
  // because an odd remainder cannot be halved: a 317 pixel window in 1920 leaves 1603, split 801
  // and 802. The cast keeps the sum signed, which matters on monitors left of or above the primary
  // one.
  EXPECT_NEAR(at.x - work.left, work.right - (at.x + static_cast<LONG>(outer.width)), 1);
  EXPECT_NEAR(at.y - work.top, work.bottom - (at.y + static_cast<LONG>(outer.height)), 1);

  // And again after it was moved away.
  window->set_outer_position({work.left + 3, work.top + 5});
  EXPECT_EQ(window->outer_position(), (PhysicalPosition{work.left + 3, work.top + 5}));
  // Centring again must give exactly the position the window opened at, so both ways have to round
  // alike.
  window->center();
  EXPECT_EQ(window->outer_position(), at);
}

TEST_F(Win32HostTest, TitleKeepsEveryCharacter) {
  auto window = make_window(plain());
  ASSERT_TRUE(window);
  EXPECT_EQ(window->title(), "Quenora");
  // Mixes characters of two, three and four bytes in UTF-8. The last one lies outside the basic
  // plane and takes a surrogate pair in UTF-16, where a conversion unit by unit would break it.
  const std::string title = "Ñandutí – 漢字 🚀";
  window->set_title(title);
  EXPECT_EQ(window->title(), title);
  wchar_t native[64] = {};
  // Reads the title back from Windows, since title() could agree with set_title while the real
  // caption is wrong. The 64 units include the terminator and leave ample room.
  GetWindowTextW(window->hwnd(), native, 64);
  EXPECT_EQ(utf8_from_wide(native), title);
}

TEST_F(Win32HostTest, FlagsChangeWhatWindowsShowsOfTheWindow) {
  auto window = make_window(plain());
  ASSERT_TRUE(window);
  // A second window, so that "at the bottom" has something to be below.
  auto other = make_window(plain(200, 150));
  ASSERT_TRUE(other);
  const HWND hwnd = window->hwnd();
  // Asks for all the bits given. WS_CAPTION is made of two bits, one of them WS_BORDER, so a test
  // for any bit would take a mere border for a caption.
  auto style = [&](LONG_PTR bits) { return (GetWindowLongPtrW(hwnd, GWL_STYLE) & bits) == bits; };
  auto ex_style = [&](LONG_PTR bits) {
    return (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & bits) == bits;
  };
  // The rectangle must match the whole monitor, not just its work area, and the style must be a
  // popup.
  auto covers_monitor = [&] {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    RECT rect;
    return GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info) &&
           GetWindowRect(hwnd, &rect) && EqualRect(&rect, &info.rcMonitor) && style(WS_POPUP);
  };
  auto below_the_other = [&] {
    // GW_HWNDPREV steps to the next window above in the stacking order. Meeting the other window
    // on the way up means this one lies below it; reaching the top without meeting it means it
    // does not.
    for (HWND next = GetWindow(hwnd, GW_HWNDPREV); next; next = GetWindow(next, GW_HWNDPREV)) {
      if (next == other->hwnd()) return true;
    }
    return false;
  };
  auto close_offered = [&] {
    // GetMenuState returns -1 when the entry is missing, and that value has the grey and disabled
    // bits set too. Both ways of taking the close command away count as not offered.
    UINT state = GetMenuState(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND);
    return state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
  };
  // The cursor the window asks for over its client area.
  auto client_cursor_shown = [&] {
    SendMessageW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor() != nullptr;
  };
  auto cursor_confined = [&] {
    RECT clip, client;
    GetClipCursor(&clip);
    GetClientRect(hwnd, &client);
    // The clip rectangle is in screen coordinates and the client rectangle is not. Treating the
    // rectangle as two points moves both its corners to the screen before comparing.
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return EqualRect(&clip, &client) != FALSE;
  };
  struct Case {
    WindowFlag flag;
    bool initially;
    // Asks Windows itself, so a flag that is only remembered by the window and has no effect is
    // caught.
    std::function<bool()> shown;
  };
  const Case cases[] = {
      {WindowFlag::Visible, true, [&] { return IsWindowVisible(hwnd) != FALSE; }},
      {WindowFlag::Maximized, false, [&] { return IsZoomed(hwnd) != FALSE; }},
      {WindowFlag::Minimized, false, [&] { return IsIconic(hwnd) != FALSE; }},
      {WindowFlag::Fullscreen, false, covers_monitor},
      {WindowFlag::Resizable, true, [&] { return style(WS_THICKFRAME); }},
      {WindowFlag::Maximizable, true, [&] { return style(WS_MAXIMIZEBOX); }},
      {WindowFlag::Minimizable, true, [&] { return style(WS_MINIMIZEBOX); }},
      {WindowFlag::Closable, true, close_offered},
      {WindowFlag::Decorated, true, [&] { return style(WS_CAPTION); }},
      {WindowFlag::AlwaysOnTop, false, [&] { return ex_style(WS_EX_TOPMOST); }},
      {WindowFlag::Focusable, true, [&] { return !ex_style(WS_EX_NOACTIVATE); }},
      {WindowFlag::Enabled, true, [&] { return IsWindowEnabled(hwnd) != FALSE; }},
      {WindowFlag::CursorVisible, true, client_cursor_shown},
      {WindowFlag::IgnoreCursorEvents, false,
       [&] { return ex_style(WS_EX_TRANSPARENT | WS_EX_LAYERED); }},
  };
  // Flips a flag and puts it back, checking the system's view and the window's own after each
  // step. Putting it back matters: the next flag expects its starting value, and an iconic or
  // disabled window could upset the checks that follow.
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.flag));
    ASSERT_TRUE(window->supports(c.flag));
    EXPECT_EQ(c.shown(), c.initially);
    EXPECT_EQ(window->flag(c.flag), c.initially);
    window->set_flag(c.flag, !c.initially);
    EXPECT_EQ(c.shown(), !c.initially);
    EXPECT_EQ(window->flag(c.flag), !c.initially);
    window->set_flag(c.flag, c.initially);
    EXPECT_EQ(c.shown(), c.initially);
    EXPECT_EQ(window->flag(c.flag), c.initially);
  }

  // Sent to the bottom, the window goes below the other one; leaving the
  // bottom does not raise it again.
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_FALSE(below_the_other());
  ASSERT_TRUE(window->supports(WindowFlag::AlwaysOnBottom));
  window->set_flag(WindowFlag::AlwaysOnBottom, true);
  EXPECT_TRUE(below_the_other());
  EXPECT_TRUE(window->flag(WindowFlag::AlwaysOnBottom));
  window->set_flag(WindowFlag::AlwaysOnBottom, false);
  EXPECT_FALSE(window->flag(WindowFlag::AlwaysOnBottom));

  // The cursor is confined to the client area only while the window is in
  // front; Windows lifts the clip when another window comes forward.
  window->set_flag(WindowFlag::Focused, true);
  if (GetForegroundWindow() == hwnd) {
    window->set_flag(WindowFlag::CursorGrab, true);
    EXPECT_TRUE(cursor_confined());
    window->set_flag(WindowFlag::CursorGrab, false);
    // Releasing the grab must lift the clip at once, while the window is still in front.
    EXPECT_FALSE(cursor_confined());
  } else {
    ADD_FAILURE() << "the window could not be brought to the front";
  }

  // A shadow has no effect the system reports: an undecorated window gets
  // it from a one-pixel frame margin that DWM keeps to itself.
  window->set_flag(WindowFlag::Shadow, false);
  EXPECT_FALSE(window->flag(WindowFlag::Shadow));
  window->set_flag(WindowFlag::Shadow, true);
  EXPECT_TRUE(window->flag(WindowFlag::Shadow));

  // Flags this host cannot carry out must say so through supports(), which is what a caller has to
  // ask before setting them.
  EXPECT_FALSE(window->supports(WindowFlag::VisibleOnAllWorkspaces));
  EXPECT_FALSE(window->supports(WindowFlag::SkipTaskbar));
}

TEST_F(Win32HostTest, FrameFlagsChangeTheWindowStyleButNotTheClientArea) {
  auto window = make_window(plain());
  ASSERT_TRUE(window);
  // Kept as the reference for the changes of decoration below, where only the outer size may
  // differ.
  const PhysicalSize inner = window->inner_size();
  auto style = [&] { return GetWindowLongPtrW(window->hwnd(), GWL_STYLE); };
  EXPECT_TRUE(style() & WS_THICKFRAME);
  window->set_flag(WindowFlag::Resizable, false);
  EXPECT_FALSE(style() & WS_THICKFRAME);
  window->set_flag(WindowFlag::Maximizable, false);
  EXPECT_FALSE(style() & WS_MAXIMIZEBOX);
  window->set_flag(WindowFlag::Decorated, false);
  // False only when both bits of WS_CAPTION are gone, so no thin border may be left behind.
  EXPECT_FALSE(style() & WS_CAPTION);
  // Without its frame, the window must become smaller on the outside. Keeping the outer size would
  // let the client area grow into the space of the caption and borders.
  EXPECT_EQ(window->inner_size(), inner);
  window->set_flag(WindowFlag::Decorated, true);
  EXPECT_TRUE(style() & WS_CAPTION);
  EXPECT_EQ(window->inner_size(), inner);
  window->set_flag(WindowFlag::AlwaysOnTop, true);
  EXPECT_TRUE(GetWindowLongPtrW(window->hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(Win32HostTest, FullScreenCoversTheMonitorAndLeavingRestoresTheWindow) {
  auto window = make_window(plain(300, 200));
  ASSERT_TRUE(window);
  // The outer rectangle before the change, in screen coordinates, so that position and size are
  // both compared on the way back.
  RECT before;
  GetWindowRect(window->hwnd(), &before);
  window->set_flag(WindowFlag::Fullscreen, true);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(MonitorFromWindow(window->hwnd(), MONITOR_DEFAULTTONEAREST), &info);
  const RECT& screen = info.rcMonitor;
  EXPECT_EQ(window->outer_position(), (PhysicalPosition{screen.left, screen.top}));
  // The client area itself must fill the monitor, which leaves no room for a caption or borders.
  EXPECT_EQ(window->inner_size(),
            (PhysicalSize{static_cast<std::uint32_t>(screen.right - screen.left),
                          static_cast<std::uint32_t>(screen.bottom - screen.top)}));
  window->set_flag(WindowFlag::Fullscreen, false);
  RECT after;
  GetWindowRect(window->hwnd(), &after);
  // An exact match, with no pixel of tolerance: entering and leaving full screen must not make the
  // window creep.
  EXPECT_TRUE(EqualRect(&before, &after));
  EXPECT_TRUE(GetWindowLongPtrW(window->hwnd(), GWL_STYLE) & WS_CAPTION);
}

TEST_F(Win32HostTest, ResizeReportsTheNewClientSize) {
  auto window = make_window(plain());
  ASSERT_TRUE(window);
  // Creating the window may already have reported sizes, so the list is emptied to see only what
  // this resize brings.
  events.sizes.clear();
  window->set_inner_size({321, 234});
  ASSERT_FALSE(events.sizes.empty());
  // Only the last report is compared, since one change may be reported more than once on the way.
  EXPECT_EQ(events.sizes.back(), (PhysicalSize{321, 234}));
  events.moves.clear();
  PhysicalPosition at = window->outer_position();
  window->set_outer_position({at.x + 10, at.y + 20});
  ASSERT_FALSE(events.moves.empty());
  EXPECT_EQ(events.moves.back(), (PhysicalPosition{at.x + 10, at.y + 20}));
}

TEST_F(Win32HostTest, CloseRequestReachesTheListenerAndTheWindowStaysUntilDestroyed) {
  auto window = make_window(plain());
  ASSERT_TRUE(window);
  HWND hwnd = window->hwnd();
  // Sent, not posted, so the request has been handled on return. The default handling of WM_CLOSE
  // destroys the window; here the listener must be asked instead and the window kept.
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(events.close_requests, 1);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(events.destroyed_count, 0);

  // The close button of the system menu goes the same way.
  SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(events.close_requests, 2);
  EXPECT_TRUE(IsWindow(hwnd));

  // destroy() does not ask the listener. It removes the native window, reports the end once and
  // leaves a null handle behind.
  window->destroy();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(events.destroyed_count, 1);
  EXPECT_EQ(window->hwnd(), nullptr);
  // A window that is gone answers quietly.
  EXPECT_EQ(window->inner_size(), (PhysicalSize{0, 0}));
  // Calls on a window that has been destroyed must have no effect: no crash, and no further close
  // request.
  window->set_title("gone");
  EXPECT_EQ(events.close_requests, 2);
}

TEST_F(Win32HostTest, CloseRequestAnsweredWithDestroyEndsTheWindow) {
  auto window = make_window(plain());
  ASSERT_TRUE(window);
  // The listener answers by destroying this window, so the window goes away while its own close
  // message is still being handled.
  events.close_with = window.get();
  HWND hwnd = window->hwnd();
  // Posted, so the request arrives through the message loop as a user's click would. The loop runs
  // until the end is reported or 5000 milliseconds pass.
  PostMessageW(hwnd, WM_CLOSE, 0, 0);
  ASSERT_TRUE(host.pump_until([&] { return events.destroyed_count == 1; }, 5000));
  EXPECT_EQ(events.close_requests, 1);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(Win32HostTest, DroppingTheWindowObjectRemovesTheWindowWithoutEvents) {
  auto window = make_window(plain());
  ASSERT_TRUE(window);
  HWND hwnd = window->hwnd();
  // Unlike destroy(), dropping the object tells the listener nothing, though the native window
  // must go all the same.
  window.reset();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(events.destroyed_count, 0);
}

TEST_F(Win32HostTest, ThemeFollowsTheSystemUntilTheWindowHasItsOwn) {
  auto window = make_window(plain());
  ASSERT_TRUE(window);
  EXPECT_EQ(window->theme(), system_theme());
  const wchar_t* area = L"ImmersiveColorSet";
  // Windows sends this message with this text when the system colours change between light and
  // dark. The listener gets one report even though the theme is the same as before.
  SendMessageW(window->hwnd(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(area));
  EXPECT_THAT(events.themes, ::testing::ElementsAre(system_theme()));

  window->set_theme(Theme::Dark);
  EXPECT_EQ(window->theme(), Theme::Dark);
  SendMessageW(window->hwnd(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(area));
  // Still the single report from before: neither set_theme nor the second system message may add
  // one.
  EXPECT_EQ(events.themes.size(), 1u);  // its own theme does not follow the system
  window->set_theme(std::nullopt);
  EXPECT_EQ(window->theme(), system_theme());
}

// The colour the window paints its client area with where nothing covers
// it (the web view's area too, until the engine draws).
COLORREF erased_colour(HWND hwnd) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, 8, 8};
  // Starts from a grey that none of the expected colours equals, so a window that claims to have
  // erased but painted nothing is found out.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  // A zero answer means the window did not erase. CLR_INVALID then stands for that, and it equals
  // no real colour.
  const bool erased = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
  const COLORREF colour = erased ? GetPixel(dc, 1, 1) : CLR_INVALID;
  // The old bitmap goes back first, because GDI does not delete one that is still selected into a
  // DC.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return colour;
}

TEST_F(Win32HostTest, TheClientAreaIsPaintedInTheWindowsTheme) {
  auto window = make_window(plain());
  ASSERT_TRUE(window);
  window->set_theme(Theme::Light);
  EXPECT_EQ(erased_colour(window->hwnd()), GetSysColor(COLOR_WINDOW));
  // Dark: no white before the page paints.
  window->set_theme(Theme::Dark);
  EXPECT_EQ(erased_colour(window->hwnd()), RGB(0x20, 0x20, 0x20));
  // A colour of its own, whatever the theme.
  window->set_background_color(0x336699FFu);
  EXPECT_EQ(erased_colour(window->hwnd()), RGB(0x33, 0x66, 0x99));
  // Taking the colour away falls back to the theme, which is still dark here, and not to the
  // system's window colour.
  window->set_background_color(std::nullopt);
  EXPECT_EQ(erased_colour(window->hwnd()), RGB(0x20, 0x20, 0x20));
}

TEST_F(Win32HostTest, IconIsSetFromRgbaPixels) {
  auto window = make_window(plain());
  ASSERT_TRUE(window);
  // Four bytes a pixel, so 16 by 16 pixels need 1024 bytes.
  RgbaImage image{16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 0x80)};
  window->set_icon(image);
  EXPECT_NE(SendMessageW(window->hwnd(), WM_GETICON, ICON_BIG, 0), 0);
  window->set_icon(std::nullopt);
  // WM_GETICON answers with the icon's handle, or 0 when none is set, so 0 shows that the earlier
  // icon is really gone.
  EXPECT_EQ(SendMessageW(window->hwnd(), WM_GETICON, ICON_BIG, 0), 0);
  // A broken image is no icon, and no crash.
  window->set_icon(RgbaImage{16, 16, std::vector<std::uint8_t>(10)});
  EXPECT_EQ(SendMessageW(window->hwnd(), WM_GETICON, ICON_BIG, 0), 0);
}

using Size = std::pair<int, int>;

// The size of an icon's image.
Size icon_size(HICON icon) {
  Size size{0, 0};
  ICONINFO info{};
  // No icon, or one that cannot be read, gives 0 by 0, which matches no expected size.
  if (!icon || !GetIconInfo(icon, &info)) return size;
  BITMAP bitmap{};
  if (GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap)) {
    size = {bitmap.bmWidth, bitmap.bmHeight};
  }
  // GetIconInfo makes copies of the icon's bitmaps that belong to the caller, so they are deleted
  // here. The icon itself is only borrowed.
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return size;
}

Size window_icon_size(HWND hwnd, WPARAM which) {
  return icon_size(reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, which, 0)));
}

// The sizes the system draws a window's icons at, for a scale.
Size expected_icon(int width_metric, int height_metric, UINT dpi) {
  return {GetSystemMetricsForDpi(width_metric, dpi), GetSystemMetricsForDpi(height_metric, dpi)};
}

// Sends the window the message Windows sends when it reaches a monitor of
// another scale, with the rectangle the system would suggest (the same
// logical size).
void move_to_scale(Win32Window& window, UINT dpi) {
  RECT now{};
  GetWindowRect(window.hwnd(), &now);
  // The new DPI over the present one: going from scale 1.25, which is 120 DPI, to 192 gives 1.6,
  // and a window 500 pixels wide is suggested at 800. The top left corner stays where it is.
  const double ratio = dpi / (window.scale_factor() * 96.0);
  RECT suggested{now.left, now.top, now.left + std::lround((now.right - now.left) * ratio),
                 now.top + std::lround((now.bottom - now.top) * ratio)};
  // The DPI goes in twice, for the horizontal and the vertical axis. The rectangle is a local
  // whose address is passed, which works because the message is handled before the call returns.
  SendMessageW(window.hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
               reinterpret_cast<LPARAM>(&suggested));
}

TEST_F(Win32HostTest, TheTwoWindowIconsHaveTheirOwnSizesAtEveryScale) {
  auto window = make_window(plain());
  ASSERT_TRUE(window);
  // A large image, as an application gives it.
  window->set_icon(RgbaImage{256, 256, std::vector<std::uint8_t>(256 * 256 * 4, 0xC0)});
  // Read afresh at each call, because the window's scale changes during the loop.
  auto current_dpi = [&] { return static_cast<UINT>(std::lround(window->scale_factor() * 96)); };
  // The first round checks the icons as they were set, without a change of scale. The later ones
  // check that they are made anew: with the usual metrics the big icon is 32 pixels at 96 DPI and
  // 64 at 192, the small one 16 and 32.
  for (UINT dpi : {current_dpi(), 96u, 192u}) {
    SCOPED_TRACE(dpi);
    if (dpi != current_dpi()) move_to_scale(*window, dpi);
    EXPECT_EQ(window_icon_size(window->hwnd(), ICON_BIG), expected_icon(SM_CXICON, SM_CYICON, dpi));
    EXPECT_EQ(window_icon_size(window->hwnd(), ICON_SMALL),
              expected_icon(SM_CXSMICON, SM_CYSMICON, dpi));
  }
}

TEST_F(Win32HostTest, SizeLimitsFollowTheWindowToAnotherScale) {
  // The main window's usual minimum, and a maximum the page set.
  WindowOptions options = plain(400, 600);
  options.limits.min_width = 360;
  options.limits.min_height = 560;
  auto window = make_window(options);
  ASSERT_TRUE(window);
  // Replaces the limits from the options, so the minimum has to be given again to survive beside
  // the new maximum.
  window->set_size_limits({360, 560, 1000, 800});

  // Goes up, down and up again, so limits converted from the previous pixels instead of the
  // logical values could drift. At 120 DPI the scale is 1.25, and the minimum of 360 by 560
  // becomes 450 by 700.
  for (UINT dpi : {192u, 96u, 120u}) {
    SCOPED_TRACE(dpi);
    move_to_scale(*window, dpi);
    const double scale = dpi / 96.0;
    // Exact equality works because 2, 1 and 1.25 have exact binary forms.
    ASSERT_EQ(window->scale_factor(), scale);
    EXPECT_EQ(window->min_inner_size(), (PhysicalSize{scaled(360, scale), scaled(560, scale)}));
    EXPECT_EQ(window->max_inner_size(), (PhysicalSize{scaled(1000, scale), scaled(800, scale)}));
  }
  // (Resizing against them is not checked here: Wine's frame keeps the
  // display's real scale, which this message cannot change.)
  ASSERT_FALSE(events.scales.empty());
  // The last report belongs to the last step of the loop, 120 / 96.
  EXPECT_EQ(events.scales.back().first, 1.25);
}

TEST_F(Win32HostTest, TheProgramsOwnIconIsDrawnFromItsImageForEachSize) {
  auto window = make_window(plain());
  ASSERT_TRUE(window);
  // As the shell hands it over: the big size's pixels.
  const UINT dpi = static_cast<UINT>(std::lround(window->scale_factor() * 96));
  const int big = GetSystemMetricsForDpi(SM_CXICON, dpi);
  const int small = GetSystemMetricsForDpi(SM_CXSMICON, dpi);
  // Only the big image is handed over, so the small icon's own drawing cannot come from these
  // pixels.
  auto given = host.program_icon(big, big);
  ASSERT_TRUE(given) << "the test program carries the program's icon group";
  window->set_icon(given);
  // Reads the small icon back at its own size, so that no stretching changes the pixels before
  // they are compared.
  auto shown = rgba_from_icon(
      reinterpret_cast<HICON>(SendMessageW(window->hwnd(), WM_GETICON, ICON_SMALL, 0)), small,
      small);
  ASSERT_TRUE(shown);
  // The group's own image for the small size, not the big one made smaller.
  EXPECT_EQ(shown->rgba, host.program_icon(small, small)->rgba);
  // Makes the check above mean something: if shrinking the big image gave the same pixels, a match
  // could not tell the two ways apart.
  EXPECT_NE(shown->rgba, resize_rgba(*given, small, small).rgba);
}

}  // namespace
}  // namespace quenora::host::win32::testing
