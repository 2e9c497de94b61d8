// The Windows web view against fake WebView2 objects: what it asks of the
// environment, the controller and the core web view while it is made, and
// how it carries requests, messages and events between them and the shell.
#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "app/development_origin.hpp"
#include "app/page_routing.hpp"
#include "bridge/init_scripts.hpp"
#include "platform/win32/development/webview2_certificate.hpp"
#include "platform/win32/webview2_drop_script.hpp"
#include "platform/win32/webview2_requests.hpp"
#include "platform/win32/win32_startup_dialog.hpp"
#include "platform/win32/win32_webview.hpp"
#include "support/utf16.hpp"
#include "win32/webview2_fakes.hpp"
#include "win32/win32_test_certificates.hpp"
#include "win32/win32_test_support.hpp"

namespace quenora::host::win32::testing {
namespace {

using namespace webview2;

// Keeps what the web view reports in arrival order, so tests can check both the order and the
// number of calls. Scheme requests are stored with their responder and get no answer here: the
// test decides later whether to call the responder, drop it, or hand it to another thread.
struct RecordingWebViewEvents : WebViewEvents {
  struct SchemeCall {
    std::string scheme;
    HttpRequest request;
    // While a copy of this exists and has not been called, the request stays pending. Calling it
    // answers the request; destroying the last copy, by assigning nullptr or clearing the list,
    // counts as no answer and ends the request with status 503.
    HttpResponder respond;
  };
  std::vector<std::pair<std::string, std::string>> messages;  // document URL, message
  std::vector<SchemeCall> requests;
  std::vector<std::string> navigations;
  std::string refuse;  // a URL the shell refuses
  std::vector<std::string> documents;
  std::vector<std::string> failures;
  int script_closes = 0;
  std::vector<bool> fullscreen;

  void message_posted(std::string url, std::string message) override {
    messages.emplace_back(std::move(url), std::move(message));
  }
  void scheme_request(std::string scheme, HttpRequest request, HttpResponder respond) override {
    requests.push_back({std::move(scheme), std::move(request), std::move(respond)});
  }
  // The URL is recorded before it is compared, so a refused navigation still shows up in
  // `navigations`. It is missing from `documents` alone, and that difference is how a refusal is
  // recognised.
  bool navigation_starting(const std::string& url) override {
    navigations.push_back(url);
    return url != refuse;
  }
  void document_started(const std::string& url) override { documents.push_back(url); }
  // Runs inside the web view's own failure event, after the reason is stored. Tests use it to call
  // reload() re-entrantly, the way a shell that answers straight from the callback would.
  std::function<void()> on_failure;  // what the shell does then
  void process_failed(const std::string& reason) override {
    failures.push_back(reason);
    if (on_failure) on_failure();
  }
  void closed_by_script() override { ++script_closes; }
  void fullscreen_element_changed(bool value) override { fullscreen.push_back(value); }
};

// The list the shell gives a web view: the page-routing layer's, message
// shim first, then the bridge's scripts.
std::vector<std::string> shell_scripts() {
  // Static because `parts` holds a bare pointer to it, and because repeated calls must give equal
  // scripts: tests call main_options() again to build the list they compare with the one the web
  // view received.
  static const bridge::ProcessScripts process = bridge::render_process_scripts("test-key", {});
  app::PageRouting::Parts parts;
  parts.scripts = &process;
  app::PageRouting routing(parts);
  return routing.init_scripts("main", "main", false);
}

// Two queues drive these tests. The fake runtime puts its completions and events on `runtime`, the
// shell posts its own jobs to `host`; settle() waits for the first and drain() for the second, and
// a result that passes from one to the other needs both in that order. The fakes are reached by
// index, in the order the web view code created them.
class WebView2Test : public Win32HostTest {
 protected:
  void SetUp() override {
    Win32HostTest::SetUp();
    auto owned = std::make_unique<fake::Source>(runtime.poster());
    // The bare pointer is taken before ownership moves to the host. It stays usable until another
    // set_source() call replaces the source, so tests that install a new one update `source` as
    // well.
    source = owned.get();
    host.webview2().set_source(std::move(owned));
    WindowOptions options;
    options.title = "web view";
    window = make_window(options);
    ASSERT_TRUE(window);
    // Counted after the window exists and before a web view does. A later return to this number
    // then shows that the handlers of the web view were released, whatever the host and window
    // keep for themselves.
    callbacks_before = live_callbacks().load();
  }

  static WebViewOptions main_options() {
    WebViewOptions options;
    options.label = "main";
    options.url = "https://app.test/";
    options.init_scripts = shell_scripts();
    options.custom_schemes = {"ipc", "kavra"};
    return options;
  }

  // Reports the creation error as a test failure and returns null, so callers stop with
  // ASSERT_TRUE before they touch the fakes. Tests that expect creation to fail call
  // create_webview directly instead. The downcast gives access to members of the Windows class
  // such as pending_requests() and host_window().
  std::unique_ptr<Win32WebView> make_webview(const WebViewOptions& options = main_options()) {
    auto made = window->create_webview(options, events_);
    if (!made) {
      ADD_FAILURE() << made.error();
      return nullptr;
    }
    return std::unique_ptr<Win32WebView>(static_cast<Win32WebView*>(made->release()));
  }

  // The checked at() makes a test that asks for an object not yet created fail with an exception
  // instead of reading past the end. Conditions for pump_until therefore test the sizes first.
  fake::Environment& environment(std::size_t i = 0) { return *source->environments.at(i).get(); }
  fake::Controller& controller(std::size_t i = 0, std::size_t env = 0) {
    return *environment(env).controllers.at(i).get();
  }
  // The view index comes first, the environment second: core(1) is the second web view of the
  // first environment, while core(0, 1) is the first web view of the second environment, as made
  // after a browser crash.
  fake::Core& core(std::size_t i = 0, std::size_t env = 0) {
    return *controller(i, env).core.get();
  }

  // Sends a custom-scheme request through the core's handler.
  ComPtr<fake::RequestArgs> request(fake::Core& to, const std::wstring& uri,
                                    const std::string& body = "{}") {
    auto args = fake::make<fake::RequestArgs>();
    args->request->uri = uri;
    args->request->headers->list = {{L"Content-Type", L"application/json"},
                                    {L"Quenora-Invoke-Key", L"k\u00e9y"}};
    args->request->set_body(body);
    // A true result means that a registered filter matched and the handler was called. Tests for
    // addresses that the filters keep out must use send_request() themselves, as this expectation
    // would fail for them.
    EXPECT_TRUE(to.send_request(args.get())) << "no filter lets it through";
    return args;
  }

  // The result has to be checked, because the wait gives up at the limit instead of hanging. False
  // means the condition did not come true in that time.
  bool pump_until(const std::function<bool()>& done) { return host.pump_until(done, 10000); }
  // Runs every job the shell has posted so far (its queue keeps its order).
  void drain() {
    // The marker goes to the back of the queue, so jobs posted before it have run once it is
    // reached. Jobs that those jobs post land behind the marker and may still be waiting, which is
    // why one test drains twice.
    bool ran = false;
    host.post([&] { ran = true; });
    EXPECT_TRUE(pump_until([&] { return ran; }));
  }
  // Runs what the runtime has queued, and what that queues in turn.
  void settle() {
    // Idle speaks for the runtime's queue alone. A completion that makes the shell post a job
    // leaves that job in the host's queue, so tests that need its effect call drain() afterwards.
    EXPECT_TRUE(pump_until([&] { return runtime.idle(); }));
  }

  // Declared before `window`, so it is destroyed after it: closing the window can still put work
  // on this queue.
  fake::RuntimeQueue runtime;
  fake::Source* source = nullptr;
  std::unique_ptr<Win32Window> window;
  RecordingWebViewEvents events_;
  long callbacks_before = 0;
};

TEST_F(WebView2Test, CreationSetsUpTheWebViewAndNavigatesLast) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);

  // Environment: the shell's browser arguments and the oldest runtime it
  // works with; no profile folder of its own.
  ASSERT_EQ(source->created.size(), 1u);
  const EnvironmentSettings& settings = source->created[0];
  // Compared as one whole string because order and spacing count too. Options such as a proxy are
  // appended to this fixed text, as the record options test shows.
  EXPECT_EQ(settings.additional_browser_arguments,
            L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
            L"--autoplay-policy=no-user-gesture-required");
  EXPECT_EQ(settings.target_compatible_browser_version, L"145.0.3800.47");
  EXPECT_FALSE(settings.language.empty());
  EXPECT_TRUE(settings.user_data_folder.empty());
  EXPECT_FALSE(settings.browser_extensions);
  EXPECT_EQ(settings.scroll_bar_style, COREWEBVIEW2_SCROLLBAR_STYLE_DEFAULT);

  // Controller: made with options, not private, in a visible child window
  // of ours that covers the client area.
  ASSERT_EQ(environment().controller_options.size(), 1u);
  EXPECT_FALSE(environment().controller_options[0]->in_private);
  HWND child = webview->host_window();
  ASSERT_TRUE(IsWindow(child));
  EXPECT_EQ(controller().parent, child);
  EXPECT_EQ(GetParent(child), window->hwnd());
  const LONG style = GetWindowLongW(child, GWL_STYLE);
  // The mask leaves other style bits free, but requires these three together. The child is a
  // window of its own, so the web view can be hidden, moved or destroyed without touching the
  // top-level window.
  EXPECT_EQ(style & (WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE),
            WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE);
  RECT client{};
  GetClientRect(window->hwnd(), &client);
  EXPECT_EQ(controller().bounds.right, client.right);
  EXPECT_EQ(controller().bounds.bottom, client.bottom);
  EXPECT_TRUE(controller().visible);
  // One move comes from the default of the focus option. With `focus = false` the count is 0, and
  // a later focus() call brings it to 2.
  EXPECT_EQ(controller().focus_moves, 1);
  EXPECT_FALSE(controller().background) << "WebView2's own background unless one is asked for";

  // Settings.
  const std::map<std::string, BOOL> expected = {
      {"status_bar", FALSE},       {"scripts", TRUE},       {"zoom_control", FALSE},
      {"dev_tools", FALSE},        {"context_menus", TRUE}, {"accelerator_keys", TRUE},
      {"general_autofill", TRUE},  {"pinch_zoom", FALSE},   {"swipe_navigation", FALSE},
      {"non_client_regions", TRUE}};
  // Comparing whole maps also catches a setting that was left out or one written without being
  // listed here, which single lookups would miss.
  EXPECT_EQ(core().settings->values, expected);
  EXPECT_FALSE(core().settings->user_agent);

  // Request filters for both schemes, every source; the page scripts in the
  // shell's order; one navigation, to the page, after all that.
  const std::vector<std::pair<std::wstring, std::uint32_t>> filters = {
      {L"http://ipc.*", 0xFFFFFFFFu}, {L"http://kavra.*", 0xFFFFFFFFu}};
  EXPECT_EQ(core().filters, filters);
  std::vector<std::wstring> texts;
  for (const auto& script : core().scripts) texts.push_back(script.text);
  std::vector<std::wstring> expected_texts;
  for (const auto& script : main_options().init_scripts) {
    expected_texts.push_back(wide_from_utf8(script));
  }
  // The drop script is added by the web view itself and comes after the shell's list, so the
  // message shim at the front of that list is already installed when it runs. The argument is true
  // because dropping files is on unless the options turn it off.
  expected_texts.push_back(wide_from_utf8(drop_script(true)));
  EXPECT_EQ(texts, expected_texts);
  EXPECT_EQ(core().navigations, std::vector<std::wstring>{L"https://app.test/"});
  // Creation waits for the runtime's completions, yet the page's events must not arrive inside
  // that wait: the caller does not hold the web view until create_webview returns.
  EXPECT_TRUE(events_.navigations.empty()) << "no event of the web view during creation";
  EXPECT_TRUE(events_.documents.empty());

  // The navigation goes on once the shell's loop runs again.
  ASSERT_TRUE(pump_until([&] { return !events_.documents.empty(); }));
  EXPECT_EQ(events_.navigations, std::vector<std::string>{"https://app.test/"});
  EXPECT_EQ(events_.documents, std::vector<std::string>{"https://app.test/"});
}

TEST_F(WebView2Test, TheShellsScriptListRunsOnceInEveryDocument) {
  // The list starts with the message shim; installing a second copy would
  // make every document throw "Cannot redefine property: ipc".
  ASSERT_EQ(main_options().init_scripts.at(0), bridge::kIpcMessageShim);
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  core().navigate_from_page(L"https://app.test/next");
  // Two documents are expected: the one from creation and the one the page moves to. Checking both
  // shows that registered scripts run again after a navigation and are not registered a second
  // time.
  ASSERT_TRUE(pump_until([&] { return core().documents.size() == 2; }));
  for (const auto& document : core().documents) {
    SCOPED_TRACE(utf8_from_wide(document.url));
    // The message after << is evaluated only when the check fails, so at(0) is not reached for an
    // empty error list.
    EXPECT_TRUE(document.errors.empty()) << utf8_from_wide(document.errors.at(0));
    EXPECT_EQ(document.ran.size(), main_options().init_scripts.size() + 1) << "and the drop script";
  }
  std::vector<std::wstring> ids;
  for (const auto& script : core().scripts) ids.push_back(script.id);
  // std::unique compares neighbours only, so equal ids have to be brought together by sorting
  // first. It returns the end iterator when nothing was removed, which is what the next check
  // relies on.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "each script has its own id";
}

TEST_F(WebView2Test, RecordOptionsReachTheEnvironmentControllerAndSettings) {
  WebViewOptions options = main_options();
  options.incognito = true;
  options.javascript_disabled = true;
  options.zoom_hotkeys = true;
  options.general_autofill = false;
  options.user_agent = "Quenora Test";
  options.browser_extensions = true;
  options.overlay_scroll_bars = true;
  options.proxy_url = "socks5://proxy.test:1080";
  // The bytes are red, green, blue, alpha from the top: 0x336699FF gives R 0x33, G 0x66, B 0x99
  // and A 255. Swapped red and blue would show in the checks below, since those two values differ.
  options.background_rgba = 0x336699FFu;
  options.use_https_scheme = true;
  options.focus = false;
  auto webview = make_webview(options);
  ASSERT_TRUE(webview);

  const EnvironmentSettings& settings = source->created.at(0);
  EXPECT_EQ(settings.additional_browser_arguments,
            L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
            L"--autoplay-policy=no-user-gesture-required --proxy-server=socks5://proxy.test:1080");
  EXPECT_TRUE(settings.browser_extensions);
  EXPECT_EQ(settings.scroll_bar_style, COREWEBVIEW2_SCROLLBAR_STYLE_FLUENT_OVERLAY);
  EXPECT_TRUE(environment().controller_options.at(0)->in_private);
  ASSERT_TRUE(controller().background);
  EXPECT_EQ(controller().background->A, 255);
  EXPECT_EQ(controller().background->R, 0x33);
  EXPECT_EQ(controller().background->B, 0x99);
  EXPECT_EQ(controller().focus_moves, 0);
  // The option says disabled while the setting says enabled, so true becomes FALSE here. The one
  // zoom option drives two settings, the zoom control and pinch zoom, and both change together.
  EXPECT_EQ(core().settings->values.at("scripts"), FALSE);
  EXPECT_EQ(core().settings->values.at("zoom_control"), TRUE);
  EXPECT_EQ(core().settings->values.at("pinch_zoom"), TRUE);
  EXPECT_EQ(core().settings->values.at("general_autofill"), FALSE);
  EXPECT_EQ(core().settings->user_agent, std::optional<std::wstring>(L"Quenora Test"));
  // Pages served over https reach the schemes through https addresses, so the filter has to change
  // with the option. A filter left at http would not match their requests.
  EXPECT_EQ(core().filters.at(0).first, L"https://ipc.*");
}

TEST_F(WebView2Test, UnderADarkThemeTheWebViewShowsTheWindowsColourUntilThePagePaints) {
  // Set before the web view is made, because the colour has to be in the controller options at
  // creation. Setting it on the finished controller alone would leave a moment with the engine's
  // white.
  window->set_theme(Theme::Dark);
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  // From the controller's first frame: given with its options, then again.
  ASSERT_EQ(environment().controller_options.size(), 1u);
  const auto& first = environment().controller_options[0]->background;
  ASSERT_TRUE(first) << "WebView2's white would show before the page";
  EXPECT_EQ(first->A, 255);
  EXPECT_EQ(first->R, 0x20);
  EXPECT_EQ(first->G, 0x20);
  EXPECT_EQ(first->B, 0x20);
  ASSERT_TRUE(controller().background);
  EXPECT_EQ(controller().background->R, 0x20);

  // Once the page has loaded, a page without a background of its own gets
  // the white it was made for.
  ASSERT_TRUE(pump_until([&] { return core().completed_navigations == 1; }));
  ASSERT_TRUE(controller().background);
  EXPECT_EQ(controller().background->A, 255);
  EXPECT_EQ(controller().background->R, 255);
  EXPECT_EQ(controller().background->G, 255);
  EXPECT_EQ(controller().background->B, 255);

  // A colour the record asks for stays, whatever the theme.
  WebViewOptions coloured = main_options();
  coloured.background_rgba = 0x336699FFu;
  auto other = make_webview(coloured);
  ASSERT_TRUE(other);
  ASSERT_TRUE(pump_until([&] { return core(1).completed_navigations == 1; }));
  ASSERT_TRUE(controller(1).background);
  EXPECT_EQ(controller(1).background->R, 0x33);
  EXPECT_EQ(controller(1).background->B, 0x99);
  // The requested colour is present in the creation options as well as on the controller, so the
  // dark theme's 0x20 is not shown first. This check reads green, 0x66, the channel the two checks
  // above leave out.
  ASSERT_TRUE(environment().controller_options[1]->background);
  EXPECT_EQ(environment().controller_options[1]->background->G, 0x66);
}

TEST_F(WebView2Test, AnOlderRuntimeGetsTheFallbacks) {
  // Has to be set before the web view is made, since the choice between the newer and older calls
  // happens during creation.
  source->old_runtime = true;
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  EXPECT_TRUE(environment().controller_options.empty()) << "made without controller options";
  ASSERT_EQ(environment().controllers.size(), 1u);
  // Filters without source kinds, for documents' requests.
  const std::vector<std::pair<std::wstring, std::uint32_t>> filters = {{L"http://ipc.*", 0},
                                                                       {L"http://kavra.*", 0}};
  // The second value is the mask of request sources. Here it is 0 where a current runtime gets
  // 0xFFFFFFFF, which shows that the older way of adding a filter was used, with the same patterns
  // in the same order.
  EXPECT_EQ(core().filters, filters);
  webview->clear_browsing_data();  // no profile to clear: nothing happens
  EXPECT_EQ(core().profile->cleared, 0);
  EXPECT_EQ(core().navigations.size(), 1u);
}

TEST_F(WebView2Test, WebViewsOfOneContextShareTheirEnvironment) {
  auto first = make_webview();
  auto second = make_webview();
  ASSERT_TRUE(first && second);
  // Two views with the default profile give one environment with two controllers. The data
  // directory decides: a different folder below brings a second environment, because one browser
  // process group serves one profile folder.
  EXPECT_EQ(source->created.size(), 1u);
  EXPECT_EQ(environment().controllers.size(), 2u);

  WebViewOptions own = main_options();
  own.data_directory = "C:\\profiles\\other";
  auto third = make_webview(own);
  ASSERT_TRUE(third);
  ASSERT_EQ(source->created.size(), 2u);
  EXPECT_EQ(source->created[1].user_data_folder, L"C:\\profiles\\other");
}

TEST_F(WebView2Test, CreationFailuresNameTheFailingCall) {
  struct Case {
    const char* what;
    // A pointer to a member of the fake source, so that one loop can make a different step fail in
    // each case through `source->*c.field`. The other results keep their success values.
    HRESULT fake::Source::*field;
    HRESULT value;
    const char* error;
  };
  // The first two cases fail the same call at different times, once when it is started and once in
  // its completion, and both must name that call. The code is printed as eight hex digits, so
  // E_FAIL reads 0x80004005 and not a negative number.
  const Case cases[] = {
      {"environment not started", &fake::Source::start_result, E_FAIL,
       "CreateCoreWebView2EnvironmentWithOptions failed with HRESULT 0x80004005"},
      {"environment failed", &fake::Source::completion_result, E_ACCESSDENIED,
       "CreateCoreWebView2EnvironmentWithOptions failed with HRESULT 0x80070005"},
      {"controller failed", &fake::Source::controller_result, E_ABORT,
       "CreateCoreWebView2Controller failed with HRESULT 0x80004004"},
      {"script refused", &fake::Source::script_result, E_INVALIDARG,
       "AddScriptToExecuteOnDocumentCreated failed with HRESULT 0x80070057"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh source: no environment kept from the case before.
    auto owned = std::make_unique<fake::Source>(
        [this](std::function<void()> job) { host.post(std::move(job)); });
    source = owned.get();
    host.webview2().set_source(std::move(owned));
    source->*c.field = c.value;
    // The watcher has to exist before the call, because the dialog appears while create_webview
    // runs. finish() then tells whether one was seen.
    DialogWatcher dialog(window->hwnd());  // the failure is shown to the user
    auto made = window->create_webview(main_options(), events_);
    EXPECT_TRUE(dialog.finish());
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(), c.error);
  }
  EXPECT_TRUE(IsWindow(window->hwnd()));
}

TEST_F(WebView2Test, OtherHostsTheSchemeFiltersLetThroughGoToTheNetwork) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  for (const wchar_t* uri : {L"http://ipc.example.com/x", L"http://kavra.cdn.test/x"}) {
    SCOPED_TRACE(utf8_from_wide(uri));
    auto args = request(core(), uri);
    EXPECT_TRUE(args->responses.empty()) << "not answered as ours";
    EXPECT_TRUE(args->deferrals.empty());
    EXPECT_TRUE(args->went_to_network);
  }
  EXPECT_TRUE(events_.requests.empty()) << "the shell never hears of them";
  EXPECT_EQ(webview->pending_requests(), 0u);
}

TEST_F(WebView2Test, SchemeRequestsReachTheShellAndTheAnswerComesBackOnce) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  auto args = request(core(), L"http://ipc.localhost/plugin%3Aapp%7Cversion", R"({"a":1})");

  ASSERT_EQ(events_.requests.size(), 1u);
  auto& call = events_.requests[0];
  EXPECT_EQ(call.scheme, "ipc");
  EXPECT_EQ(call.request.url, "ipc://localhost/plugin%3Aapp%7Cversion");
  EXPECT_EQ(call.request.method, "POST");
  EXPECT_EQ(call.request.body, R"({"a":1})");
  // Looked up in lower case although the page sent "Quenora-Invoke-Key", as the shell must not
  // depend on how the engine spells header names.
  ASSERT_NE(call.request.headers.find("quenora-invoke-key"), nullptr);
  EXPECT_EQ(*call.request.headers.find("quenora-invoke-key"), "k\xc3\xa9y");
  ASSERT_EQ(args->deferrals.size(), 1u);
  // The deferral is taken but not completed, which is what keeps the engine waiting while the
  // shell works. Completing it before a response is set would let the request go on without one.
  EXPECT_EQ(args->deferrals[0]->completed, 0) << "the answer is still to come";
  EXPECT_EQ(webview->pending_requests(), 1u);

  // Answered from a worker, twice: only the first answer counts.
  HttpResponse response;
  response.status = 200;
  response.headers.add("Content-Type", "application/json");
  response.headers.add("Access-Control-Allow-Origin", "https://app.test");
  // WebView2 takes the headers as one text with CR LF between them, so a value with a line break
  // would turn into a second header. The expected text below has neither X-Injected nor
  // Set-Cookie: such a header is left out whole.
  response.headers.add("X-Injected", "a\r\nSet-Cookie: b=c");
  response.body = R"("1.0.0")";
  HttpResponder respond = call.respond;
  // The responder may be called from another thread, but WebView2 objects belong to the thread
  // that made them. The answer is therefore passed to the host's queue, and the deferral completes
  // only when the loop is pumped after the join.
  std::thread worker([respond, response] {
    respond(response);
    respond(response);
  });
  worker.join();
  ASSERT_TRUE(pump_until([&] { return args->deferrals[0]->completed > 0; }));
  drain();  // anything more would have arrived by now

  EXPECT_EQ(args->deferrals[0]->completed, 1);
  ASSERT_EQ(args->responses.size(), 1u);
  fake::Response* sent = args->response();
  EXPECT_EQ(sent->status, 200);
  EXPECT_EQ(sent->reason, L"OK");
  EXPECT_EQ(sent->headers,
            L"Content-Type: application/json\r\nAccess-Control-Allow-Origin: https://app.test");
  EXPECT_EQ(sent->body, R"("1.0.0")");
  EXPECT_EQ(webview->pending_requests(), 0u);
  EXPECT_FALSE(args->went_to_network);
}

// What a request gets when the shell gives no answer: no access-control
// header, so the page's fetch fails as for a network error.
void expect_unanswered(const fake::RequestArgs& args) {
  // ASSERT in a helper leaves the helper, not the calling test. It is needed here so that
  // response() and deferrals[0] are not read when the list is empty. Status 503 tells this case
  // from 500, an answer that could not be delivered, and 413, a body over the limit.
  ASSERT_EQ(args.responses.size(), 1u);
  EXPECT_EQ(args.response()->status, 503);
  EXPECT_EQ(args.response()->headers, L"");
  EXPECT_EQ(args.response()->body, "");
  ASSERT_EQ(args.deferrals.size(), 1u);
  EXPECT_EQ(args.deferrals[0]->completed, 1);
  EXPECT_FALSE(args.went_to_network);
}

TEST_F(WebView2Test, ARequestTheShellLeavesUnansweredHoldsNothing) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  // Dropped at once (a wrong invoke key), and later from a worker.
  auto dropped = request(core(), L"http://ipc.localhost/plugin%3Aapp%7Cname");
  auto late = request(core(), L"http://ipc.localhost/plugin%3Aapp%7Cversion");
  ASSERT_EQ(events_.requests.size(), 2u);
  EXPECT_EQ(webview->pending_requests(), 2u);
  // Destroys the responder's last copy on this thread. The web view must notice that without a
  // call being made, otherwise the page's fetch and the deferral would wait for ever.
  events_.requests[0].respond = nullptr;
  ASSERT_TRUE(pump_until([&] { return webview->pending_requests() == 1; }));
  expect_unanswered(*dropped.get());

  // Moved out before the list is cleared, so that clearing does not end the request here. The
  // lambda is mutable to let the worker assign nullptr, which makes the last copy go away on the
  // worker's thread.
  HttpResponder responder = std::move(events_.requests[1].respond);
  events_.requests.clear();
  std::thread worker([r = std::move(responder)]() mutable { r = nullptr; });
  worker.join();
  ASSERT_TRUE(pump_until([&] { return webview->pending_requests() == 0; }));
  expect_unanswered(*late.get());
}

// The page's invoke as the engine sends it: a POST to another origin with
// headers of its own, so a preflight goes first; both reach the shell.
TEST_F(WebView2Test, ThePagesFetchIsPreflightedAndSettlesByTheCorsRules) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  // What the invoke transport answers: every answer with
  // Access-Control-Allow-Origin "*", the reply's with Kavra-Response exposed.
  const auto preflight_answer = [] {
    HttpResponse response;
    response.status = 200;
    response.headers.add("Access-Control-Allow-Headers", "*");
    response.headers.add("Access-Control-Max-Age", "7200");
    response.headers.add("Access-Control-Allow-Origin", "*");
    return response;
  };
  // The two replies differ only in Access-Control-Expose-Headers. Without it the fetch still
  // succeeds with status and body, but the page cannot see Kavra-Response.
  const auto reply = [](bool exposed) {
    HttpResponse response;
    response.status = 200;
    response.headers.add("Content-Type", "application/json");
    response.headers.add("Kavra-Response", "ok");
    response.headers.add("Access-Control-Allow-Origin", "*");
    if (exposed) response.headers.add("Access-Control-Expose-Headers", "Kavra-Response");
    response.body = R"("1.0.0")";
    return response;
  };
  // None drops the responder instead of calling it. Unexposed makes sense for the reply alone; for
  // the preflight the cases use Yes or None.
  enum class Answer { Yes, Unexposed, None };
  struct Case {
    const char* what;
    Answer preflight;
    Answer request;
    bool rejected;
    const wchar_t* kavra_response;  // as the page reads it; null: unreadable
  };
  // The last two cases both reject the fetch, at different points: after two requests reached the
  // shell, or after the preflight alone. In the last case the `request` column is not used,
  // because the engine does not send the request once its preflight fails.
  const Case cases[] = {
      {"both answered", Answer::Yes, Answer::Yes, false, L"ok"},
      {"the reply without its header exposed", Answer::Yes, Answer::Unexposed, false, nullptr},
      {"the request unanswered", Answer::Yes, Answer::None, true, nullptr},
      {"the preflight unanswered", Answer::None, Answer::Yes, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts the case with an empty list, so index 0 is its preflight and index 1 the request
    // itself.
    events_.requests.clear();
    auto fetch =
        core().fetch_from_page(L"https://app.test", L"http://ipc.localhost/plugin%3Aapp%7Cversion",
                               {{L"Content-Type", L"application/json"},
                                {L"Kavra-Callback", L"1"},
                                {L"Kavra-Error", L"2"},
                                {L"Kavra-Invoke-Key", L"key"}},
                               "{}");
    // The preflight reaches the shell first, asking for the page's headers.
    ASSERT_EQ(events_.requests.size(), 1u);
    EXPECT_EQ(events_.requests[0].request.method, "OPTIONS");
    ASSERT_NE(events_.requests[0].request.headers.find("access-control-request-headers"), nullptr);
    // The Fetch standard sends these names in lower case and sorted. Content-Type is among them
    // because application/json is not one of the values a page may send to another origin without
    // asking.
    EXPECT_EQ(*events_.requests[0].request.headers.find("access-control-request-headers"),
              "content-type,kavra-callback,kavra-error,kavra-invoke-key");
    ASSERT_NE(events_.requests[0].request.headers.find("origin"), nullptr);
    EXPECT_EQ(*events_.requests[0].request.headers.find("origin"), "https://app.test");
    if (c.preflight == Answer::Yes) {
      events_.requests[0].respond(preflight_answer());
    } else {
      events_.requests[0].respond = nullptr;
    }
    if (c.preflight == Answer::Yes) {
      // The second request arrives only after the preflight's answer has travelled back, so the
      // loop has to be pumped. Entries are indexed afresh instead of kept by reference, since
      // adding to the vector can move them.
      ASSERT_TRUE(pump_until([&] { return events_.requests.size() == 2; }));
      EXPECT_EQ(events_.requests[1].request.method, "POST");
      if (c.request == Answer::None) {
        events_.requests[1].respond = nullptr;
      } else {
        events_.requests[1].respond(reply(c.request == Answer::Yes));
      }
    }
    ASSERT_TRUE(pump_until([&] { return fetch->settled; }));
    EXPECT_EQ(fetch->rejected, c.rejected) << fetch->why;
    if (c.preflight != Answer::Yes) {
      EXPECT_FALSE(fetch->request) << "the request itself is never sent";
      EXPECT_EQ(events_.requests.size(), 1u);
    }
    if (!c.rejected) {
      EXPECT_EQ(fetch->status, 200);
      EXPECT_EQ(fetch->body, R"("1.0.0")");
      const std::wstring* read = fetch->header(L"Kavra-Response");
      if (c.kavra_response) {
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(*read, c.kavra_response);
      } else {
        EXPECT_EQ(read, nullptr) << "the page cannot read it, and takes the reply as an error";
      }
      ASSERT_NE(fetch->header(L"Content-Type"), nullptr) << "a safelisted header";
    }
  }
  EXPECT_EQ(webview->pending_requests(), 0u);
}

TEST_F(WebView2Test, EveryRequestOfOursEndsWithAResponseOfOurs) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);

  // The runtime cannot wait: refused at once, the shell never asked.
  auto undeferred = fake::make<fake::RequestArgs>();
  undeferred->request->uri = L"http://ipc.localhost/plugin%3Aapp%7Cname";
  // Without a deferral the engine will not wait beyond the handler, so an answer from the shell
  // would come too late. The web view sets its own 500 response before returning and leaves the
  // shell out.
  undeferred->deferral_result = E_FAIL;
  ASSERT_TRUE(core().send_request(undeferred.get()));
  EXPECT_TRUE(events_.requests.empty());
  ASSERT_NE(undeferred->response(), nullptr);
  EXPECT_EQ(undeferred->response()->status, 500);
  EXPECT_FALSE(undeferred->went_to_network);

  // The shell's answer is one the runtime will not take: a plain failure
  // goes instead.
  environment().refused_status = 299;
  auto refused = request(core(), L"http://ipc.localhost/plugin%3Aapp%7Cname");
  ASSERT_EQ(events_.requests.size(), 1u);
  HttpResponse odd;
  odd.status = 299;
  events_.requests[0].respond(odd);
  // Checked without pumping, unlike the worker case: an answer given on the web view's own thread
  // is delivered within the call.
  ASSERT_EQ(refused->responses.size(), 1u);
  EXPECT_EQ(refused->response()->status, 500);
  EXPECT_EQ(refused->deferrals.at(0)->completed, 1);
  EXPECT_FALSE(refused->went_to_network);
}

TEST_F(WebView2Test, RequestsOutsideTheSchemesAreLeftAlone) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  // The filters keep these from the handler altogether.
  for (const wchar_t* uri :
       {L"https://app.test/api", L"http://kavraxlocalhost/", L"http://other.localhost/"}) {
    SCOPED_TRACE(utf8_from_wide(uri));
    auto args = fake::make<fake::RequestArgs>();
    args->request->uri = uri;
    EXPECT_FALSE(core().send_request(args.get()));
  }
  EXPECT_TRUE(events_.requests.empty());
  auto app = request(core(), L"http://kavra.localhost/index.html?x#y");
  ASSERT_EQ(events_.requests.size(), 1u);
  EXPECT_EQ(events_.requests[0].scheme, "kavra");
  // Query and fragment survive the change of address, so the shell receives "?x#y" as the page
  // wrote it and must split them off itself if it wants the path.
  EXPECT_EQ(events_.requests[0].request.url, "kavra://localhost/index.html?x#y");
}

TEST_F(WebView2Test, AnOversizedBodyIsRefusedWithoutReadingIt) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  auto args = fake::make<fake::RequestArgs>();
  args->request->uri = L"http://ipc.localhost/plugin%3Aimage%7Cnew";
  // The size is one more than the limit. The bare pointer is kept for the byte count below, while
  // adopt() hands the stream's first reference to the request; the count of 0 proves that the size
  // was asked for and the content left unread.
  auto* stream = new fake::SizedStream(kMaxRequestBody + 1);
  args->request->content = ComPtr<IStream>::adopt(stream);
  ASSERT_TRUE(core().send_request(args.get()));

  EXPECT_TRUE(events_.requests.empty());
  EXPECT_TRUE(args->deferrals.empty()) << "answered at once";
  ASSERT_NE(args->response(), nullptr);
  EXPECT_EQ(args->response()->status, 413);
  EXPECT_EQ(args->response()->body, kBodyTooLargeText);
  EXPECT_EQ(stream->bytes_read, 0u);
  EXPECT_FALSE(args->went_to_network);
}

TEST_F(WebView2Test, MessagesFromThePageCarryTheirDocumentUrl) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  auto text = fake::make<fake::MessageArgs>();
  text->source = L"https://app.test/orders?id=1";
  text->text = L"{\"cmd\":\"x\",\"s\":\"\u00f1\"}";
  core().on_message.raise(&core(), text.get());
  auto empty = fake::make<fake::MessageArgs>();
  empty->source = L"https://app.test/";
  // An empty string is still a message and must reach the shell. The next message has no text set
  // at all, which is how a posted object looks, and is dropped; hence two recorded messages from
  // three events.
  empty->text = L"";
  core().on_message.raise(&core(), empty.get());
  auto other = fake::make<fake::MessageArgs>();
  other->source = L"https://app.test/";  // posted an object, not a string
  core().on_message.raise(&core(), other.get());

  ASSERT_EQ(events_.messages.size(), 2u);
  EXPECT_EQ(events_.messages[0].first, "https://app.test/orders?id=1");
  EXPECT_EQ(events_.messages[0].second, "{\"cmd\":\"x\",\"s\":\"\xc3\xb1\"}");
  EXPECT_EQ(events_.messages[1].second, "");
}

TEST_F(WebView2Test, NavigationsAskTheShellAndNewDocumentsAreReported) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  events_.refuse = "https://refused.test/";
  // Both are started before the queue runs, so the page's first navigation is still waiting too.
  // One settle() then plays the three in order, and the refusal of the last must not undo the
  // second.
  core().navigate_from_page(L"https://other.test/page");
  core().navigate_from_page(L"https://refused.test/");
  settle();
  EXPECT_EQ(events_.navigations,
            (std::vector<std::string>{"https://app.test/", "https://other.test/page",
                                      "https://refused.test/"}));
  // The refused one leaves the document where it was.
  EXPECT_EQ(events_.documents,
            (std::vector<std::string>{"https://app.test/", "https://other.test/page"}));
  EXPECT_EQ(core().source, L"https://other.test/page");
}

TEST_F(WebView2Test, NewWindowRequestsOpenNothing) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  auto args = fake::make<fake::NewWindowArgs>();
  core().on_new_window.raise(&core(), args.get());
  // Marking the event as handled without supplying a window tells WebView2 not to open one of its
  // own. Left unhandled, the engine would show a popup outside the shell's control.
  EXPECT_TRUE(args->handled);
}

TEST_F(WebView2Test, WindowCloseFromScriptRemovesOnlyTheWebView) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  HWND child = webview->host_window();
  // The handler is the runtime's only hold on it, and closing lets go of it.
  core().on_close.raise(&core(), nullptr);
  // The event being delivered is itself one of these handlers, so it removes its own registration
  // while it runs. The web view must therefore not rely on the handler's memory after it has
  // closed.
  EXPECT_EQ(core().handler_count(), 0u);
  EXPECT_EQ(events_.script_closes, 1);
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(controller().closed, 1);
  EXPECT_TRUE(IsWindow(window->hwnd())) << "the window stays, empty";
  // What the page can still reach does nothing now.
  webview->evaluate_script("late()");
  webview->reload();
  EXPECT_TRUE(core().executed.empty());
  EXPECT_EQ(core().reloads, 0);
}

TEST_F(WebView2Test, FullScreenElementsAreReported) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  core().fullscreen = TRUE;
  // The event has no arguments, so the handler must read the state from the core. That is why the
  // field is set before the event is raised.
  core().on_fullscreen.raise(&core(), nullptr);
  core().fullscreen = FALSE;
  core().on_fullscreen.raise(&core(), nullptr);
  EXPECT_EQ(events_.fullscreen, (std::vector<bool>{true, false}));
}

TEST_F(WebView2Test, ALostPageIsReportedAndReloaded) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  // These kinds leave the main page's process running, so reporting them would make the shell
  // reload a page that still works and lose its state.
  for (auto kind : {COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED,
                    COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE,
                    COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED}) {
    auto args = fake::make<fake::FailureArgs>(kind);
    core().on_failure.raise(&core(), args.get());
  }
  EXPECT_TRUE(events_.failures.empty()) << "the page itself is still there";

  auto args = fake::make<fake::FailureArgs>(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
  core().on_failure.raise(&core(), args.get());
  ASSERT_EQ(events_.failures.size(), 1u);
  EXPECT_EQ(events_.failures[0], "the page's render process exited");
  webview->reload();  // what the shell answers
  EXPECT_EQ(core().reloads, 1);
  // Losing the render process leaves the browser in place, so the reload uses the same core.
  // Compare the lost browser below, where a second environment is needed.
  EXPECT_EQ(source->created.size(), 1u);
}

TEST_F(WebView2Test, ALostBrowserIsMadeAgainOnceItHasLetGoOfTheProfile) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  core().navigate_from_page(L"https://app.test/orders");
  ASSERT_TRUE(pump_until([&] { return events_.documents.size() == 2; }));

  // The shell answers a lost page with a reload, from inside the event.
  events_.on_failure = [&] { webview->reload(); };
  environment().crash_browser();
  ASSERT_EQ(events_.failures, std::vector<std::string>{"the browser process exited"});
  // While the old browser still holds the profile, nothing is made: a new
  // environment would be refused.
  drain();
  settle();
  EXPECT_EQ(controller().closed, 1);
  EXPECT_EQ(source->environments.size(), 1u);
  EXPECT_EQ(source->refused, 0);

  environment().finish_exit(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_FAILED);
  // The tests are in order of dependence: environment(1) exists only after the second creation,
  // and its core only after a controller. Short-circuiting keeps the at() calls behind these from
  // throwing too early.
  ASSERT_TRUE(pump_until([&] {
    return source->environments.size() == 2 && !environment(1).controllers.empty() &&
           !core(0, 1).navigations.empty();
  }));
  EXPECT_EQ(source->refused, 0);
  // A new environment, controller and core, set up as before, at the page
  // the user was on.
  EXPECT_EQ(core(0, 1).navigations, std::vector<std::wstring>{L"https://app.test/orders"});
  // Registered scripts and filters belong to the core and are lost with it, so recovery has to
  // repeat the setup of creation. Equal script counts show that none was forgotten or added twice.
  EXPECT_EQ(core(0, 1).scripts.size(), core(0, 0).scripts.size());
  EXPECT_EQ(core(0, 1).filters.size(), 2u);
  EXPECT_TRUE(controller(0, 1).visible);
  webview->evaluate_script("again()");
  EXPECT_EQ(core(0, 1).executed, std::vector<std::wstring>{L"again()"});
  EXPECT_TRUE(core(0, 0).executed.empty());

  // A web view made later in the same context does not get the dead one.
  auto later = make_webview();
  ASSERT_TRUE(later);
  EXPECT_EQ(source->created.size(), 2u);
}

TEST_F(WebView2Test, AFailedRecoveryIsShownToTheUserAndTheWindowStays) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  events_.on_failure = [&] { webview->reload(); };
  // Set after the first controller was made, so it hits only the one created during recovery.
  source->controller_result = E_ABORT;  // the new browser's controller fails
  environment().crash_browser();
  drain();
  DialogWatcher dialog(window->hwnd());
  environment().finish_exit(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_FAILED);
  ASSERT_TRUE(pump_until([&] { return source->environments.size() == 2; }));
  // The controller's failure comes back through the runtime's queue, and the shell may post the
  // message to its own queue as a result. Draining first could end before there is anything to
  // show.
  settle();
  drain();
  EXPECT_TRUE(dialog.finish()) << "the failure is shown, not only written to standard error";
  EXPECT_EQ(dialog.title(), L"Error");
  EXPECT_NE(dialog.text().find(L"could not start it again"), std::wstring::npos)
      << utf8_from_wide(dialog.text());
  EXPECT_TRUE(IsWindow(window->hwnd()));
}

TEST_F(WebView2Test, TheShellsGiveUpIsShownToTheUser) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  DialogWatcher dialog(window->hwnd());
  webview->page_given_up("the page's render process exited");
  drain();
  EXPECT_TRUE(dialog.finish());
  EXPECT_NE(dialog.text().find(L"does not load it again"), std::wstring::npos)
      << utf8_from_wide(dialog.text());
  EXPECT_TRUE(IsWindow(window->hwnd()));
}

TEST_F(WebView2Test, AnUnresponsivePageOffersToWaitOrReload) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  auto hung =
      fake::make<fake::FailureArgs>(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
  {
    // The second argument is the button the watcher presses. The question is asked from a posted
    // job, not inside the event, so it appears during drain().
    DialogWatcher dialog(window->hwnd(), kReloadButton);
    core().on_failure.raise(&core(), hung.get());
    drain();
    EXPECT_TRUE(dialog.finish());
    EXPECT_NE(dialog.text().find(L"not responding"), std::wstring::npos);
    EXPECT_EQ(core().reloads, 1);
  }
  {
    DialogWatcher dialog(window->hwnd(), kWaitButton);
    core().on_failure.raise(&core(), hung.get());
    drain();
    EXPECT_TRUE(dialog.finish());
    EXPECT_EQ(core().reloads, 1) << "waiting reloads nothing";
  }
  // The runtime repeats the report every few seconds: the user who chose to
  // wait is not asked again at once.
  DialogWatcher none(window->hwnd());
  core().on_failure.raise(&core(), hung.get());
  drain();
  drain();
  EXPECT_FALSE(none.finish());
  EXPECT_TRUE(events_.failures.empty()) << "the page is still there";
}

TEST_F(WebView2Test, AProfileHeldByABrowserThatIsEndingIsWaitedFor) {
  // The last run's browser, in another process, lets go a moment later.
  source->held_elsewhere = 3;
  DialogWatcher no_dialog(window->hwnd());  // (and none left open should it fail)
  auto webview = make_webview();
  EXPECT_FALSE(no_dialog.finish());
  ASSERT_TRUE(webview);
  EXPECT_EQ(source->refused, 3);
  EXPECT_EQ(source->created.size(), 1u);

  // One that never lets go: the wait ends, and the user reads why.
  auto owned = std::make_unique<fake::Source>(runtime.poster());
  source = owned.get();
  host.webview2().set_source(std::move(owned));
  // Far more refusals than the shortened time limit leaves room for, so the limit ends the wait
  // and not the count. The number of attempts depends on timing, which is why the check below asks
  // just for more than one.
  source->held_elsewhere = 1000000;
  source->profile_release_timeout = 300;
  DialogWatcher dialog(window->hwnd());
  auto made = window->create_webview(main_options(), events_);
  EXPECT_TRUE(dialog.finish());
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error(),
            "CreateCoreWebView2EnvironmentWithOptions failed with HRESULT 0x8007139F");
  EXPECT_GT(source->refused, 1);
  EXPECT_NE(dialog.text().find(L"profile folder is in use"), std::wstring::npos)
      << utf8_from_wide(dialog.text());
  EXPECT_EQ(dialog.text().find(L"damaged"), std::wstring::npos);
}

TEST_F(WebView2Test, TheLoopEndsOnlyAfterTheBrowserHasLetGoOfTheProfile) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  // The web view is still alive when the loop is told to exit, so the host has to close it. run()
  // must return the code 7 only after the browser's exit event, or a quick restart could find the
  // profile still in use.
  const int code = host.run([&] { host.exit(7); });
  EXPECT_EQ(code, 7);
  EXPECT_EQ(controller().closed, 1) << "the controller is closed, not left to the process's end";
  EXPECT_EQ(environment().browser_exits, 1);
}

TEST_F(WebView2Test, AnOldRuntimeIsReportedAsTooOldWithHowToUpdate) {
  source->available = false;
  source->problem = {RuntimeProblem::Kind::TooOld, L"131.0.2903.70"};
  DialogWatcher dialog(window->hwnd());
  auto made = window->create_webview(main_options(), events_);
  EXPECT_TRUE(dialog.finish());
  ASSERT_FALSE(made);
  // The error for the caller names the version found; the dialog also gives the oldest version
  // that works. The last check keeps this case apart from a runtime that is missing altogether,
  // whose advice would be different.
  EXPECT_EQ(made.error(), "the WebView2 Runtime is too old (version 131.0.2903.70)");
  EXPECT_NE(dialog.text().find(L"too old"), std::wstring::npos) << utf8_from_wide(dialog.text());
  EXPECT_NE(dialog.text().find(L"131.0.2903.70"), std::wstring::npos);
  EXPECT_NE(dialog.text().find(L"145.0.3800.47"), std::wstring::npos);
  EXPECT_EQ(dialog.text().find(L"Could not find"), std::wstring::npos);
}

TEST_F(WebView2Test, ClosingLetsGoOfHandlersAndEndsWaitingRequests) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  auto args = request(core(), L"http://ipc.localhost/plugin%3Aapp%7Cname");
  ASSERT_EQ(events_.requests.size(), 1u);
  // A copy kept past the web view's end. It keeps the request's state reachable but must not keep
  // the web view alive or lead back to it.
  HttpResponder late = events_.requests[0].respond;
  EXPECT_GT(live_callbacks().load(), callbacks_before);

  HWND child = webview->host_window();
  // Destroying the web view has to answer the pending request itself: the responder copies still
  // exist, so their destruction cannot trigger the 503.
  webview.reset();
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(controller().closed, 1);
  // WebView2 is not left waiting, and the request does not go on.
  expect_unanswered(*args.get());

  // An answer that comes after the web view is gone goes nowhere.
  std::thread worker([late] { late(HttpResponse{}); });
  worker.join();
  drain();
  EXPECT_EQ(args->deferrals[0]->completed, 1);
  EXPECT_EQ(args->responses.size(), 1u);
  events_.requests.clear();
  // The browser ends after its last view; the watch on it goes with it.
  settle();
  EXPECT_EQ(environment().browser_exits, 1);
  EXPECT_EQ(live_callbacks().load(), callbacks_before);
}

TEST_F(WebView2Test, AScriptRunsInTheDocumentOfWhenTheBrowserGetsToIt) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  ASSERT_TRUE(pump_until([&] { return core().documents.size() == 1; }));

  // A reply sent while the document is still there runs in it.
  webview->evaluate_script("window.__KAVRA_REPLY__(1)");
  settle();
  ASSERT_EQ(core().documents.size(), 1u);
  EXPECT_EQ(core().documents[0].evaluated, std::vector<std::wstring>{L"window.__KAVRA_REPLY__(1)"});

  // The page moves on; a reply for the old document, sent before the
  // browser commits the new one, runs in the new one, after that
  // document's own scripts (where it finds no callback of its id).
  core().navigate_from_page(L"https://app.test/orders");
  // Sent after the navigation was started but before the runtime's queue has run. Scripts are not
  // tied to the document they were meant for, so a reply must tolerate finding no callback in the
  // page it lands in.
  webview->evaluate_script("window.__KAVRA_REPLY__(2)");
  settle();
  ASSERT_EQ(core().documents.size(), 2u);
  EXPECT_EQ(core().documents[0].evaluated, std::vector<std::wstring>{L"window.__KAVRA_REPLY__(1)"})
      << "the old document is gone: nothing more runs in it";
  EXPECT_EQ(core().documents[1].evaluated, std::vector<std::wstring>{L"window.__KAVRA_REPLY__(2)"});
  EXPECT_EQ(core().documents[1].ran.size(), core().scripts.size());
  EXPECT_EQ(events_.documents.back(), "https://app.test/orders");
}

TEST_F(WebView2Test, WebViewCommandsReachTheController) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  webview->evaluate_script("window.__KAVRA__ = 1");
  EXPECT_EQ(core().executed, (std::vector<std::wstring>{L"window.__KAVRA__ = 1"}));
  webview->reload();
  EXPECT_EQ(core().reloads, 1);
  webview->set_zoom(1.5);
  EXPECT_EQ(controller().zoom, 1.5);
  webview->focus();
  // One focus move was made during creation, so this call is the second.
  EXPECT_EQ(controller().focus_moves, 2);
  webview->clear_browsing_data();
  EXPECT_EQ(core().profile->cleared, 1);
  settle();  // its completion comes later, to a handler that is still there

  struct Colour {
    std::optional<std::uint32_t> rgba;
    BYTE a, r, g, b;
  };
  // WebView2 supports a background that is either opaque or fully transparent. An alpha of 0x40
  // therefore becomes 255 and an alpha of 0 stays 0, with the colour channels unchanged; no colour
  // at all means opaque white.
  for (const Colour& c :
       {Colour{0x10203040u, 255, 0x10, 0x20, 0x30}, Colour{0x10203000u, 0, 0x10, 0x20, 0x30},
        Colour{std::nullopt, 255, 255, 255, 255}}) {
    webview->set_background_color(c.rgba);
    ASSERT_TRUE(controller().background);
    EXPECT_EQ(controller().background->A, c.a);
    EXPECT_EQ(controller().background->R, c.r);
    EXPECT_EQ(controller().background->G, c.g);
    EXPECT_EQ(controller().background->B, c.b);
  }

  // Two things have to change together: the controller's flag, which lets the engine stop drawing,
  // and the child window, which would otherwise stay as an empty area over the parent.
  webview->set_visible(false);
  EXPECT_FALSE(controller().visible);
  EXPECT_FALSE(IsWindowVisible(webview->host_window()));
  webview->set_visible(true);
  EXPECT_TRUE(controller().visible);
}

TEST_F(WebView2Test, TheWebViewFollowsTheWindowUntilGivenBounds) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  window->set_inner_size(PhysicalSize{640, 480});
  ASSERT_TRUE(pump_until([&] { return controller().bounds.right == 640; }));
  EXPECT_EQ(controller().bounds.bottom, 480);
  EXPECT_EQ(webview->bounds(), (WebViewBounds{{0, 0}, {640, 480}}));

  webview->set_bounds(WebViewBounds{{10, 20}, {300, 200}});
  EXPECT_EQ(webview->bounds(), (WebViewBounds{{10, 20}, {300, 200}}));
  // The controller's bounds are relative to the child window, so right is 300 and not 310. The
  // offset of 10 and 20 is applied to the child window alone.
  EXPECT_EQ(controller().bounds.right, 300);
  EXPECT_EQ(controller().bounds.bottom, 200);
  window->set_inner_size(PhysicalSize{700, 500});
  pump_until([&] { return window->inner_size().width == 700; });
  EXPECT_EQ(webview->bounds(), (WebViewBounds{{10, 20}, {300, 200}})) << "bounds of its own stay";

  // Turning this on fits the view to the window at once, without waiting for the next resize: the
  // bounds go from the fixed 300 by 200 to 700 by 500.
  webview->set_auto_resize(true);
  EXPECT_EQ(webview->bounds(), (WebViewBounds{{0, 0}, {700, 500}}));
  const int notes = controller().position_notes;
  window->set_outer_position(PhysicalPosition{50, 60});
  // A move leaves the bounds inside the window as they were, but the engine places its own popups
  // by screen position. It has to be told when the window moves, and this counter shows that it
  // was.
  EXPECT_GT(controller().position_notes, notes);
}

TEST_F(WebView2Test, EditItemsRunTheEnginesEditingCommandsAsTheirShortcutsDo) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  struct Case {
    EditingCommand command;
    const wchar_t* name;
    int key;
  };
  for (const Case& c :
       {Case{EditingCommand::Copy, L"copy", 'C'}, Case{EditingCommand::Paste, L"paste", 'V'},
        Case{EditingCommand::SelectAll, L"selectAll", 'A'},
        Case{EditingCommand::Redo, L"redo", 'Y'}}) {
    SCOPED_TRACE(utf8_from_wide(c.name));
    core().devtools_calls.clear();
    webview->run_editing_command(c.command);
    ASSERT_EQ(core().devtools_calls.size(), 2u) << "the key goes down, then up";
    // The protocol takes the key as a decimal number in JSON, so 'C' must appear as 67.
    const std::wstring key = std::to_wstring(c.key);
    const auto& [down_method, down] = core().devtools_calls[0];
    const auto& [up_method, up] = core().devtools_calls[1];
    EXPECT_EQ(down_method, L"Input.dispatchKeyEvent");
    EXPECT_EQ(up_method, L"Input.dispatchKeyEvent");
    EXPECT_NE(down.find(L"\"type\":\"rawKeyDown\""), std::wstring::npos) << utf8_from_wide(down);
    EXPECT_NE(down.find(std::wstring(L"\"commands\":[\"") + c.name + L"\"]"), std::wstring::npos);
    EXPECT_NE(down.find(L"\"modifiers\":2"), std::wstring::npos) << "with Ctrl, as the shortcut";
    EXPECT_NE(down.find(L"\"windowsVirtualKeyCode\":" + key), std::wstring::npos);
    EXPECT_NE(up.find(L"\"type\":\"keyUp\""), std::wstring::npos);
    // The command travels with the key press alone. If the release carried it as well, a paste
    // would run twice.
    EXPECT_EQ(up.find(L"commands"), std::wstring::npos);
  }
  EXPECT_TRUE(core().executed.empty()) << "no page script";

  // What the engine does with them, in the page's focused field, once the
  // browser gets to them.
  settle();
  // Filled after settle(), so the commands queued by the loop above have already run and cannot
  // change it. The text starts with nothing selected, which the first step depends on.
  core().field = fake::Core::TextField{L"Factura 12", 0, 0, {}, {}};
  core().clipboard.clear();
  struct Step {
    EditingCommand command;
    const wchar_t* text;
    const wchar_t* clipboard;
  };
  // Each row gives the field and clipboard after its command, starting from the row before. Copy
  // without a selection leaves the clipboard empty; after the cut, two pastes make the text appear
  // twice, undo takes back the second paste alone, and redo returns it.
  for (const Step& step : {Step{EditingCommand::Copy, L"Factura 12", L""},  // nothing selected
                           Step{EditingCommand::SelectAll, L"Factura 12", L""},
                           Step{EditingCommand::Copy, L"Factura 12", L"Factura 12"},
                           Step{EditingCommand::Cut, L"", L"Factura 12"},
                           Step{EditingCommand::Paste, L"Factura 12", L"Factura 12"},
                           Step{EditingCommand::Paste, L"Factura 12Factura 12", L"Factura 12"},
                           Step{EditingCommand::Undo, L"Factura 12", L"Factura 12"},
                           Step{EditingCommand::Redo, L"Factura 12Factura 12", L"Factura 12"}}) {
    webview->run_editing_command(step.command);
    settle();
    EXPECT_EQ(core().field.text, step.text);
    EXPECT_EQ(core().clipboard, step.clipboard);
  }
}

TEST_F(WebView2Test, MenuShortcutsPressedInThePageRunTheirItems) {
  MenuItemSpec file;
  file.kind = MenuItemSpec::Kind::Submenu;
  file.id = "file";
  file.text = "&File";
  MenuItemSpec save;
  save.id = "save";
  save.text = "&Save";
  // The second flag is Ctrl, as the key press below shows. The key is named by its place on the
  // keyboard, "KeyS", while the browser reports the virtual key 'S', so the two have to be matched
  // up.
  save.accelerator = MenuAccelerator{false, true, false, false, "KeyS"};
  MenuItemSpec reload;
  reload.id = "reload";
  reload.text = "Reload";
  reload.accelerator = MenuAccelerator{false, false, false, false, "F5"};
  file.children = {save, reload};
  RecordingMenuEvents menu_events;
  auto menu = host.create_menu(MenuSpec{"menu-1", {file}}, menu_events);
  ASSERT_TRUE(menu);
  window->set_menu(menu->get());
  auto webview = make_webview();
  ASSERT_TRUE(webview);

  // The keys reach the browser's window, not our loop: the browser offers
  // each one through the controller's event and waits meanwhile. The item
  // runs once the event is over, when calls to other processes work again.
  auto f5 = fake::make<fake::AcceleratorKeyArgs>(COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN, VK_F5);
  controller().press_key(f5.get());
  EXPECT_TRUE(f5->handled) << "the page does not also get it";
  EXPECT_TRUE(menu_events.activations.empty()) << "not while the browser waits";
  drain();
  EXPECT_THAT(menu_events.activations, ::testing::ElementsAre("reload"));
  EXPECT_EQ(core().reloads, 0) << "nor does the browser reload on it";

  BYTE keys[256] = {};
  ASSERT_TRUE(GetKeyboardState(keys));
  // The event carries the key but not the modifiers, which are read from the thread's keyboard
  // state. The high bit, 0x80, marks a key as held.
  keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
  ASSERT_TRUE(SetKeyboardState(keys));
  auto save_key = fake::make<fake::AcceleratorKeyArgs>(COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN, 'S');
  controller().press_key(save_key.get());
  // Ctrl is released before the posted job runs, and "save" still activates. The shortcut must
  // therefore be matched inside the event; a check made later in the job would see a plain S.
  keys[VK_CONTROL] = keys[VK_LCONTROL] = 0;
  SetKeyboardState(keys);
  drain();
  EXPECT_THAT(menu_events.activations, ::testing::ElementsAre("reload", "save"));
  EXPECT_TRUE(save_key->handled);

  // Releases, and keys no item has, stay the page's.
  auto release = fake::make<fake::AcceleratorKeyArgs>(COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP, VK_F5);
  controller().press_key(release.get());
  auto other = fake::make<fake::AcceleratorKeyArgs>(COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN, VK_F6);
  controller().press_key(other.get());
  drain();
  EXPECT_EQ(menu_events.activations.size(), 2u);
  EXPECT_FALSE(release->handled);
  EXPECT_FALSE(other->handled);
  // `menu` is a local and is destroyed at the end of the test, while the window belongs to the
  // fixture and lives longer. Detaching first keeps the window from holding a menu that is gone.
  window->set_menu(nullptr);
}

// An item whose shortcut is a plain letter: a key that types a character
// is never offered to the host, so in the page it types; the item runs only
// while our own window has the keyboard.
TEST_F(WebView2Test, APlainLetterShortcutIsThePagesWhileThePageHasTheKeyboard) {
  MenuItemSpec file;
  file.kind = MenuItemSpec::Kind::Submenu;
  file.id = "file";
  file.text = "&File";
  MenuItemSpec next;
  next.id = "next";
  next.text = "Next";
  next.accelerator = MenuAccelerator{false, false, false, false, "KeyN"};
  file.children = {next};
  RecordingMenuEvents menu_events;
  auto menu = host.create_menu(MenuSpec{"menu-1", {file}}, menu_events);
  ASSERT_TRUE(menu);
  window->set_menu(menu->get());
  auto webview = make_webview();
  ASSERT_TRUE(webview);

  auto n = fake::make<fake::AcceleratorKeyArgs>(COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN, 'N');
  controller().press_key(n.get());
  drain();
  EXPECT_TRUE(menu_events.activations.empty());
  // The unhandled key is passed on to the page, which is what this list records. Running the item
  // here would make the letter N impossible to type in a text field.
  EXPECT_EQ(controller().page_keys, std::vector<UINT>{'N'}) << "the page types it";
  window->set_menu(nullptr);
}

// Presses `key` in the page with the modifiers held, as the browser offers
// it (a system key, WM_SYSKEYDOWN, with Alt held, and for F10).
bool press_in_page(fake::Controller& controller, UINT key, bool control = false, bool shift = false,
                   bool alt = false,
                   COREWEBVIEW2_KEY_EVENT_KIND kind = COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = keys[VK_LCONTROL] = control ? 0x80 : 0;
  keys[VK_SHIFT] = keys[VK_LSHIFT] = shift ? 0x80 : 0;
  keys[VK_MENU] = keys[VK_LMENU] = alt ? 0x80 : 0;
  SetKeyboardState(keys);
  // Windows reports a key pressed with Alt, and F10, as a system key. Only plain presses are
  // changed, so callers can pass a release kind and keep it. The release of Alt is sent with `alt`
  // false, because the key is up by then.
  if ((alt || key == VK_F10) && kind == COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN) {
    kind = COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN;
  }
  auto args = fake::make<fake::AcceleratorKeyArgs>(kind, key);
  controller.press_key(args.get());
  // Clears the modifiers after the key was delivered, so the next call starts with none held and
  // work that runs later does not see them either.
  keys[VK_CONTROL] = keys[VK_LCONTROL] = keys[VK_SHIFT] = keys[VK_LSHIFT] = 0;
  keys[VK_MENU] = keys[VK_LMENU] = 0;
  SetKeyboardState(keys);
  return args->handled;
}

// The keyboard-menu command the window was sent, if any: the SC_KEYMENU
// parameter. Taken from the queue unhandled (handling it would open the
// menu, modally).
std::optional<LPARAM> take_key_menu(HWND hwnd) {
  MSG msg{};
  std::optional<LPARAM> found;
  while (PeekMessageW(&msg, hwnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE)) {
    // The system uses the low four bits of the command itself, so they are masked off before
    // comparing. An empty result means no command came, which differs from 0: that value opens the
    // bar without choosing a menu.
    if ((msg.wParam & 0xFFF0) == SC_KEYMENU) found = msg.lParam;
  }
  return found;
}

TEST_F(WebView2Test, TheMenuKeysReachTheWindowsMenusFromThePage) {
  MenuItemSpec file;
  file.kind = MenuItemSpec::Kind::Submenu;
  file.id = "file";
  file.text = "&File";
  MenuItemSpec open;
  open.id = "open";
  open.text = "&Open";
  file.children = {open};
  MenuItemSpec view = file;
  view.id = "view";
  view.text = "Vie&w";
  RecordingMenuEvents menu_events;
  auto menu = host.create_menu(MenuSpec{"menu-1", {file, view}}, menu_events);
  ASSERT_TRUE(menu);
  window->set_menu(menu->get());
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  HWND hwnd = window->hwnd();
  const auto up = COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP;

  // Alt pressed and released alone: into the menu bar, on the release.
  EXPECT_FALSE(press_in_page(controller(), VK_MENU, false, false, true));
  EXPECT_FALSE(take_key_menu(hwnd));
  EXPECT_TRUE(press_in_page(controller(), VK_MENU, false, false, false, up));
  EXPECT_EQ(take_key_menu(hwnd), LPARAM{0});
  // F10 too; Shift+F10 is the page's context menu.
  EXPECT_TRUE(press_in_page(controller(), VK_F10));
  EXPECT_EQ(take_key_menu(hwnd), LPARAM{0});
  EXPECT_FALSE(press_in_page(controller(), VK_F10, false, true));
  EXPECT_FALSE(take_key_menu(hwnd));

  // Alt and a mnemonic of the bar: that menu. The Alt release after it is
  // no lone Alt.
  EXPECT_FALSE(press_in_page(controller(), VK_MENU, false, false, true));
  EXPECT_TRUE(press_in_page(controller(), 'F', false, false, true));
  // The key arrives as the virtual key 'F' but the command carries the lower-case character.
  EXPECT_EQ(take_key_menu(hwnd), LPARAM{'f'});
  EXPECT_FALSE(press_in_page(controller(), VK_MENU, false, false, false, up));
  EXPECT_FALSE(take_key_menu(hwnd));
  EXPECT_TRUE(press_in_page(controller(), 'W', false, false, true));
  EXPECT_EQ(take_key_menu(hwnd), LPARAM{'w'});
  // A letter no menu has, and AltGr (Ctrl+Alt, which types on many
  // layouts), stay the page's.
  EXPECT_FALSE(press_in_page(controller(), 'Q', false, false, true));
  // Ctrl held together with Alt must rule out the mnemonic although F has a menu; otherwise
  // characters typed with AltGr would open menus.
  EXPECT_FALSE(press_in_page(controller(), 'F', true, false, true));
  EXPECT_FALSE(take_key_menu(hwnd));

  // Alt+Space: the system menu.
  EXPECT_TRUE(press_in_page(controller(), VK_SPACE, false, false, true));
  EXPECT_EQ(take_key_menu(hwnd), LPARAM{' '});
  EXPECT_TRUE(menu_events.activations.empty());

  // Without a menu bar, Alt and F10 stay the page's; the system menu is
  // still there.
  window->set_menu(nullptr);
  EXPECT_FALSE(press_in_page(controller(), VK_MENU, false, false, true));
  EXPECT_FALSE(press_in_page(controller(), VK_MENU, false, false, false, up));
  EXPECT_FALSE(press_in_page(controller(), VK_F10));
  EXPECT_FALSE(press_in_page(controller(), 'F', false, false, true));
  EXPECT_FALSE(take_key_menu(hwnd));
  EXPECT_TRUE(press_in_page(controller(), VK_SPACE, false, false, true));
  EXPECT_EQ(take_key_menu(hwnd), LPARAM{' '});
}

TEST_F(WebView2Test, TheDarkMenuBarAnswersItsMnemonics) {
  MenuItemSpec file;
  file.kind = MenuItemSpec::Kind::Submenu;
  file.id = "file";
  file.text = "&File";
  MenuItemSpec help = file;
  help.id = "help";
  help.text = "&Help";
  RecordingMenuEvents menu_events;
  auto menu = host.create_menu(MenuSpec{"menu-1", {file, help}}, menu_events);
  ASSERT_TRUE(menu);
  window->set_theme(Theme::Dark);
  window->set_menu(menu->get());
  HWND hwnd = window->hwnd();
  HMENU bar = GetMenu(hwnd);
  ASSERT_NE(bar, nullptr);
  // The system asks the window for mnemonics of items it draws itself.
  EXPECT_EQ(
      SendMessageW(hwnd, WM_MENUCHAR, MAKEWPARAM(L'h', MF_POPUP), reinterpret_cast<LPARAM>(bar)),
      MAKELRESULT(1, MNC_EXECUTE));
  EXPECT_EQ(
      SendMessageW(hwnd, WM_MENUCHAR, MAKEWPARAM(L'F', MF_POPUP), reinterpret_cast<LPARAM>(bar)),
      MAKELRESULT(0, MNC_EXECUTE));
  // Only the action is compared here, because the position has no meaning when no item matches.
  EXPECT_EQ(HIWORD(SendMessageW(hwnd, WM_MENUCHAR, MAKEWPARAM(L'x', MF_POPUP),
                                reinterpret_cast<LPARAM>(bar))),
            MNC_IGNORE);
  window->set_menu(nullptr);
}

TEST_F(WebView2Test, DevelopmentBuildsToggleTheDevToolsOnF12AndReloadOnF5) {
  WebViewOptions options = main_options();
  options.developer_tools = DeveloperTools::all();
  auto webview = make_webview(options);
  ASSERT_TRUE(webview);
  ASSERT_TRUE(pump_until([&] { return !events_.documents.empty(); }));
  EXPECT_EQ(core().settings->values.at("dev_tools"), TRUE);

  // Each key toggles them: a press shows them, the next closes their window.
  EXPECT_TRUE(press_in_page(controller(), VK_F12));
  EXPECT_TRUE(core().devtools_shown());
  EXPECT_TRUE(press_in_page(controller(), VK_F12));
  // Showing the tools takes effect at once, but their window closes through the message loop, so
  // the test has to wait. A further press before that could find the old window still open.
  EXPECT_TRUE(pump_until([&] { return !core().devtools_shown(); }));
  EXPECT_TRUE(press_in_page(controller(), 'I', true, true));
  EXPECT_TRUE(core().devtools_shown());
  EXPECT_TRUE(press_in_page(controller(), 'I', true, true));
  EXPECT_TRUE(pump_until([&] { return !core().devtools_shown(); }));
  // Four presses opened two windows. A toggle that merely showed the tools again would give a
  // higher count.
  EXPECT_EQ(core().devtools_windows, 2);
  EXPECT_TRUE(press_in_page(controller(), VK_F5));
  EXPECT_TRUE(press_in_page(controller(), 'R', true));
  EXPECT_EQ(core().reloads, 2);
  // Other combinations stay the page's.
  EXPECT_FALSE(press_in_page(controller(), 'I', true));
  EXPECT_FALSE(press_in_page(controller(), VK_F12, true));
  EXPECT_EQ(core().devtools_windows, 2);
  EXPECT_FALSE(core().devtools_shown());
  EXPECT_EQ(core().reloads, 2);
}

TEST_F(WebView2Test, TheShippedProgramHasNoDevToolsKeys) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  ASSERT_TRUE(pump_until([&] { return !events_.documents.empty(); }));
  EXPECT_FALSE(press_in_page(controller(), VK_F12));
  EXPECT_FALSE(press_in_page(controller(), 'I', true, true));
  EXPECT_EQ(core().devtools_windows, 0);
  // Reload keys are the browser's own here (its accelerator keys are on):
  // left unhandled, the browser reloads by itself.
  EXPECT_FALSE(press_in_page(controller(), VK_F5));
  EXPECT_EQ(core().reloads, 1);
}

// A development build at https://dev.test:5173/ that trusts kDevelopmentPem.
WebViewOptions development_certificate_options() {
  WebViewOptions options;
  options.label = "main";
  options.url = "https://dev.test:5173/";
  options.custom_schemes = {"ipc", "kavra"};
  options.developer_tools = DeveloperTools::all();
  // The certificate is tied to the origin of the page's URL, here host dev.test and port 5173, and
  // not to the file alone. If this step fails, the failure is recorded and the options go on
  // without a certificate.
  auto trusted = app::development_certificate(kDevelopmentPem, *Url::parse(options.url));
  EXPECT_TRUE(trusted);
  if (trusted) options.developer_tools.certificate = *trusted;
  return options;
}

TEST_F(WebView2Test, ADevelopmentBuildTrustsItsCertificateAtTheDevelopmentOriginOnly) {
  const std::wstring trusted = wide_from_utf8(kDevelopmentPem);
  const std::wstring other = wide_from_utf8(kOtherPem);
  // Needs to come before the web view is made, because the certificate event is subscribed to
  // during creation. Without it no handler is registered, whatever the options contain, as the
  // next test shows.
  host.set_certificate_trust(&trust_development_certificate);
  auto webview = make_webview(development_certificate_options());
  ASSERT_TRUE(webview);
  EXPECT_EQ(core().on_certificate_error.size(), 1u);
  // Servers the engine cannot verify. The first navigation finds another
  // certificate at the development origin.
  core().server_certificates = {
      {L"dev.test:5173", other}, {L"dev.test:5174", trusted}, {L"other.test", trusted}};
  settle();
  // The trusted certificate at another port, and at another host.
  core().navigate_from_page(L"https://dev.test:5174/");
  settle();
  core().navigate_from_page(L"https://other.test/");
  settle();
  EXPECT_EQ(core().certificate_error_pages,
            (std::vector<std::wstring>{L"https://dev.test:5173/", L"https://dev.test:5174/",
                                       L"https://other.test/"}));
  EXPECT_TRUE(events_.documents.empty());
  // Each attempt so far matched in part: right origin with another certificate, then right
  // certificate with another port, then with another host. A check that skipped one of the three
  // would have left an entry here.
  EXPECT_TRUE(core().allowed_certificates.empty());

  // The development server with the trusted certificate: the page loads.
  core().server_certificates[L"dev.test:5173"] = trusted;
  core().navigate_from_page(L"https://dev.test:5173/app");
  settle();
  EXPECT_EQ(events_.documents, (std::vector<std::string>{"https://dev.test:5173/app"}));
  EXPECT_EQ(core().certificate_error_pages.size(), 3u);
  // The engine's record holds the host without its port, so the engine cannot tell 5173 from 5174
  // by it. The port has to be checked in the handler before the certificate is allowed.
  EXPECT_EQ(core().allowed_certificates,
            (std::vector<std::pair<std::wstring, std::wstring>>{{L"dev.test", trusted}}));
}

TEST_F(WebView2Test, WithoutTheDevelopmentCheckCertificateErrorsStayTheEngines) {
  const std::wstring trusted = wide_from_utf8(kDevelopmentPem);
  // The shipped program's host has no check to apply, whatever the options say.
  auto webview = make_webview(development_certificate_options());
  ASSERT_TRUE(webview);
  core().server_certificates = {{L"dev.test:5173", trusted}};
  settle();
  // With no handler the engine shows its own error page, even though the certificate is the very
  // one named in the options.
  EXPECT_TRUE(core().on_certificate_error.empty());
  EXPECT_EQ(core().certificate_error_pages, (std::vector<std::wstring>{L"https://dev.test:5173/"}));
  EXPECT_TRUE(events_.documents.empty());
}

// A message as the drop script posts it, with the files of a drop.
ComPtr<fake::MessageArgs> drag_message(const std::wstring& text,
                                       const std::vector<std::wstring>& files = {}) {
  auto args = fake::make<fake::MessageArgs>();
  args->source = L"https://app.test/";
  args->text = text;
  for (const auto& file : files) args->attach_file(file);
  return args;
}

TEST_F(WebView2Test, FilesDraggedOverThePageBecomeTheWindowsDragEvents) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  // An offset that differs in x and y makes a missing or swapped addition visible. A web view that
  // filled the window would start at 0, 0 and hide it.
  webview->set_bounds(WebViewBounds{{10, 20}, {300, 200}});
  for (const auto& [text, files] : std::vector<std::pair<std::wstring, std::vector<std::wstring>>>{
           {L"quenora:drag enter 5 6", {}},
           {L"quenora:drag over 7 8", {}},
           {L"quenora:drag leave 0 0", {}},
           {L"quenora:drag drop 100 50",
            {L"C:\\Users\\ana\\factura.pdf", L"C:\\datos\\\u00f1and\u00fa.csv"}}}) {
    auto args = drag_message(text, files);
    core().on_message.raise(&core(), args.get());
  }
  ASSERT_EQ(events.drags.size(), 4u);
  using Kind = DragEvent::Kind;
  EXPECT_EQ(events.drags[0].kind, Kind::Enter);
  EXPECT_EQ(events.drags[1].kind, Kind::Over);
  EXPECT_EQ(events.drags[2].kind, Kind::Leave);
  const DragEvent& drop = events.drags[3];
  EXPECT_EQ(drop.kind, Kind::Drop);
  // Client coordinates of the window: the web view's own plus its place.
  EXPECT_EQ(events.drags[1].x, 17);
  EXPECT_EQ(events.drags[1].y, 28);
  EXPECT_EQ(drop.x, 110);
  EXPECT_EQ(drop.y, 70);
  // The literal is split after \xb1 because the next letter, a, is a hex digit and would be read
  // as part of the escape.
  EXPECT_EQ(drop.paths, (std::vector<std::string>{"C:\\Users\\ana\\factura.pdf",
                                                  "C:\\datos\\\xc3\xb1"
                                                  "and\xc3\xba.csv"}));
  EXPECT_TRUE(events_.messages.empty()) << "none of them is a message of the page's channel";
}

TEST_F(WebView2Test, DragMessagesWithoutFilesOrForAWebViewWithoutDropsAreDropped) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  // A drop message with no file attached, and malformed ones.
  for (const wchar_t* text : {L"quenora:drag drop 1 2", L"quenora:drag fly 1 2",
                              L"quenora:drag over 1", L"quenora:drag over 1 2 3"}) {
    auto args = drag_message(text);
    core().on_message.raise(&core(), args.get());
  }
  EXPECT_TRUE(events.drags.empty());

  WebViewOptions off = main_options();
  off.drag_drop = false;
  auto other = make_webview(off);
  ASSERT_TRUE(other);
  // A view without drops still gets a script, in its other form, as the last one registered.
  EXPECT_EQ(core(1).scripts.back().text, wide_from_utf8(drop_script(false)));
  auto drop = drag_message(L"quenora:drag drop 1 2", {L"C:\\a.txt"});
  // The message is well formed and has a file, so only the option can be the reason it is dropped.
  // It must not fall through to the page's message channel either, which the last check covers.
  core(1).on_message.raise(&core(1), drop.get());
  EXPECT_TRUE(events.drags.empty());
  EXPECT_TRUE(events_.messages.empty());
}

}  // namespace
}  // namespace quenora::host::win32::testing
