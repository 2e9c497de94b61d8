// The Windows web view against fake WebView2 objects: what it asks of the
// environment, the controller and the core web view while it is made, and
// how it carries requests, messages and events between them and the shell.
#include <atomic>
#include <thread>

#include "host/platform/win32/win32_webview.hpp"
#include "support/utf16.hpp"
#include "win32/webview2_fakes.hpp"
#include "win32/win32_test_support.hpp"

namespace quenora::host::win32::testing {
namespace {

using namespace webview2;

struct RecordingWebViewEvents : WebViewEvents {
  struct SchemeCall {
    std::string scheme;
    HttpRequest request;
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
  bool navigation_starting(const std::string& url) override {
    navigations.push_back(url);
    return url != refuse;
  }
  void document_started(const std::string& url) override { documents.push_back(url); }
  void process_failed(const std::string& reason) override { failures.push_back(reason); }
  void closed_by_script() override { ++script_closes; }
  void fullscreen_element_changed(bool value) override { fullscreen.push_back(value); }
};

constexpr wchar_t kMessageShim[] =
    L"Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage: s => "
    L"window.chrome.webview.postMessage(s) }) });";

class WebView2Test : public Win32HostTest {
 protected:
  void SetUp() override {
    Win32HostTest::SetUp();
    auto owned = std::make_unique<fake::Source>(
        [this](std::function<void()> job) { host.post(std::move(job)); });
    source = owned.get();
    host.webview2().set_source(std::move(owned));
    WindowOptions options;
    options.title = "web view";
    window = make_window(options);
    ASSERT_TRUE(window);
    callbacks_before = live_callbacks().load();
  }

  static WebViewOptions main_options() {
    WebViewOptions options;
    options.label = "main";
    options.url = "https://app.test/";
    options.init_scripts = {"first()", "second()"};
    options.custom_schemes = {"ipc", "kavra"};
    return options;
  }

  std::unique_ptr<Win32WebView> make_webview(const WebViewOptions& options = main_options()) {
    auto made = window->create_webview(options, events_);
    if (!made) {
      ADD_FAILURE() << made.error();
      return nullptr;
    }
    return std::unique_ptr<Win32WebView>(static_cast<Win32WebView*>(made->release()));
  }

  fake::Environment& environment(std::size_t i = 0) { return *source->environments.at(i).get(); }
  fake::Controller& controller(std::size_t i = 0, std::size_t env = 0) {
    return *environment(env).controllers.at(i).get();
  }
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
    EXPECT_TRUE(to.on_request);
    if (to.on_request) to.on_request->Invoke(&to, args.get());
    return args;
  }

  bool pump_until(const std::function<bool()>& done) { return host.pump_until(done, 10000); }
  // Runs every job posted so far (the queue keeps its order).
  void drain() {
    bool ran = false;
    host.post([&] { ran = true; });
    EXPECT_TRUE(pump_until([&] { return ran; }));
  }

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
  EXPECT_EQ(style & (WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE),
            WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE);
  RECT client{};
  GetClientRect(window->hwnd(), &client);
  EXPECT_EQ(controller().bounds.right, client.right);
  EXPECT_EQ(controller().bounds.bottom, client.bottom);
  EXPECT_TRUE(controller().visible);
  EXPECT_EQ(controller().focus_moves, 1);
  EXPECT_FALSE(controller().background) << "WebView2's own background unless one is asked for";

  // Settings.
  const std::map<std::string, BOOL> expected = {
      {"status_bar", FALSE},       {"scripts", TRUE},       {"zoom_control", FALSE},
      {"dev_tools", FALSE},        {"context_menus", TRUE}, {"accelerator_keys", TRUE},
      {"general_autofill", TRUE},  {"pinch_zoom", FALSE},   {"swipe_navigation", FALSE},
      {"non_client_regions", TRUE}};
  EXPECT_EQ(core().settings->values, expected);
  EXPECT_FALSE(core().settings->user_agent);

  // Request filters for both schemes, every source; the message shim, then
  // the page scripts in order; one navigation, to the page, after all that.
  const std::vector<std::pair<std::wstring, std::uint32_t>> filters = {
      {L"http://ipc.*", 0xFFFFFFFFu}, {L"http://kavra.*", 0xFFFFFFFFu}};
  EXPECT_EQ(core().filters, filters);
  const std::vector<std::wstring> scripts = {kMessageShim, L"first()", L"second()"};
  EXPECT_EQ(core().scripts, scripts);
  EXPECT_EQ(core().navigations, std::vector<std::wstring>{L"https://app.test/"});
  EXPECT_TRUE(events_.navigations.empty()) << "no event of the web view during creation";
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
  EXPECT_EQ(core().settings->values.at("scripts"), FALSE);
  EXPECT_EQ(core().settings->values.at("zoom_control"), TRUE);
  EXPECT_EQ(core().settings->values.at("pinch_zoom"), TRUE);
  EXPECT_EQ(core().settings->values.at("general_autofill"), FALSE);
  EXPECT_EQ(core().settings->user_agent, std::optional<std::wstring>(L"Quenora Test"));
  EXPECT_EQ(core().filters.at(0).first, L"https://ipc.*");
}

TEST_F(WebView2Test, AnOlderRuntimeGetsTheFallbacks) {
  source->old_runtime = true;
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  EXPECT_TRUE(environment().controller_options.empty()) << "made without controller options";
  ASSERT_EQ(environment().controllers.size(), 1u);
  // Filters without source kinds, for documents' requests.
  const std::vector<std::pair<std::wstring, std::uint32_t>> filters = {{L"http://ipc.*", 0},
                                                                       {L"http://kavra.*", 0}};
  EXPECT_EQ(core().filters, filters);
  webview->clear_browsing_data();  // no profile to clear: nothing happens
  EXPECT_EQ(core().profile->cleared, 0);
  EXPECT_EQ(core().navigations.size(), 1u);
}

TEST_F(WebView2Test, WebViewsOfOneContextShareTheirEnvironment) {
  auto first = make_webview();
  auto second = make_webview();
  ASSERT_TRUE(first && second);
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
    HRESULT fake::Source::*field;
    HRESULT value;
    const char* error;
  };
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
    DialogWatcher dialog(window->hwnd());  // the failure is shown to the user
    auto made = window->create_webview(main_options(), events_);
    EXPECT_TRUE(dialog.finish());
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(), c.error);
  }
  EXPECT_TRUE(IsWindow(window->hwnd()));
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
  ASSERT_NE(call.request.headers.find("quenora-invoke-key"), nullptr);
  EXPECT_EQ(*call.request.headers.find("quenora-invoke-key"), "k\xc3\xa9y");
  ASSERT_EQ(args->deferrals.size(), 1u);
  EXPECT_EQ(args->deferrals[0]->completed, 0) << "the answer is still to come";
  EXPECT_EQ(webview->pending_requests(), 1u);

  // Answered from a worker, twice: only the first answer counts.
  HttpResponse response;
  response.status = 200;
  response.headers.add("Content-Type", "application/json");
  response.headers.add("Access-Control-Allow-Origin", "https://app.test");
  response.headers.add("X-Injected", "a\r\nSet-Cookie: b=c");
  response.body = R"("1.0.0")";
  HttpResponder respond = call.respond;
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
}

TEST_F(WebView2Test, RequestsOutsideTheSchemesAreLeftAlone) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  for (const wchar_t* uri :
       {L"https://app.test/api", L"http://kavraxlocalhost/", L"http://other.localhost/"}) {
    SCOPED_TRACE(utf8_from_wide(uri));
    auto args = request(core(), uri);
    EXPECT_TRUE(args->deferrals.empty());
    EXPECT_TRUE(args->responses.empty());
  }
  EXPECT_TRUE(events_.requests.empty());
  auto app = request(core(), L"http://kavra.localhost/index.html?x#y");
  ASSERT_EQ(events_.requests.size(), 1u);
  EXPECT_EQ(events_.requests[0].scheme, "kavra");
  EXPECT_EQ(events_.requests[0].request.url, "kavra://localhost/index.html?x#y");
}

TEST_F(WebView2Test, AnOversizedBodyIsRefusedWithoutReadingIt) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  auto args = fake::make<fake::RequestArgs>();
  args->request->uri = L"http://ipc.localhost/plugin%3Aimage%7Cnew";
  auto* stream = new fake::SizedStream(kMaxRequestBody + 1);
  args->request->content = ComPtr<IStream>::adopt(stream);
  core().on_request->Invoke(&core(), args.get());

  EXPECT_TRUE(events_.requests.empty());
  EXPECT_TRUE(args->deferrals.empty()) << "answered at once";
  ASSERT_NE(args->response(), nullptr);
  EXPECT_EQ(args->response()->status, 413);
  EXPECT_EQ(args->response()->body, kBodyTooLargeText);
  EXPECT_EQ(stream->bytes_read, 0u);
}

TEST_F(WebView2Test, MessagesFromThePageCarryTheirDocumentUrl) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  auto text = fake::make<fake::MessageArgs>();
  text->source = L"https://app.test/orders?id=1";
  text->text = L"{\"cmd\":\"x\",\"s\":\"\u00f1\"}";
  core().on_message->Invoke(&core(), text.get());
  auto empty = fake::make<fake::MessageArgs>();
  empty->source = L"https://app.test/";
  empty->text = L"";
  core().on_message->Invoke(&core(), empty.get());
  auto other = fake::make<fake::MessageArgs>();
  other->source = L"https://app.test/";  // posted an object, not a string
  core().on_message->Invoke(&core(), other.get());

  ASSERT_EQ(events_.messages.size(), 2u);
  EXPECT_EQ(events_.messages[0].first, "https://app.test/orders?id=1");
  EXPECT_EQ(events_.messages[0].second, "{\"cmd\":\"x\",\"s\":\"\xc3\xb1\"}");
  EXPECT_EQ(events_.messages[1].second, "");
}

TEST_F(WebView2Test, NavigationsAskTheShellAndNewDocumentsAreReported) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  events_.refuse = "https://refused.test/";
  auto allowed = fake::make<fake::NavigationArgs>();
  allowed->uri = L"https://other.test/page";
  core().on_navigation->Invoke(&core(), allowed.get());
  auto refused = fake::make<fake::NavigationArgs>();
  refused->uri = L"https://refused.test/";
  core().on_navigation->Invoke(&core(), refused.get());
  EXPECT_FALSE(allowed->cancelled);
  EXPECT_TRUE(refused->cancelled);
  EXPECT_EQ(events_.navigations,
            (std::vector<std::string>{"https://other.test/page", "https://refused.test/"}));

  core().source = L"https://other.test/page";
  core().on_content->Invoke(&core(), nullptr);
  EXPECT_EQ(events_.documents, std::vector<std::string>{"https://other.test/page"});
}

TEST_F(WebView2Test, NewWindowRequestsOpenNothing) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  auto args = fake::make<fake::NewWindowArgs>();
  core().on_new_window->Invoke(&core(), args.get());
  EXPECT_TRUE(args->handled);
}

TEST_F(WebView2Test, WindowCloseFromScriptRemovesOnlyTheWebView) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  HWND child = webview->host_window();
  // The handler is the runtime's only hold on it, and closing lets go of it.
  core().on_close->Invoke(&core(), nullptr);
  EXPECT_FALSE(core().on_close);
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
  core().on_fullscreen->Invoke(&core(), nullptr);
  core().fullscreen = FALSE;
  core().on_fullscreen->Invoke(&core(), nullptr);
  EXPECT_EQ(events_.fullscreen, (std::vector<bool>{true, false}));
}

TEST_F(WebView2Test, ALostPageIsReportedAndReloaded) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  for (auto kind : {COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED,
                    COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE,
                    COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED}) {
    auto args = fake::make<fake::FailureArgs>(kind);
    core().on_failure->Invoke(&core(), args.get());
  }
  EXPECT_TRUE(events_.failures.empty()) << "the page itself is still there";

  auto args = fake::make<fake::FailureArgs>(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
  core().on_failure->Invoke(&core(), args.get());
  ASSERT_EQ(events_.failures.size(), 1u);
  EXPECT_EQ(events_.failures[0], "the page's render process exited");
  webview->reload();  // what the shell answers
  EXPECT_EQ(core().reloads, 1);
  EXPECT_EQ(source->created.size(), 1u);
}

TEST_F(WebView2Test, ALostBrowserIsMadeAgainOnReload) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  core().source = L"https://app.test/orders";
  core().on_content->Invoke(&core(), nullptr);

  auto args =
      fake::make<fake::FailureArgs>(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
  core().on_failure->Invoke(&core(), args.get());
  ASSERT_EQ(events_.failures, std::vector<std::string>{"the browser process exited"});
  webview->reload();
  EXPECT_EQ(controller().closed, 1);
  ASSERT_TRUE(pump_until([&] {
    return source->environments.size() == 2 && !environment(1).controllers.empty() &&
           !core(0, 1).navigations.empty();
  }));
  // A new environment, controller and core, set up as before, at the page
  // the user was on.
  EXPECT_EQ(core(0, 1).navigations, std::vector<std::wstring>{L"https://app.test/orders"});
  EXPECT_EQ(core(0, 1).scripts.size(), 3u);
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

TEST_F(WebView2Test, ClosingLetsGoOfHandlersAndEndsWaitingRequests) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  auto args = request(core(), L"http://ipc.localhost/plugin%3Aapp%7Cname");
  ASSERT_EQ(events_.requests.size(), 1u);
  HttpResponder late = events_.requests[0].respond;
  EXPECT_GT(live_callbacks().load(), callbacks_before);

  HWND child = webview->host_window();
  webview.reset();
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(controller().closed, 1);
  ASSERT_EQ(args->deferrals.size(), 1u);
  EXPECT_EQ(args->deferrals[0]->completed, 1) << "WebView2 is not left waiting";
  EXPECT_TRUE(args->responses.empty());

  // An answer that comes after the web view is gone goes nowhere.
  std::thread worker([late] { late(HttpResponse{}); });
  worker.join();
  drain();
  EXPECT_EQ(args->deferrals[0]->completed, 1);
  EXPECT_TRUE(args->responses.empty());
  events_.requests.clear();
  EXPECT_EQ(live_callbacks().load(), callbacks_before);
}

TEST_F(WebView2Test, WebViewCommandsReachTheController) {
  auto webview = make_webview();
  ASSERT_TRUE(webview);
  webview->evaluate_script("window.__KAVRA__ = 1");
  webview->run_editing_command(EditingCommand::SelectAll);
  EXPECT_EQ(core().executed, (std::vector<std::wstring>{L"window.__KAVRA__ = 1",
                                                        L"document.execCommand('selectAll')"}));
  webview->navigate("https://app.test/next");
  EXPECT_EQ(core().navigations.back(), L"https://app.test/next");
  webview->reload();
  EXPECT_EQ(core().reloads, 1);
  webview->set_zoom(1.5);
  EXPECT_EQ(controller().zoom, 1.5);
  webview->focus();
  EXPECT_EQ(controller().focus_moves, 2);
  webview->clear_browsing_data();
  EXPECT_EQ(core().profile->cleared, 1);

  struct Colour {
    std::optional<std::uint32_t> rgba;
    BYTE a, r, g, b;
  };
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
  EXPECT_EQ(controller().bounds.right, 300);
  EXPECT_EQ(controller().bounds.bottom, 200);
  window->set_inner_size(PhysicalSize{700, 500});
  pump_until([&] { return window->inner_size().width == 700; });
  EXPECT_EQ(webview->bounds(), (WebViewBounds{{10, 20}, {300, 200}})) << "bounds of its own stay";

  webview->set_auto_resize(true);
  EXPECT_EQ(webview->bounds(), (WebViewBounds{{0, 0}, {700, 500}}));
  const int notes = controller().position_notes;
  window->set_outer_position(PhysicalPosition{50, 60});
  EXPECT_GT(controller().position_notes, notes);
}

}  // namespace
}  // namespace quenora::host::win32::testing
