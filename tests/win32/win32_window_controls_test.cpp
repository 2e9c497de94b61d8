// The controls a page drives on a Windows window: size limits per side, full
// screen on a chosen monitor, the cursor, the background colour, and the
// values Win32 cannot read back, which the window keeps.
#include <gmock/gmock.h>

#include "win32/win32_test_support.hpp"

namespace quenora::host::win32::testing {
namespace {

WindowOptions plain() {
  WindowOptions options;
  options.label = "main";
  options.title = "Quenora";
  options.width = 400;
  options.height = 300;
  options.focus = false;
  return options;
}

TEST_F(Win32HostTest, SizeLimitsHoldEachSideOnItsOwn) {
  struct Case {
    const char* name;
    SizeLimits limits;
    PhysicalSize asked;
    PhysicalSize got;
  };
  const Case cases[] = {
      {"a minimum width alone leaves the height free", {500, {}, {}, {}}, {300, 200}, {500, 200}},
      {"a maximum height alone leaves the width free", {{}, {}, {}, 250}, {700, 400}, {700, 250}},
      {"all four sides", {320, 240, 640, 480}, {100, 900}, {320, 480}},
      {"no limits", {}, {350, 150}, {350, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto window = make_window(plain());
    ASSERT_TRUE(window);
    window->set_size_limits(c.limits);
    EXPECT_EQ(window->size_limits(), c.limits);
    window->set_inner_size(c.asked);
    EXPECT_EQ(window->inner_size(), c.got);
  }
}

TEST_F(Win32HostTest, NewLimitsResizeTheWindowAtOnceAndPairsUpdateTheirSides) {
  auto window = make_window(plain());
  ASSERT_TRUE(window);
  window->set_inner_size({400, 300});
  window->set_size_limits({{}, 350, {}, {}});
  EXPECT_EQ(window->inner_size(), (PhysicalSize{400, 350}));
  window->set_size_limits({{}, {}, 380, {}});
  EXPECT_EQ(window->inner_size(), (PhysicalSize{380, 350}));

  // The minimum and maximum pairs set two sides each and keep the others.
  window->set_min_inner_size(PhysicalSize{100, 120});
  EXPECT_EQ(window->size_limits(), (SizeLimits{100, 120, 380, {}}));
  window->set_max_inner_size(std::nullopt);
  EXPECT_EQ(window->size_limits(), (SizeLimits{100, 120, {}, {}}));
  window->set_inner_size({90, 90});
  EXPECT_EQ(window->inner_size(), (PhysicalSize{100, 120}));
}

TEST_F(Win32HostTest, FullScreenOnAMonitorCoversItAndAnUnknownOneChangesNothing) {
  auto window = make_window(plain());
  ASSERT_TRUE(window);
  auto monitor = window->current_monitor();
  ASSERT_TRUE(monitor);
  bool listed = false;
  for (const Monitor& m : host.monitors())
    listed |= m.position == monitor->position && m.size == monitor->size && m.name == monitor->name;
  EXPECT_TRUE(listed) << "the window's monitor is one of the system's";

  Monitor nowhere = *monitor;
  nowhere.position = {monitor->position.x + 100000, monitor->position.y};
  const PhysicalSize before = window->outer_size();
  window->set_fullscreen_on(nowhere);
  EXPECT_FALSE(window->flag(WindowFlag::Fullscreen));
  EXPECT_EQ(window->outer_size(), before);

  window->set_fullscreen_on(*monitor);
  EXPECT_TRUE(window->flag(WindowFlag::Fullscreen));
  EXPECT_EQ(window->outer_position(), monitor->position);
  EXPECT_EQ(window->outer_size(), monitor->size);
  window->set_flag(WindowFlag::Fullscreen, false);
  EXPECT_EQ(window->outer_size(), before);
}

TEST_F(Win32HostTest, CursorShapeIsTheSystemCursorShownOverTheClientArea) {
  auto window = make_window(plain());
  ASSERT_TRUE(window);
  struct Case {
    CursorIcon icon;
    const wchar_t* shown;
  };
  const Case cases[] = {
      {CursorIcon::default_icon, IDC_ARROW},   {CursorIcon::hand, IDC_HAND},
      {CursorIcon::text, IDC_IBEAM},           {CursorIcon::ew_resize, IDC_SIZEWE},
      {CursorIcon::nwse_resize, IDC_SIZENWSE}, {CursorIcon::progress, IDC_APPSTARTING},
      {CursorIcon::zoom_in, IDC_ARROW},  // no such system cursor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.icon));
    window->set_cursor_icon(c.icon);
    EXPECT_EQ(window->cursor_icon(), c.icon);
    // What the window answers when the system asks for the client area's cursor.
    SetCursor(nullptr);
    SendMessageW(window->hwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(window->hwnd()),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, c.shown));
  }
  window->set_cursor_icon(CursorIcon::hand);
  window->set_flag(WindowFlag::CursorVisible, false);
  SendMessageW(window->hwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(window->hwnd()),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), nullptr) << "a hidden cursor stays hidden whatever its shape";
}

TEST_F(Win32HostTest, CursorPositionIsTakenInClientCoordinates) {
  auto window = make_window(plain());
  ASSERT_TRUE(window);
  window->set_cursor_position({10, 20});
  POINT point{};
  ASSERT_TRUE(GetCursorPos(&point));
  const PhysicalPosition client = window->inner_position();
  EXPECT_EQ(point.x, client.x + 10);
  EXPECT_EQ(point.y, client.y + 20);
}

// The colour the window paints its background with, read from a bitmap.
COLORREF erased_colour(HWND hwnd) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  COLORREF colour = GetPixel(dc, 4, 4);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return colour;
}

TEST_F(Win32HostTest, BackgroundColourIsPaintedOpaqueAndNullGivesTheSystemColour) {
  auto window = make_window(plain());
  ASSERT_TRUE(window);
  window->set_background_color(0x11223380u);  // alpha 0x80: a plain window has none
  EXPECT_EQ(window->background_color(), 0x11223380u);
  EXPECT_EQ(erased_colour(window->hwnd()), RGB(0x11, 0x22, 0x33));
  window->set_background_color(std::nullopt);
  EXPECT_EQ(window->background_color(), std::nullopt);
  EXPECT_EQ(erased_colour(window->hwnd()), GetSysColor(COLOR_WINDOW));
}

TEST_F(Win32HostTest, TaskbarAttentionAndBackdropValuesAreKept) {
  auto window = make_window(plain());
  ASSERT_TRUE(window);
  // A missing part of the progress stays as it was; above 100 is 100.
  EXPECT_EQ(window->progress(), (ProgressBar{ProgressStatus::none, 0}));
  window->set_progress({ProgressStatus::normal, 40});
  window->set_progress({{}, 250});
  EXPECT_EQ(window->progress(), (ProgressBar{ProgressStatus::normal, 100}));
  window->set_progress({ProgressStatus::paused, {}});
  EXPECT_EQ(window->progress(), (ProgressBar{ProgressStatus::paused, 100}));

  RgbaImage overlay{2, 2, std::vector<std::uint8_t>(16, 0xFF)};
  window->set_overlay_icon(overlay);
  ASSERT_TRUE(window->overlay_icon());
  EXPECT_EQ(window->overlay_icon()->rgba, overlay.rgba);
  window->set_overlay_icon(std::nullopt);
  EXPECT_FALSE(window->overlay_icon());

  window->request_attention(UserAttention::critical);
  EXPECT_EQ(window->attention(), UserAttention::critical);
  window->request_attention(std::nullopt);
  EXPECT_EQ(window->attention(), std::nullopt);

  const Backdrop tinted{Backdrop::Kind::acrylic, 0x20406080u};
  window->set_backdrop(tinted);
  EXPECT_EQ(window->backdrop(), tinted);
  window->set_backdrop(Backdrop{Backdrop::Kind::mica_dark, {}});
  EXPECT_EQ(window->backdrop(), (Backdrop{Backdrop::Kind::mica_dark, {}}));
  window->set_backdrop(std::nullopt);
  EXPECT_EQ(window->backdrop(), std::nullopt);
  EXPECT_TRUE(IsWindow(window->hwnd()));
}

}  // namespace
}  // namespace quenora::host::win32::testing
