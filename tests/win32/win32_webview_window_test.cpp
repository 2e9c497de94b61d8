// The web view inside its window: the reason shown when WebView2 fails to
// make it, the keyboard given back to it when the window is activated, and
// the host window's background before the engine draws.
#include <gmock/gmock.h>

#include "platform/win32/win32_webview.hpp"
#include "support/utf16.hpp"
#include "win32/webview2_fakes.hpp"
#include "win32/win32_test_support.hpp"

namespace quenora::host::win32::testing {
namespace {

using namespace webview2;

// Drives web view creation inside a real host window, with fake or stuck WebView2 sources in place
// of the runtime. Each test installs its source in the host before it calls create_webview,
// because that call takes its environment and controller from there. The failure tests also start
// a dialog watcher first, since the error dialog blocks the test's thread until it is closed. The
// others inspect the fake controller's focus count or the pixels the host window paints.
struct QuietWebViewEvents : WebViewEvents {
  void message_posted(std::string, std::string) override {}
  void scheme_request(std::string, HttpRequest, HttpResponder) override {}
  bool navigation_starting(const std::string&) override { return true; }
  void document_started(const std::string&) override {}
  void process_failed(const std::string&) override {}
  void closed_by_script() override {}
  void fullscreen_element_changed(bool) override {}
};

WebViewOptions page() {
  WebViewOptions options;
  options.label = "main";
  options.url = "https://app.test/";
  return options;
}

WindowOptions shown_window() {
  WindowOptions options;
  options.label = "main";
  options.title = "Quenora";
  options.width = 400;
  options.height = 300;
  return options;
}

// An environment source whose environment never arrives, or fails to start
// at once; the wait for creation is short.
class StuckSource final : public EnvironmentSource {
 public:
  // Chooses the failure: an error code makes create() fail at once, while S_OK leaves the caller
  // waiting until the timeout.
  HRESULT start_result = S_OK;
  bool runtime_available() override { return true; }
  HRESULT create(const EnvironmentSettings&, EnvironmentHandler* done) override {
    if (FAILED(start_result)) return start_result;
    held = ComPtr<EnvironmentHandler>(done);  // and never called
    return S_OK;
  }
  // The timeout case expects "no answer within 300 ms" in its error text, so the two must change
  // together.
  DWORD creation_timeout_ms() const override { return 300; }
  // Lets a test deliver the answer itself after the wait has ended.
  ComPtr<EnvironmentHandler> held;
};

class WebViewWindowTest : public Win32HostTest {
 protected:
  // Must run before create_webview. The host takes ownership of the source, and the returned
  // reference lets a test set results or reach the fakes made later.
  fake::Source& use_fakes() {
    auto owned = std::make_unique<fake::Source>(
        [this](std::function<void()> job) { host.post(std::move(job)); });
    // Taken before the move, which leaves `owned` empty.
    fake::Source& source = *owned;
    host.webview2().set_source(std::move(owned));
    return source;
  }
  QuietWebViewEvents webview_events;
};

TEST_F(WebViewWindowTest, AFailedStartIsExplainedInADialogOwnedByTheWindow) {
  auto window = make_window(shown_window());
  ASSERT_TRUE(window);
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* error;
    const wchar_t* reason;  // what the dialog tells the user
  };
  // The cases fail at different stages: the environment's completion, its start, the controller,
  // and the wait. Win32 errors appear as 0x8007 followed by the code in hex: ERROR_BAD_EXE_FORMAT
  // is 193, or 0xC1, giving 0x800700C1, and the timeout's 0x5B4 is 1460, ERROR_TIMEOUT.
  const Case cases[] = {
      {"profile folder not writable", [&] { use_fakes().completion_result = E_ACCESSDENIED; },
       "CreateCoreWebView2EnvironmentWithOptions failed with HRESULT 0x80070005",
       L"profile folder cannot be written"},
      {"runtime fails to start",
       [&] {
         auto stuck = std::make_unique<StuckSource>();
         stuck->start_result = HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT);
         host.webview2().set_source(std::move(stuck));
       },
       "CreateCoreWebView2EnvironmentWithOptions failed with HRESULT 0x800700C1", L"reinstalling"},
      {"controller fails", [&] { use_fakes().controller_result = E_ABORT; },
       "CreateCoreWebView2Controller failed with HRESULT 0x80004004", L"reinstalling"},
      {"creation never completes",
       [&] { host.webview2().set_source(std::make_unique<StuckSource>()); },
       "WebView2 creation (no answer within 300 ms) failed with HRESULT 0x800705B4",
       L"did not finish starting in time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Replaces the source of the round before. The window stays the same, so a failed attempt must
    // not stop the next one from reporting its own error.
    c.arrange();
    // Has to be watching before creation starts, because create_webview does not return while its
    // dialog is open.
    DialogWatcher dialog(window->hwnd());
    auto made = window->create_webview(page(), webview_events);
    ASSERT_TRUE(dialog.finish()) << "no dialog owned by the window";
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(), c.error);
    EXPECT_EQ(dialog.title(), L"Error");
    EXPECT_THAT(dialog.text(), ::testing::HasSubstr(c.reason));
    // Besides the advice for the user, the dialog must carry the same error text that the caller
    // receives.
    EXPECT_THAT(dialog.text(), ::testing::HasSubstr(wide_from_utf8(c.error)));
  }
  EXPECT_TRUE(IsWindow(window->hwnd())) << "the window stays; the shell decides its fate";
}

TEST_F(WebViewWindowTest, ALateEnvironmentAfterTheWaitEndedIsIgnored) {
  auto window = make_window(shown_window());
  ASSERT_TRUE(window);
  auto stuck = std::make_unique<StuckSource>();
  // The host owns the source after the move, and this reference is how the test reaches the held
  // handler later.
  StuckSource& source = *stuck;
  host.webview2().set_source(std::move(stuck));
  {
    DialogWatcher dialog(window->hwnd());
    ASSERT_FALSE(window->create_webview(page(), webview_events));
    EXPECT_TRUE(dialog.finish());
  }
  // Confirms that creation got as far as handing over its handler; otherwise there would be
  // nothing to call late.
  ASSERT_TRUE(source.held);
  auto environment = fake::make<fake::Environment>();
  environment->post = [this](std::function<void()> job) { host.post(std::move(job)); };
  // Plays the late arrival by calling the handler directly with a successful result. It must
  // accept the call, yet ask the environment for no controller.
  EXPECT_EQ(source.held->Invoke(S_OK, environment.get()), S_OK);
  EXPECT_TRUE(environment->controllers.empty()) << "nobody waits for it any more";
}

TEST_F(WebViewWindowTest, ActivatingTheWindowGivesTheKeyboardToThePage) {
  fake::Source& source = use_fakes();
  auto window = make_window(shown_window());
  ASSERT_TRUE(window);
  auto made = window->create_webview(page(), webview_events);
  ASSERT_TRUE(made) << made.error();
  // at() throws if creation made no environment or controller, so the test fails here rather than
  // reading past the end.
  fake::Controller& controller = *source.environments.at(0)->controllers.at(0).get();

  // Another window of the program takes the keyboard (as Alt+Tab to another
  // program would), then ours is activated again.
  WindowOptions other_options = shown_window();
  other_options.title = "other";
  RecordingWindowEvents other_events;
  auto other = host.create_window(other_options, other_events);
  ASSERT_TRUE(other);
  SetActiveWindow(static_cast<Win32Window*>(other->get())->hwnd());
  // Without this, activating our window below might change nothing and the focus count would prove
  // nothing.
  ASSERT_NE(GetActiveWindow(), window->hwnd());
  const int before = controller.focus_moves;
  SetActiveWindow(window->hwnd());
  ASSERT_EQ(GetActiveWindow(), window->hwnd());
  // Activation may move the focus more than once, so an increase is enough here; the direct
  // SetFocus below must add exactly one.
  EXPECT_GT(controller.focus_moves, before);

  // The frame itself getting the keyboard (a click on it, a dialog closing)
  // passes it on.
  SetFocus(nullptr);
  // Read after the focus has been cleared. SetFocus on a window that already has the keyboard
  // sends no WM_SETFOCUS, so the clearing makes the next call a real change.
  const int unfocused = controller.focus_moves;
  SetFocus(window->hwnd());
  EXPECT_EQ(controller.focus_moves, unfocused + 1);
}

// The colour at the middle of `hwnd` once it has erased its background into
// a memory bitmap that starts out black.
COLORREF erased_colour(HWND hwnd) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  RECT area{};
  GetClientRect(hwnd, &area);
  // Made compatible with the screen, not with `dc`: a new memory DC holds a one-pixel monochrome
  // bitmap, and a bitmap matching it would lose the colour.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, area.right, area.bottom);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, area.right, area.bottom};
  // A window that paints nothing then reads as black, which differs from the custom colour
  // expected below.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // SendMessageW returns after the window has handled the message, so the pixel can be read
  // straight away.
  SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  const COLORREF colour = GetPixel(dc, area.right / 2, area.bottom / 2);
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return colour;
}

TEST_F(WebViewWindowTest, TheWebViewsAreaShowsTheWindowBackgroundBeforeThePageDraws) {
  use_fakes();
  auto window = make_window(shown_window());
  ASSERT_TRUE(window);
  auto made = window->create_webview(page(), webview_events);
  ASSERT_TRUE(made) << made.error();
  // The colour is read from the web view's own host window, not from the frame, as it covers the
  // page's area.
  HWND holder = static_cast<Win32WebView*>(made->get())->host_window();
  ASSERT_NE(holder, nullptr);

  EXPECT_EQ(erased_colour(holder), GetSysColor(COLOR_WINDOW)) << "the system's window colour";
  window->set_background_color(0x20406080u);  // 0xRRGGBBAA
  // The last byte, 0x80, is alpha and has no part in the result. COLORREF stores red lowest, so
  // the expected value is 0x00604020.
  EXPECT_EQ(erased_colour(holder), RGB(0x20, 0x40, 0x60));
}

}  // namespace
}  // namespace quenora::host::win32::testing
