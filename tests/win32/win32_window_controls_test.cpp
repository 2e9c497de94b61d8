// The controls a page drives on a Windows window: size limits per side, full
// screen on a chosen monitor, the cursor, the background colour, the taskbar
// and the backdrop a page's effects ask for.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/win32/com_object.hpp"
#include "win32/win32_test_support.hpp"

// After windows.h:
#include <shobjidl.h>

namespace quenora::host::win32 {
// Each specialisation gives an interface its IID and names the one it derives from, so the chain
// runs from ITaskbarList3 through ITaskbarList2 and ITaskbarList to IUnknown. They stand ahead of
// the classes below because a specialisation must be seen before the first use that would
// instantiate the template for that type.
template <>
struct com_interface<ITaskbarList> {
  static const IID& iid() { return IID_ITaskbarList; }
  using base = IUnknown;
};
template <>
struct com_interface<ITaskbarList2> {
  static const IID& iid() { return IID_ITaskbarList2; }
  using base = ITaskbarList;
};
template <>
struct com_interface<ITaskbarList3> {
  static const IID& iid() { return IID_ITaskbarList3; }
  using base = ITaskbarList2;
};
template <>
struct com_interface<IClassFactory> {
  static const IID& iid() { return IID_IClassFactory; }
  using base = IUnknown;
};
}  // namespace quenora::host::win32

namespace quenora::host::win32::testing {
namespace {

// Rounds to the nearest whole pixel, halves away from zero: 250 logical at scale 1.25 is 312.5 and
// gives 313. The tests compare sizes exactly, so the window has to round the same way.
std::uint32_t scaled(double logical, double scale) {
  return static_cast<std::uint32_t>(std::lround(logical * scale));
}

// Sets no limits, so a limit in force later comes from the test itself. The size is logical: at
// scale 1.5 the client area opens at 600 by 450.
WindowOptions plain() {
  WindowOptions options;
  options.label = "main";
  options.title = "Quenora";
  options.width = 400;
  options.height = 300;
  options.focus = false;
  return options;
}

// The limits are logical pixels; the sizes below are at the window's scale.
TEST_F(Win32HostTest, SizeLimitsHoldEachSideOnItsOwn) {
  struct Case {
    const char* name;
    SizeLimits limits;
    PhysicalSize asked;
    PhysicalSize got;
  };
  // The limits read minimum width, minimum height, maximum width, maximum height, and an empty one
  // leaves its side free. In the third case both sides are out of range in opposite directions:
  // 100 rises to the minimum 320 and 900 falls to the maximum 480.
  const Case cases[] = {
      {"a minimum width alone leaves the height free", {500, {}, {}, {}}, {300, 200}, {500, 200}},
      {"a maximum height alone leaves the width free", {{}, {}, {}, 250}, {700, 400}, {700, 250}},
      {"all four sides", {320, 240, 640, 480}, {100, 900}, {320, 480}},
      {"no limits", {}, {350, 150}, {350, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh window per case, so that neither the limits nor the size of the case before carries
    // over.
    auto window = make_window(plain());
    ASSERT_TRUE(window);
    const double scale = window->scale_factor();
    // Requests and results pass through the same conversion. In the first case at scale 1.5, a
    // request for 450 by 300 must end at 750 by 300.
    auto at_scale = [scale](PhysicalSize size) {
      return PhysicalSize{scaled(size.width, scale), scaled(size.height, scale)};
    };
    window->set_size_limits(c.limits);
    window->set_inner_size(at_scale(c.asked));
    EXPECT_EQ(window->inner_size(), at_scale(c.got));
  }
}

TEST_F(Win32HostTest, NewLimitsResizeTheWindowAtOnce) {
  auto window = make_window(plain());
  ASSERT_TRUE(window);
  const double scale = window->scale_factor();
  window->set_inner_size({scaled(400, scale), scaled(300, scale)});
  // No resize is asked for here: the new minimum alone must lift the height from 300 to 350.
  window->set_size_limits({{}, 350, {}, {}});
  EXPECT_EQ(window->inner_size(), (PhysicalSize{scaled(400, scale), scaled(350, scale)}));
  // This set has only a maximum width, so the width falls from 400 to 380. The height stays at 350
  // although its minimum is gone, because dropping a limit does not resize the window.
  window->set_size_limits({{}, {}, 380, {}});
  EXPECT_EQ(window->inner_size(), (PhysicalSize{scaled(380, scale), scaled(350, scale)}));
  EXPECT_EQ(window->min_inner_size(), std::nullopt) << "a new set replaces all four";
  window->set_size_limits({100, 120, {}, {}});
  // These are 10 physical pixels, below both minimums at any usual scale, so both sides must come
  // back up.
  window->set_inner_size({10, 10});
  EXPECT_EQ(window->inner_size(), (PhysicalSize{scaled(100, scale), scaled(120, scale)}));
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

  // A copy that differs only in its position, far to the right. Size and name still fit a real
  // monitor, so a match on those alone would wrongly go full screen.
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
  // Leaving full screen must bring back the outer size taken before the refused request and the
  // accepted one.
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
  // The last entry shows the fallback: a shape Windows has no cursor for gives the arrow.
  const Case cases[] = {
      {CursorIcon::default_icon, IDC_ARROW},   {CursorIcon::hand, IDC_HAND},
      {CursorIcon::text, IDC_IBEAM},           {CursorIcon::ew_resize, IDC_SIZEWE},
      {CursorIcon::nwse_resize, IDC_SIZENWSE}, {CursorIcon::progress, IDC_APPSTARTING},
      {CursorIcon::zoom_in, IDC_ARROW},  // no such system cursor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.icon));
    window->set_cursor_icon(c.icon);
    // What the window answers when the system asks for the client area's cursor.
    SetCursor(nullptr);
    // WM_SETCURSOR takes the window under the cursor in wParam, and the hit-test code and mouse
    // message in lParam. HTCLIENT matters: for other parts of the window the system's own frame
    // cursors apply. The message is sent, not posted, so the cursor is set by the time the call
    // returns.
    SendMessageW(window->hwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(window->hwnd()),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // System cursors loaded with a null instance are shared, so loading one again gives the same
    // handle and comparing handles is enough.
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, c.shown));
  }
  // The shape is put back to the hand first, so the null cursor below can only come from the
  // visibility flag.
  window->set_cursor_icon(CursorIcon::hand);
  window->set_flag(WindowFlag::CursorVisible, false);
  SendMessageW(window->hwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(window->hwnd()),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), nullptr) << "a hidden cursor stays hidden whatever its shape";
}

TEST_F(Win32HostTest, CursorPositionIsTakenInClientCoordinates) {
  auto window = make_window(plain());
  ASSERT_TRUE(window);
  // GetCursorPos answers in screen coordinates, so the client area's origin is added to the
  // expected point: with the client area at (100, 130), the cursor must be at (110, 150).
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
  // Made to match the screen, not the new memory DC: that DC starts with a monochrome bitmap, and
  // one compatible with it could not hold the colour.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // The window paints into whatever DC the message carries, so its background can be read without
  // the window being visible or uncovered.
  SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  COLORREF colour = GetPixel(dc, 4, 4);
  // The bitmap must be out of the DC before it is deleted, since GDI does not delete an object
  // that is still selected.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return colour;
}

TEST_F(Win32HostTest, BackgroundColourIsPaintedOpaqueAndNullGivesTheSystemColour) {
  auto window = make_window(plain());
  ASSERT_TRUE(window);
  window->set_background_color(0x11223380u);  // alpha 0x80: a plain window has none
  // The packed colour has red in its top byte and alpha in its lowest, while a COLORREF has red in
  // its lowest byte. 0x11223380 therefore has to arrive as 0x00332211.
  EXPECT_EQ(erased_colour(window->hwnd()), RGB(0x11, 0x22, 0x33));
  window->set_background_color(std::nullopt);
  EXPECT_EQ(erased_colour(window->hwnd()), GetSysColor(COLOR_WINDOW));
}

// Needs no window or host, since backdrop_for works from the request alone. It passes over effects
// Windows cannot draw and takes the first it can: sidebar is skipped and acrylic beats the mica
// after it. In the mica_dark case the blur that follows neither draws nor rescues the tint.
TEST(Win32Backdrop, TheFirstEffectWindowsDrawsWinsAndOnlyBlursTakeATint) {
  struct Case {
    const char* name;
    WindowEffects asked;
    std::optional<Backdrop> drawn;
  };
  using Kind = Backdrop::Kind;
  const Case cases[] = {
      {"the others are for other systems",
       {{Effect::sidebar, Effect::acrylic, Effect::mica}, {}, {}, 0x102030ffu},
       Backdrop{Kind::acrylic, 0x102030ffu}},
      {"blur takes the tint",
       {{Effect::blur}, {}, {}, 0x20406080u},
       Backdrop{Kind::blur, 0x20406080u}},
      {"mica does not",
       {{Effect::mica_dark, Effect::blur}, {}, {}, 0x102030ffu},
       Backdrop{Kind::mica_dark, {}}},
      {"tabbed", {{Effect::tabbed_light}}, Backdrop{Kind::tabbed_light, {}}},
      {"nothing Windows draws", {{Effect::sidebar, Effect::hud_window}}, std::nullopt},
      {"no effects at all", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(backdrop_for(c.asked), c.drawn);
  }
}

// What the window told the shell's taskbar list, per call.
struct TaskbarLog {
  // The defaulted comparison takes in all four fields, so calls that use one number must leave the
  // second at 0 to match.
  struct Call {
    std::string what;  // "state", "value", "overlay"
    HWND hwnd = nullptr;
    ULONGLONG first = 0, second = 0;  // state | completed, total | whether an icon
    friend bool operator==(const Call&, const Call&) = default;
  };
  // Kept in the order of arrival, which the tests compare too. Refused calls are not entered.
  std::vector<Call> calls;
  // The windows whose taskbar button the shell has made: as on Windows, the
  // list refuses every call for a window before its button exists.
  std::vector<HWND> buttons;
  bool has_button(HWND hwnd) const {
    return std::find(buttons.begin(), buttons.end(), hwnd) != buttons.end();
  }
};

// The taskbar list the system would give, recording what it is told.
class RecordingTaskbarList final : public ComObject<ITaskbarList3> {
 public:
  // The log is borrowed, so it must outlive the calls made through this list.
  explicit RecordingTaskbarList(TaskbarLog& log) : log_(log) {}
  HRESULT STDMETHODCALLTYPE HrInit() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, WINBOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetProgressValue(HWND hwnd, ULONGLONG done, ULONGLONG total) override {
    // Refuses before logging, so a call made too early leaves no trace. The window has to send it
    // again once the button exists.
    if (!log_.has_button(hwnd)) return E_FAIL;
    log_.calls.push_back({"value", hwnd, done, total});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetProgressState(HWND hwnd, TBPFLAG flags) override {
    if (!log_.has_button(hwnd)) return E_FAIL;
    log_.calls.push_back({"state", hwnd, static_cast<ULONGLONG>(flags), 0});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND hwnd, HICON icon, LPCWSTR) override {
    if (!log_.has_button(hwnd)) return E_FAIL;
    // Notes only whether there was an icon, as the handle is made by the window and a test could
    // not predict it.
    log_.calls.push_back({"overlay", hwnd, icon != nullptr ? 1u : 0u, 0});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override { return S_OK; }

 private:
  TaskbarLog& log_;
};

// The class object COM asks for new taskbar lists. The lists it makes write to the same log, so it
// does not matter how many the window creates.
class TaskbarListFactory final : public ComObject<IClassFactory> {
 public:
  explicit TaskbarListFactory(TaskbarLog& log) : log_(log) {}
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    // The new list starts with the creator's reference. QueryInterface adds one for the caller,
    // and the Release after it gives up the creator's. If the interface is refused, that Release
    // drops the last reference and the list is gone.
    auto* list = new RecordingTaskbarList(log_);
    const HRESULT result = list->QueryInterface(iid, out);
    list->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(WINBOOL) override { return S_OK; }

 private:
  TaskbarLog& log_;
};

// Stands in for the system's taskbar list in this process while it lives.
class TaskbarStandIn {
 public:
  explicit TaskbarStandIn(TaskbarLog& log) : factory_(new TaskbarListFactory(log)) {
    // With the class object registered, creating CLSID_TaskbarList in this process reaches the
    // factory above instead of the shell's. REGCLS_MULTIPLEUSE lets one registration serve
    // repeated creations. COM must already be initialised on the thread, or this fails and
    // registered() reports it.
    registered_ = SUCCEEDED(CoRegisterClassObject(CLSID_TaskbarList, factory_, CLSCTX_INPROC_SERVER,
                                                  REGCLS_MULTIPLEUSE, &cookie_));
  }
  ~TaskbarStandIn() {
    // The cookie means something only after a successful registration. COM holds its own reference
    // until the revoke, and the Release below then gives up the one held here.
    if (registered_) CoRevokeClassObject(cookie_);
    factory_->Release();
  }
  bool registered() const { return registered_; }

 private:
  // Owns one reference, taken by the constructor and released by the destructor.
  TaskbarListFactory* factory_;
  DWORD cookie_ = 0;
  bool registered_ = false;
};

TEST_F(Win32HostTest, TaskbarProgressAndOverlayReachTheTaskbarList) {
  auto window = make_window(plain());
  ASSERT_TRUE(window);
  TaskbarLog log;
  TaskbarStandIn stand_in(log);
  ASSERT_TRUE(stand_in.registered());
  const HWND hwnd = window->hwnd();
  using Call = TaskbarLog::Call;
  auto state = [hwnd](TBPFLAG flag) {
    return Call{"state", hwnd, static_cast<ULONGLONG>(flag), 0};
  };
  // The total is fixed at 100, so the value passed is the percentage itself.
  auto value = [hwnd](ULONGLONG done) { return Call{"value", hwnd, done, 100}; };
  auto overlay = [hwnd](bool icon) { return Call{"overlay", hwnd, icon ? 1u : 0u, 0}; };
  // Before the window's taskbar button exists nothing takes; when the shell
  // announces the button, the window tells it its whole state.
  window->set_progress({ProgressStatus::normal, 40});
  // Refused calls are not logged, so this holds whether the window tried and failed or did not
  // try.
  EXPECT_TRUE(log.calls.empty());
  // The button has to be listed before the message goes out, or the window's answer to it would be
  // refused as well.
  log.buttons.push_back(hwnd);
  // Registering the same text gives the same message number throughout the session, which is how
  // the window and this test agree on it.
  SendMessageW(hwnd, RegisterWindowMessageW(L"TaskbarButtonCreated"), 0, 0);
  EXPECT_EQ(log.calls, (std::vector<Call>{state(TBPF_NORMAL), value(40), overlay(false)}));

  struct Case {
    const char* name;
    ProgressBar bar;
    std::vector<Call> told;
  };
  // The whole state goes each time; a missing part stays as it was, above
  // 100 is 100, and only the states that show a bar carry a value.
  const std::vector<Case> cases = {
      {"normal at 40",
       {ProgressStatus::normal, 40},
       {state(TBPF_NORMAL), value(40), overlay(false)}},
      {"only the percentage", {{}, 250}, {state(TBPF_NORMAL), value(100), overlay(false)}},
      {"only the status",
       {ProgressStatus::paused, {}},
       {state(TBPF_PAUSED), value(100), overlay(false)}},
      {"error", {ProgressStatus::error, 5}, {state(TBPF_ERROR), value(5), overlay(false)}},
      {"indeterminate",
       {ProgressStatus::indeterminate, {}},
       {state(TBPF_INDETERMINATE), overlay(false)}},
      {"none", {ProgressStatus::none, {}}, {state(TBPF_NOPROGRESS), overlay(false)}},
  };
  // The cases share one window and build on each other, so their order matters. "Only the
  // percentage" keeps the normal state from the case before and cuts 250 to 100; "only the status"
  // then still shows that 100.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.calls.clear();
    window->set_progress(c.bar);
    EXPECT_EQ(log.calls, c.told);
  }

  log.calls.clear();
  // Two by two pixels of four bytes make the 16 bytes. The progress state goes along with the
  // icon, still "none" from the last case.
  window->set_overlay_icon(RgbaImage{2, 2, std::vector<std::uint8_t>(16, 0xFF)});
  EXPECT_EQ(log.calls, (std::vector<Call>{state(TBPF_NOPROGRESS), overlay(true)}));
  log.calls.clear();
  window->set_overlay_icon(std::nullopt);
  EXPECT_EQ(log.calls, (std::vector<Call>{state(TBPF_NOPROGRESS), overlay(false)}));
}

TEST_F(Win32HostTest, AttentionAndEffectRequestsLeaveTheWindowWorking) {
  // Wine shows no flashing or backdrop to read back: the requests, in every
  // form, must leave the window as it was.
  auto window = make_window(plain());
  ASSERT_TRUE(window);
  const PhysicalSize before = window->inner_size();
  window->request_attention(UserAttention::critical);
  window->request_attention(UserAttention::informational);
  window->request_attention(std::nullopt);
  // Three kinds of request: a backdrop with a tint, an effect Windows does not draw, and a
  // backdrop without a tint. Null then takes the effects away.
  window->set_effects(WindowEffects{{Effect::acrylic}, {}, {}, 0x20406080u});
  window->set_effects(WindowEffects{{Effect::sidebar}});
  window->set_effects(WindowEffects{{Effect::mica_dark}});
  window->set_effects(std::nullopt);
  window->set_badge_count(4);
  window->set_title_bar_style(TitleBarStyle::overlay);
  EXPECT_TRUE(IsWindow(window->hwnd()));
  // The overlay title bar is among the requests, so this also checks that it leaves the client
  // size alone.
  EXPECT_EQ(window->inner_size(), before);
}

}  // namespace
}  // namespace quenora::host::win32::testing
