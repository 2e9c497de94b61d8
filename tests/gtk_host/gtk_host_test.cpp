// The GTK host end to end: real windows and WebKit pages under an X server.
// The core library's source list reaches into this folder; there, without the
// GTK headers, this file compiles to nothing.

#include "platform/gtk/gtk_host.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/gtk/gtk_menu.hpp"
#include "platform/gtk/gtk_webview.hpp"
#include "shell/window_config.hpp"
#include "shell/window_options.hpp"
#include "x11_properties.hpp"

namespace quenora::host::gtk {
namespace {

// The lambda runs on the first call only, so the tests of one process share a single host and the
// GTK state behind it, including the list of top-level windows. A null result is kept as well:
// SetUp would then fail in each later test too. The name array is static and writable because argv
// holds plain char pointers, while argv itself lives only for the length of the call.
Host* shared_host() {
  static std::unique_ptr<Host> host = [] {
    static char name[] = "quenora_gtk_tests";
    char* argv[] = {name, nullptr};
    return make_gtk_host(1, argv, RgbaImage{});
  }();
  return host.get();
}

// GoogleTest builds a fresh fixture for each test, so timed_out_ starts false every time while
// host_ points at the one host that outlives them all. A fatal failure or a skip in SetUp keeps
// the test body from running, so a body can use host_ without checking it for null.
class GtkHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) {
      // Where a display is always provided (the test command), its absence
      // is a failure rather than a skip.
      if (std::getenv("QUENORA_REQUIRE_DISPLAY"))
        FAIL() << "QUENORA_REQUIRE_DISPLAY is set but DISPLAY is not";
      GTEST_SKIP() << "needs an X server (DISPLAY)";
    }
    host_ = shared_host();
    ASSERT_NE(host_, nullptr);
  }
  // Runs the loop with `start` as its first job, for at most `limit`.
  // The limit only ends a run that hangs. It allows for a web process that
  // starts cold on a loaded machine (font and shader caches built first).
  int run(std::function<void()> start, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    // The limit is a GLib timeout on the same loop as the test's work: the default of 60 seconds
    // becomes 60000 ms. When it fires it ends the loop with 99, which no step or message callback
    // here uses, so a code of 0 means that the test reached its own end.
    guint timer = g_timeout_add(
        static_cast<guint>(limit.count()),
        [](gpointer self) -> gboolean {
          static_cast<GtkHostTest*>(self)->timed_out_ = true;
          static_cast<GtkHostTest*>(self)->host_->exit(99);
          return G_SOURCE_REMOVE;
        },
        this);
    // An ASSERT inside `start` returns from that lambda only and leaves the loop running. A failed
    // create_window or create_webview therefore shows up twice: at once as its own failure, and
    // after the limit as code 99.
    int code = host_->run(std::move(start));
    // A timer that fired has already removed itself by returning G_SOURCE_REMOVE, and GLib
    // complains when asked to remove a source id that is gone. In a normal run it has to be
    // removed, because it holds a pointer to this fixture, which dies with the test.
    if (!timed_out_) g_source_remove(timer);
    return code;
  }
  Host* host_ = nullptr;
  bool timed_out_ = false;
};

// Tests declare the log before the window it listens to, so that locals, destroyed in reverse
// order, end the window first and its last events still find the log. Only close requests and
// destruction go into `events`; sizes are kept apart, so an exact comparison of `events` is not
// upset by resizes.
struct WindowLog : WindowEvents {
  std::function<void()> on_close;
  std::vector<std::string> events;
  // Empty until the first resize event. It lets a test tell the size the host announced from the
  // size the window answers when asked.
  std::optional<PhysicalSize> last_size;
  void resized(PhysicalSize s) override { last_size = s; }
  void moved(PhysicalPosition) override {}
  void focus_changed(bool) override {}
  void close_requested() override {
    events.push_back("close_requested");
    if (on_close) on_close();
  }
  void destroyed() override { events.push_back("destroyed"); }
  void scale_changed(double, PhysicalSize) override {}
  void theme_changed(Theme) override {}
  void file_drag(const DragEvent&) override {}
};

// A page world served from the custom schemes: "kavra" serves the pages,
// "ipc" answers requests, "other" serves a page of another origin.
struct PageLog : WebViewEvents {
  std::map<std::string, std::string> pages;  // URL -> HTML
  // Called after the message was added to `messages`, so a callback that ends the loop leaves a
  // complete list behind for the checks.
  std::function<void(const std::string& url, const std::string& text)> on_message;
  std::function<void(HttpRequest&, HttpResponder&)> on_ipc;
  std::function<bool(const std::string&)> allow = [](const std::string&) { return true; };
  std::vector<std::pair<std::string, std::string>> messages;
  std::vector<std::string> navigations;
  std::vector<std::string> documents;
  std::vector<std::string> requests;
  std::vector<std::string> process_failures;
  int script_closes = 0;

  void message_posted(std::string url, std::string text) override {
    messages.emplace_back(url, text);
    if (on_message) on_message(url, text);
  }
  // The request is logged before anything is decided, so unknown and unanswered ones are in
  // `requests` too. With on_ipc set, an "ipc" request is handed over whole: the callback may copy
  // the responder to answer later, or return without using it, and no page is looked up.
  void scheme_request(std::string scheme, HttpRequest request, HttpResponder respond) override {
    requests.push_back(scheme + " " + request.url);
    if (scheme == "ipc" && on_ipc) return on_ipc(request, respond);
    HttpResponse response;
    auto page = pages.find(request.url);
    response.status = page == pages.end() ? 404 : 200;
    response.headers.add("Content-Type", "text/html");
    response.body = page == pages.end() ? "missing" : page->second;
    respond(std::move(response));
  }
  // The address is recorded before `allow` is asked, so `navigations` holds refused addresses as
  // well as allowed ones. Tests use that to wait for a refusal, which otherwise leaves no trace in
  // the lists.
  bool navigation_starting(const std::string& url) override {
    navigations.push_back(url);
    return allow(url);
  }
  void closed_by_script() override { ++script_closes; }
  void fullscreen_element_changed(bool) override {}
  void document_started(const std::string& url) override { documents.push_back(url); }
  void process_failed(const std::string& reason) override { process_failures.push_back(reason); }
  // What the page world saw, for a failure's message.
  std::string report() const {
    // Entries are grouped by kind. Within a kind they stand in order of arrival, but the text does
    // not show how, say, a request and a message followed each other.
    std::string out;
    for (const auto& url : navigations) out += "navigation " + url + "\n";
    for (const auto& url : documents) out += "document " + url + "\n";
    for (const auto& r : requests) out += "request " + r + "\n";
    for (const auto& [url, text] : messages) out += "message " + url + " -> " + text + "\n";
    for (const auto& reason : process_failures) out += "web process failed: " + reason + "\n";
    return out;
  }
};

// The channel is looked up when postMessage is called, not when this script runs. Defined without
// `writable` or `configurable`, `window.ipc` can be neither replaced nor redefined by the page.
const char* kShim =
    "Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage: s => "
    "window.chrome.webview.postMessage(s) }) });";

WebViewOptions spec_for(const shell::WindowConfig& record, std::string url,
                        std::vector<std::string> extra_scripts = {}) {
  WebViewOptions spec = webview_options(record);
  spec.url = std::move(url);
  // Replaces whatever scripts the options held, with the shim first, so a test's extra scripts run
  // in a document that already has `window.ipc`. They are appended in the order given, which the
  // message channel test checks.
  spec.init_scripts = {kShim};
  for (auto& s : extra_scripts) spec.init_scripts.push_back(std::move(s));
  spec.custom_schemes = {"ipc", "kavra", "other"};
  spec.application_identifier = "quenora.gtk-host-test";
  return spec;
}

// Steps run one after the other on the loop: each step's action once, then
// its condition polled until it holds; the loop ends after the last one.
struct Steps {
  // `action` runs exactly once, `done` as often as it takes, so `done` has to bear repeating. Both
  // usually capture the test's locals by reference, which must therefore live until the loop has
  // ended.
  struct Step {
    std::string name;
    std::function<void()> action;
    std::function<bool()> done;
  };
  std::vector<Step> steps;
  std::size_t current = 0;
  bool acted = false;
  Host* host = nullptr;

  void add(std::string name, std::function<void()> action, std::function<bool()> done) {
    steps.push_back({std::move(name), std::move(action), std::move(done)});
  }
  void start(Host* h) {
    host = h;
    // The timer keeps a plain pointer to this object, so it must stay where it is while the loop
    // runs. Polling every 20 ms from the loop, rather than waiting in place, lets GTK and WebKit
    // deliver the events the conditions look for.
    g_timeout_add(
        20,
        [](gpointer data) -> gboolean {
          auto* self = static_cast<Steps*>(data);
          // Steps whose condition already holds pass in the same tick, without returning to the
          // loop in between. A condition is also tested right after its action, so it must not be
          // one that older state already meets. `step` refers into the vector, hence an action
          // must not call add(), which could move the elements.
          while (self->current < self->steps.size()) {
            auto& step = self->steps[self->current];
            if (!self->acted) {
              step.action();
              self->acted = true;
            }
            // `acted` stays true here, so the next tick polls the same step again without
            // repeating its action.
            if (!step.done()) return G_SOURCE_CONTINUE;
            ++self->current;
            self->acted = false;
          }
          // Reached after the last step, and on the first tick if no steps were added. The 0 is
          // what the tests compare run()'s result with.
          self->host->exit(0);
          return G_SOURCE_REMOVE;
        },
        this);
  }
  // Meant for the failure message after a timeout: `current` still points at the step whose
  // condition never held.
  std::string where() const {
    return current < steps.size() ? "stuck at: " + steps[current].name : "all done";
  }
};

// The page posts its own report first. The frame then tries both ways to the channel and sends its
// findings to the parent with the standard window messaging, which works across origins. The
// parent relays them with the prefix "child ", and that message ends the run.
TEST_F(GtkHostTest, OnlyTheTopLevelDocumentReachesTheMessageChannel) {
  shell::WindowConfig record = shell::main_window_config();
  WindowLog window_log;
  PageLog page;
  // The page also tries to pass for another origin: what its own scripts
  // make `document.URL` answer is not the address its messages carry.
  page.pages["kavra://localhost/index.html"] = R"(<!doctype html><script>
    Object.defineProperty(Document.prototype, 'URL', {get: () => 'https://spoofed.example/'});
    Object.defineProperty(document, 'URL', {get: () => 'https://spoofed.example/'});
    window.ipc.postMessage(JSON.stringify({order: window.__order.join(','),
                                           firstSawChannel: window.__firstSawChannel}));
    window.addEventListener('message', e => window.ipc.postMessage('child ' + JSON.stringify(e.data)));
  </script><iframe src="http://other.localhost/child.html"></iframe>)";
  // Each attempt is caught on its own, so one exception does not hide the other result. Without
  // `window.ipc` or without `window.chrome` the first call throws a TypeError; reaching into a
  // parent of another origin throws a SecurityError. A channel that did work would leave 'sent' in
  // the report and an extra entry in `messages`.
  page.pages["other://localhost/child.html"] = R"(<!doctype html><script>
    const r = {chrome: typeof window.chrome};
    try { window.ipc.postMessage('from child'); r.ipc = 'sent'; } catch (e) { r.ipc = e.name; }
    try { parent.chrome.webview.postMessage('from child via parent'); r.parent = 'sent'; }
    catch (e) { r.parent = e.name; }
    parent.postMessage(r, '*');
  </script>)";
  std::unique_ptr<NativeWindow> window;
  std::unique_ptr<NativeWebView> view;
  // rfind with position 0 can only match at the start, so this is a prefix test. The page's own
  // report arrives without the prefix and must not end the run, or the frame's answer would be
  // missed.
  page.on_message = [&](const std::string&, const std::string& text) {
    if (text.rfind("child ", 0) == 0) host_->exit(0);
  };
  int code = run([&] {
    auto made = host_->create_window(window_options(record, std::nullopt), window_log);
    ASSERT_TRUE(made);
    window = std::move(*made);
    // The first script proves that the channel exists before any page script has run. The second
    // depends on the first: in the wrong order `window.__order` would be undefined and the push
    // would throw, so the report could not read "first,second".
    auto spec = spec_for(record, "http://kavra.localhost/index.html",
                         {"window.__firstSawChannel = typeof window.chrome.webview.postMessage;"
                          "window.__order = ['first'];",
                          "window.__order.push('second');"});
    auto v = window->create_webview(spec, page);
    ASSERT_TRUE(v) << v.error();
    view = std::move(*v);
  });
  ASSERT_EQ(code, 0) << "timed out\n" << page.report();
  // The page loads once, at the scheme's own URL. Every message comes from
  // it, with its address: the page's own report, then the child's answer
  // relayed by the page. Nothing the frame tried reached the shell.
  const std::string url = "kavra://localhost/index.html";
  const std::string main_report = R"({"order":"first,second","firstSawChannel":"function"})";
  const std::string child_report =
      R"(child {"chrome":"undefined","ipc":"TypeError","parent":"SecurityError"})";
  // Documents and message senders carry the scheme's own form of the address, while the navigation
  // list further down holds the http form the view was given. The two must not be swapped in these
  // checks.
  EXPECT_EQ(page.documents, std::vector<std::string>{url}) << page.report();
  EXPECT_EQ(page.messages, (std::vector<std::pair<std::string, std::string>>{{url, main_report},
                                                                             {url, child_report}}))
      << page.report();
  // Only the top-level load asked the shell (once, for the address the page
  // was given); the frame's load did not.
  EXPECT_EQ(page.navigations, std::vector<std::string>{"http://kavra.localhost/index.html"});
}

// Three web views are made in one window: one without any profile name, which must be refused, one
// with only a data folder, and one with only an identifier. All of it happens in the first job, so
// the loop ends without waiting for a page to load.
TEST_F(GtkHostTest, TheApplicationProfileIsTheFolderTheWebViewsIdentifierNames) {
  shell::WindowConfig record = shell::main_window_config();
  WindowLog window_log;
  PageLog page;
  // The process id keeps runs that share a user data folder from finding each other's profile,
  // which would make the folder check pass without this run having made anything.
  const std::string identifier = "quenora.profile-test-" + std::to_string(::getpid());
  const std::string folder = std::string(g_get_user_data_dir()) + "/" + identifier;
  std::unique_ptr<NativeWindow> window;
  std::unique_ptr<NativeWebView> named;
  std::unique_ptr<NativeWebView> own_folder;
  std::optional<std::string> unnamed_error;
  bool folder_made = false;
  int code = run([&] {
    auto made = host_->create_window(window_options(record, std::nullopt), window_log);
    ASSERT_TRUE(made);
    window = std::move(*made);
    // No identifier: no profile to fall back on.
    auto unnamed = spec_for(record, "about:blank");
    unnamed.application_identifier.clear();
    auto refused = window->create_webview(unnamed, page);
    // Kept as an optional so that a view made against expectation, which leaves it empty, can be
    // told from a refusal with the wrong text.
    if (!refused) unnamed_error = refused.error();
    // A record with a data folder of its own needs none.
    auto own = unnamed;
    own.data_directory = identifier + "-own";
    auto with_own = window->create_webview(own, page);
    ASSERT_TRUE(with_own) << with_own.error();
    own_folder = std::move(*with_own);
    auto spec = spec_for(record, "about:blank");
    spec.application_identifier = identifier;
    auto v = window->create_webview(spec, page);
    ASSERT_TRUE(v) << v.error();
    named = std::move(*v);
    // Looked at right after create_webview returned: the folder has to exist by then, not only
    // once a page has loaded.
    folder_made = g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR);
    host_->exit(0);
  });
  ASSERT_EQ(code, 0);
  EXPECT_TRUE(folder_made) << folder;
  ASSERT_TRUE(unnamed_error.has_value()) << "a web view without an identifier got a profile";
  EXPECT_EQ(*unnamed_error, "no application identifier names the profile");
  // The web views go first, then their window, and the folders only after both, so that no view of
  // this test still uses a profile while it is deleted.
  named.reset();
  own_folder.reset();
  window.reset();
  std::filesystem::remove_all(folder);
  std::filesystem::remove_all(folder + "-own");
}

// Covers both ends of a request: what the shell receives (`seen`) and what the page reads back.
// The page posts a single message once both fetches have ended, and that message stops the loop.
TEST_F(GtkHostTest, SchemeRequestsCarryTheRequestAndAnswersReachThePage) {
  shell::WindowConfig record = shell::main_window_config();
  WindowLog window_log;
  PageLog page;
  page.pages["kavra://localhost/index.html"] = R"(<!doctype html><script>
    async function go() {
      const r = await fetch('http://ipc.localhost/plugin%3Aapp%7Cversion?q=1', {method: 'POST',
          body: 'caf\u00e9', headers: {'Content-Type': 'application/json', 'Kavra-Callback': '7'}});
      const out = {status: r.status, type: r.headers.get('Content-Type'),
                   custom: r.headers.get('Kavra-Response'), body: await r.text()};
      // A request the shell never answers must end, not hang (a hang ends
      // the run at its limit).
      out.dropped = await fetch('http://ipc.localhost/dropped', {method: 'POST'})
          .then(() => 'answered', () => 'failed');
      window.ipc.postMessage(JSON.stringify(out));
    }
    go();
  </script>)";
  std::optional<HttpRequest> seen;
  page.on_ipc = [&](HttpRequest& request, HttpResponder& respond) {
    // The shell drops the responder: the request ends with a network error.
    if (request.url == "ipc://localhost/dropped") return;
    // The request is copied because it is checked after the loop has ended. The dropped request
    // returned before this line, so it cannot overwrite the one being examined.
    seen = request;
    // The responder is copied into the thread, so the answer comes after this callback has
    // returned and from a thread other than the loop's. Nothing joins the thread; the page's
    // message, which ends the run, is posted only after its answer has been read.
    std::thread([respond] {
      HttpResponse response;
      response.status = 201;
      response.headers.add("Content-Type", "application/json");
      response.headers.add("Kavra-Response", "ok");
      response.headers.add("Access-Control-Allow-Origin", "kavra://localhost");
      response.headers.add("Access-Control-Expose-Headers", "Kavra-Response");
      response.body = "\"1.0.0\"";
      respond(std::move(response));
    }).detach();
  };
  page.on_message = [&](const std::string&, const std::string&) { host_->exit(0); };
  std::unique_ptr<NativeWindow> window;
  std::unique_ptr<NativeWebView> view;
  int code = run([&] {
    window = std::move(*host_->create_window(window_options(record, std::nullopt), window_log));
    view = std::move(
        *window->create_webview(spec_for(record, "http://kavra.localhost/index.html"), page));
  });
  ASSERT_EQ(code, 0) << "timed out";
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->method, "POST");
  EXPECT_EQ(seen->url, "ipc://localhost/plugin%3Aapp%7Cversion?q=1");
  EXPECT_EQ(seen->body, "caf\xc3\xa9");
  ASSERT_NE(seen->headers.find("Kavra-Callback"), nullptr);
  EXPECT_EQ(*seen->headers.find("Kavra-Callback"), "7");
  ASSERT_NE(seen->headers.find("Origin"), nullptr);
  EXPECT_EQ(*seen->headers.find("Origin"), "kavra://localhost");
  ASSERT_EQ(page.messages.size(), 1u);
  // JSON.stringify writes properties in the order they were added, so "dropped", set last, comes
  // last. The body is itself a JSON text with quotes, which is why they show up escaped.
  EXPECT_EQ(page.messages[0].second,
            R"({"status":201,"type":"application/json","custom":"ok","body":"\"1.0.0\"",)"
            R"("dropped":"failed"})");
}

// The page's first message reports what window.open gave and sets off the refused navigation. Only
// when the shell has been asked about that does a step run a script, which reports the document's
// path and closes the page.
TEST_F(GtkHostTest, ScriptsCannotOpenWindowsCloseTheWindowOrPassARefusedNavigation) {
  shell::WindowConfig record = shell::main_window_config();
  WindowLog window_log;
  PageLog page;
  page.pages["kavra://localhost/index.html"] = R"(<!doctype html><script>
    const w = window.open('http://kavra.localhost/index.html?popup');
    window.ipc.postMessage('open gave ' + w);
  </script>)";
  bool refused = false;
  page.allow = [&](const std::string& url) {
    const bool allowed = url.find("refused") == std::string::npos;
    if (!allowed) refused = true;
    return allowed;
  };
  std::unique_ptr<NativeWindow> window;
  std::unique_ptr<NativeWebView> view;
  int step = 0;
  // Only the first message starts the navigation. The later "still" message also comes through
  // here and must not start another.
  page.on_message = [&](const std::string&, const std::string&) {
    if (step++ == 0)
      static_cast<GtkNativeWebView&>(*view).navigate("http://kavra.localhost/refused.html");
  };
  // Once the shell has refused the navigation, the document it asked about
  // is still the one that runs scripts; then the page closes itself.
  Steps steps;
  // The action is empty because the message callback above starts the navigation; the step only
  // waits for `allow` to see it.
  steps.add(
      "navigation refused", [] {}, [&] { return refused; });
  steps.add(
      "page closed by its script",
      [&] {
        // The path in the message tells which document ran the script: "/index.html" means that
        // the refused page did not take its place. The condition wants both the message and the
        // close, and so does not depend on which of them is reported first.
        view->evaluate_script(
            "window.ipc.postMessage('still ' + location.pathname); window.close()");
      },
      [&] { return page.script_closes == 1 && page.messages.size() >= 2; });
  int toplevels_after = 0;
  int code = run([&] {
    window = std::move(*host_->create_window(window_options(record, std::nullopt), window_log));
    view = std::move(
        *window->create_webview(spec_for(record, "http://kavra.localhost/index.html"), page));
    steps.start(host_);
  });
  // The list covers the whole process, not just this test, so the count of 1 also relies on no
  // other window being visible. g_list_free frees the list and leaves the widgets alone.
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l; l = l->next) {
    if (gtk_widget_get_visible(GTK_WIDGET(l->data))) ++toplevels_after;
  }
  g_list_free(toplevels);
  ASSERT_EQ(code, 0) << steps.where() << "\n" << page.report();
  ASSERT_GE(page.messages.size(), 2u);
  EXPECT_EQ(page.messages[0].second, "open gave null");
  EXPECT_EQ(page.messages[1].second, "still /index.html");
  EXPECT_EQ(page.script_closes, 1);
  EXPECT_EQ(toplevels_after, 1);  // no popup; the window outlives its web view
  // A close from the script reaches the shell only as closed_by_script. The native window stays
  // visible and reports neither a close request nor its destruction.
  EXPECT_TRUE(window->flag(WindowFlag::Visible));
  EXPECT_TRUE(window_log.events.empty());
}

// A small web server on a loopback port of the system's choosing, answered on
// the test's main loop: the pages of another site, served over HTTP.
struct HttpSite {
  // The handler gets the path without the query, so "/start.html" also answers
  // "/start.html?again". Tests use that to load one page twice under addresses they can tell
  // apart.
  std::map<std::string, std::string> pages;      // path -> HTML
  std::map<std::string, std::string> redirects;  // path -> Location
  // Paths served with "Cross-Origin-Opener-Policy: same-origin": WebKit
  // loads them, and whatever follows them, in a web process of their own.
  std::set<std::string> isolated;
  std::vector<std::string> requests;  // paths, in order
  SoupServer* server = nullptr;
  // Stays empty when the server could not listen, so the tests assert that it is filled before
  // using it.
  std::string origin;  // http://127.0.0.1:<port>

  HttpSite() {
    server = soup_server_new(nullptr, nullptr);
    // The null path makes this the handler for every address. It receives `this`, so a site must
    // not be copied or moved once built; the destructor releases the server together with it.
    soup_server_add_handler(
        server, nullptr,
        [](SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
          auto* site = static_cast<HttpSite*>(data);
          // Recorded before the answer is chosen, so redirects and unknown paths are counted too.
          // A redirect wins over a page of the same path.
          site->requests.push_back(path);
          if (auto to = site->redirects.find(path); to != site->redirects.end()) {
            soup_server_message_set_redirect(message, 302, to->second.c_str());
            return;
          }
          auto page = site->pages.find(path);
          const std::string body = page == site->pages.end() ? "missing" : page->second;
          soup_server_message_set_status(message, page == site->pages.end() ? 404 : 200, nullptr);
          if (site->isolated.count(path)) {
            soup_message_headers_append(soup_server_message_get_response_headers(message),
                                        "Cross-Origin-Opener-Policy", "same-origin");
          }
          // SOUP_MEMORY_COPY is needed because `body` is a local that is gone when the handler
          // returns, while the response is sent later from the loop.
          soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, body.data(),
                                           body.size());
        },
        this, nullptr);
    GError* error = nullptr;
    if (soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
      GSList* uris = soup_server_get_uris(server);
      if (uris)
        origin =
            "http://127.0.0.1:" + std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data)));
      g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    } else {
      g_error_free(error);
    }
  }
  ~HttpSite() { g_object_unref(server); }
  int count(const std::string& path) const {
    return static_cast<int>(std::count(requests.begin(), requests.end(), path));
  }
};

// Posts the document's own address once it runs.
const char* kReportingPage =
    "<!doctype html><script>window.ipc.postMessage('at ' + location.href)</script>";

bool has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Compares the text alone and searches the whole history. A step that waits for a message
// therefore needs a text that no earlier step has produced.
bool has_message(const PageLog& page, const std::string& text) {
  return std::any_of(page.messages.begin(), page.messages.end(),
                     [&](const auto& m) { return m.second == text; });
}

TEST_F(GtkHostTest, APageNavigatingItselfIsAskedAboutWhereItGoes) {
  shell::WindowConfig record = shell::main_window_config();
  WindowLog window_log;
  PageLog page;
  page.pages["kavra://localhost/index.html"] = kReportingPage;
  page.pages["other://localhost/page.html"] = kReportingPage;
  // The refused addresses have pages as well. If a refusal did not hold, the page would load, post
  // its address and appear in `documents`, where the final checks would see it, instead of ending
  // as an unnoticed 404.
  page.pages["other://localhost/refused.html?a"] = kReportingPage;
  page.pages["kavra://localhost/refused.html?b"] = kReportingPage;
  page.pages["kavra://localhost/index.html?back"] = kReportingPage;
  page.allow = [](const std::string& url) { return url.find("refused") == std::string::npos; };
  std::unique_ptr<NativeWindow> window;
  std::unique_ptr<NativeWebView> view;
  // The navigation starts from a script inside the page, as a link or the site's own code would
  // start it, not from the host. The address is put between single quotes unescaped, so it must
  // not contain one.
  auto go = [&](const std::string& to) { view->evaluate_script("location.href = '" + to + "'"); };
  // Shows that the document is still alive and where it is. The tag keeps the answers apart:
  // without it the second question would be met at once by the answer to the first.
  auto still_here = [&](const std::string& tag) {
    view->evaluate_script("window.ipc.postMessage('" + tag + " ' + location.href)");
  };
  Steps steps;
  steps.add(
      "first page", [] {}, [&] { return has_message(page, "at kavra://localhost/index.html"); });
  // Refused: another site, then a custom scheme's address. The page stays
  // and goes on running scripts.
  steps.add(
      "other site refused", [&] { go("other://localhost/refused.html?a"); },
      [&] { return has(page.navigations, "other://localhost/refused.html?a"); });
  steps.add(
      "still on the first page", [&] { still_here("one"); },
      [&] { return has_message(page, "one kavra://localhost/index.html"); });
  steps.add(
      "scheme address refused", [&] { go("http://kavra.localhost/refused.html?b"); },
      [&] { return has(page.navigations, "http://kavra.localhost/refused.html?b"); });
  steps.add(
      "still on the first page again", [&] { still_here("two"); },
      [&] { return has_message(page, "two kavra://localhost/index.html"); });
  steps.add(
      "other site allowed", [&] { go("other://localhost/page.html"); },
      [&] { return has_message(page, "at other://localhost/page.html"); });
  steps.add(
      "back at a scheme address", [&] { go("http://kavra.localhost/index.html?back"); },
      [&] { return has_message(page, "at kavra://localhost/index.html?back"); });
  int code = run([&] {
    window = std::move(*host_->create_window(window_options(record, std::nullopt), window_log));
    view = std::move(
        *window->create_webview(spec_for(record, "http://kavra.localhost/index.html"), page));
    steps.start(host_);
  });
  ASSERT_EQ(code, 0) << steps.where() << "\n" << page.report();
  // Each navigation was asked about once, with the address it went to.
  EXPECT_EQ(page.navigations,
            (std::vector<std::string>{
                "http://kavra.localhost/index.html", "other://localhost/refused.html?a",
                "http://kavra.localhost/refused.html?b", "other://localhost/page.html",
                "http://kavra.localhost/index.html?back"}))
      << page.report();
  // No refused document ever replaced the page; the refused custom scheme
  // address was not even requested.
  EXPECT_EQ(page.documents,
            (std::vector<std::string>{"kavra://localhost/index.html", "other://localhost/page.html",
                                      "kavra://localhost/index.html?back"}))
      << page.report();
  // Entries of `requests` are the scheme name, a space and the URL, which is why "kavra" appears
  // twice.
  EXPECT_FALSE(has(page.requests, "kavra kavra://localhost/refused.html?b")) << page.report();
}

// Goes from an HTTP page to a scheme address in two ways, by a script's navigation and by a
// server's redirect, returning to the HTTP page in between. The lists are compared whole, so a
// load that was started twice would show as an extra entry.
TEST_F(GtkHostTest, APageOfAnotherSiteLoadsACustomSchemeAddressOnce) {
  shell::WindowConfig record = shell::main_window_config();
  WindowLog window_log;
  PageLog page;
  HttpSite site;
  ASSERT_FALSE(site.origin.empty());
  site.pages["/start.html"] = kReportingPage;
  site.redirects["/to-app"] = "http://kavra.localhost/redirected.html";
  page.pages["kavra://localhost/second.html"] = kReportingPage;
  page.pages["kavra://localhost/redirected.html"] = kReportingPage;
  std::unique_ptr<NativeWindow> window;
  std::unique_ptr<NativeWebView> view;
  auto go = [&](const std::string& to) { view->evaluate_script("location.href = '" + to + "'"); };
  const std::string start = site.origin + "/start.html";
  Steps steps;
  steps.add(
      "page of another site", [] {}, [&] { return has_message(page, "at " + start); });
  steps.add(
      "custom scheme address", [&] { go("http://kavra.localhost/second.html"); },
      [&] { return has_message(page, "at kavra://localhost/second.html"); });
  // The query makes the page post a new text; the message from its first load would otherwise
  // satisfy this step at once.
  steps.add(
      "back on the other site", [&] { go(start + "?again"); },
      [&] { return has_message(page, "at " + start + "?again"); });
  steps.add(
      "redirected to a custom scheme address", [&] { go(site.origin + "/to-app"); },
      [&] { return has_message(page, "at kavra://localhost/redirected.html"); });
  int code = run([&] {
    window = std::move(*host_->create_window(window_options(record, std::nullopt), window_log));
    view = std::move(*window->create_webview(spec_for(record, start), page));
    steps.start(host_);
  });
  ASSERT_EQ(code, 0) << steps.where() << "\n" << page.report();
  // The redirect gives two entries, since the shell is asked about /to-app and again about the
  // address it leads to. Four pages are loaded but five navigations are listed.
  EXPECT_EQ(page.navigations, (std::vector<std::string>{start, "http://kavra.localhost/second.html",
                                                        start + "?again", site.origin + "/to-app",
                                                        "http://kavra.localhost/redirected.html"}))
      << page.report();
  // Each page was requested and became the document once.
  EXPECT_EQ(page.requests, (std::vector<std::string>{"kavra kavra://localhost/second.html",
                                                     "kavra kavra://localhost/redirected.html"}))
      << page.report();
  EXPECT_EQ(page.documents,
            (std::vector<std::string>{start, "kavra://localhost/second.html", start + "?again",
                                      "kavra://localhost/redirected.html"}))
      << page.report();
  // `page.requests` holds custom scheme requests only, so a repeated load of the redirecting
  // address would be visible just here, in the server's own list.
  EXPECT_EQ(site.count("/to-app"), 1);
}

TEST_F(GtkHostTest, LoadsMovedToAnotherWebProcessAreAskedAboutOnceWithTheirAddress) {
  shell::WindowConfig record = shell::main_window_config();
  WindowLog window_log;
  PageLog page;
  // Two servers on the same host get different ports, and a different port makes a different
  // origin. That is enough to have two sites without any name lookup.
  HttpSite site, other;
  ASSERT_FALSE(site.origin.empty());
  ASSERT_FALSE(other.origin.empty());
  site.pages["/start.html"] = kReportingPage;
  // Adds the header only; the path still needs its entry in `pages`. It also covers
  // "/start.html?again", because the query is not part of the path.
  site.isolated = {"/start.html"};
  other.pages["/page.html"] = kReportingPage;
  other.isolated = {"/page.html"};
  page.pages["kavra://localhost/second.html"] = kReportingPage;
  std::unique_ptr<NativeWindow> window;
  std::unique_ptr<NativeWebView> view;
  auto go = [&](const std::string& to) { view->evaluate_script("location.href = '" + to + "'"); };
  const std::string start = site.origin + "/start.html";
  const std::string away = other.origin + "/page.html";
  Steps steps;
  steps.add(
      "isolated page", [] {}, [&] { return has_message(page, "at " + start); });
  steps.add(
      "isolated page of another origin", [&] { go(away); },
      [&] { return has_message(page, "at " + away); });
  steps.add(
      "back at the first origin", [&] { go(start + "?again"); },
      [&] { return has_message(page, "at " + start + "?again"); });
  steps.add(
      "custom scheme address", [&] { go("http://kavra.localhost/second.html"); },
      [&] { return has_message(page, "at kavra://localhost/second.html"); });
  int code = run([&] {
    window = std::move(*host_->create_window(window_options(record, std::nullopt), window_log));
    view = std::move(*window->create_webview(spec_for(record, start), page));
    steps.start(host_);
  });
  ASSERT_EQ(code, 0) << steps.where() << "\n" << page.report();
  // Comparing the exact list catches both a second question for one load and a question that
  // carries some other address.
  EXPECT_EQ(page.navigations, (std::vector<std::string>{start, away, start + "?again",
                                                        "http://kavra.localhost/second.html"}))
      << page.report();
  EXPECT_EQ(page.documents, (std::vector<std::string>{start, away, start + "?again",
                                                      "kavra://localhost/second.html"}))
      << page.report();
  EXPECT_EQ(page.requests, std::vector<std::string>{"kavra kavra://localhost/second.html"})
      << page.report();
}

TEST_F(GtkHostTest, WindowSizesArePhysicalAndCloseRequestsWaitForTheShell) {
  shell::WindowConfig record = shell::main_window_config();
  WindowLog window_log;
  std::unique_ptr<NativeWindow> window;
  std::optional<PhysicalSize> initial, clamped;
  std::uint32_t scale = 0;
  bool visible_after_request = false;
  auto saw = [&](const char* event) {
    return std::find(window_log.events.begin(), window_log.events.end(), event) !=
           window_log.events.end();
  };
  Steps steps;
  steps.add(
      "window shown", [] {},
      [&] { return window->flag(WindowFlag::Visible) && window->inner_size().width > 0; });
  steps.add(
      "resized below its minimum",
      [&] {
        scale = static_cast<std::uint32_t>(window->scale_factor());
        initial = window->inner_size();
        // Far below the minimum the record sets, so the window has to settle at that minimum
        // instead. The size is read beforehand, because the condition recognises the change by
        // comparing with it.
        window->set_inner_size({10, 10});
      },
      [&] {
        const PhysicalSize now = window->inner_size();
        // Waits until the size differs from the first one and the last resize event agrees with
        // it. Taking the queried size alone could end the step before the event had reached the
        // log.
        if (now == *initial || window_log.last_size != now) return false;
        clamped = now;
        return true;
      });
  steps.add(
      "close requested",
      [&] {
        // What the close button does: the window manager's delete request.
        GdkEvent* event = gdk_event_new(GDK_DELETE);
        GList* toplevels = gtk_window_list_toplevels();
        for (GList* l = toplevels; l; l = l->next) {
          if (gtk_widget_get_visible(GTK_WIDGET(l->data))) {
            // The event owns a reference to its window, which gdk_event_free gives up, hence the
            // g_object_ref. The test counts on its own window being the visible one: with several,
            // the last in the list would get the event.
            event->any.window =
                GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(l->data))));
          }
        }
        g_list_free(toplevels);
        gtk_main_do_event(event);
        gdk_event_free(event);
      },
      [&] { return saw("close_requested"); });
  // The shell decides later; the window must still be there meanwhile.
  steps.add(
      "destroyed by the shell",
      [&] {
        // Read after the close request was reported and before destroy() is called, the only
        // moment at which it shows that the request alone did not take the window away.
        visible_after_request = window->flag(WindowFlag::Visible);
        window->destroy();
      },
      [&] { return saw("destroyed"); });
  int code = run([&] {
    window = std::move(*host_->create_window(window_options(record, std::nullopt), window_log));
    steps.start(host_);
  });
  ASSERT_EQ(code, 0) << steps.where();
  // Logical sizes of the record times the scale factor (GDK_SCALE=2 doubles them).
  ASSERT_TRUE(initial && clamped);
  // At a scale of 1 this is 1280 by 800, at 2 it is 2560 by 1600. The minimum below grows in the
  // same way, from 360 by 560 to 720 by 1120.
  EXPECT_EQ(*initial, (PhysicalSize{1280 * scale, 800 * scale}));
  EXPECT_EQ(*clamped, (PhysicalSize{360 * scale, 560 * scale}));
  EXPECT_EQ(window_log.last_size, clamped);
  EXPECT_TRUE(visible_after_request);
  EXPECT_EQ(window_log.events, (std::vector<std::string>{"close_requested", "destroyed"}));
}

// The top-level GTK window titled `title`, or null.
GtkWindow* toplevel_titled(const char* title) {
  GtkWindow* found = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l != nullptr; l = l->next) {
    const char* t = gtk_window_get_title(GTK_WINDOW(l->data));
    // A window without a title has a null title and is passed over. If two windows share the
    // title, the last one in the list is returned.
    if (t != nullptr && std::string(t) == title) found = GTK_WINDOW(l->data);
  }
  g_list_free(toplevels);
  return found;
}

// The background colour the window's style paints, as "r g b a" in 0..1
// rounded to two places.
std::string painted_background(GtkWindow* window) {
  GtkStyleContext* style = gtk_widget_get_style_context(GTK_WIDGET(window));
  GdkRGBA* color = nullptr;
  // GTK allocates the colour and the caller has to free it, which is why it is copied into text
  // first.
  gtk_style_context_get(style, gtk_style_context_get_state(style), "background-color", &color,
                        nullptr);
  if (color == nullptr) return "none";
  char text[64];
  // %.2g keeps two significant digits and drops trailing zeros, so the text reads "0.2" and not
  // "0.20". Expected strings have to be written that way.
  std::snprintf(text, sizeof text, "%.2g %.2g %.2g %.2g", color->red, color->green, color->blue,
                color->alpha);
  gdk_rgba_free(color);
  return text;
}

// The functions the window's Motif hints leave to the user, of minimize,
// maximize and close: as window managers read them, with MWM_FUNC_ALL set
// the other bits name what is taken away.
std::string motif_functions(GtkWidget* toplevel) {
  auto hints = x11::long_list_property(toplevel, "_MOTIF_WM_HINTS");
  if (!hints) return "(no hints)";
  constexpr long kFunctionsGiven = 1, kAll = 1, kMinimize = 8, kMaximize = 16, kClose = 32;
  long functions = kAll;
  // The first element holds flags that say which of the others count. Without the functions flag
  // the value stays kAll with nothing else set, which means that everything is allowed.
  if (hints->size() >= 2 && ((*hints)[0] & kFunctionsGiven) != 0) functions = (*hints)[1];
  auto allowed = [&](long bit) {
    // For example 17 is kAll and kMaximize, so maximize is taken away and the result is "minimize
    // close". The value 8 lacks kAll, so its bits are what is granted and the result is
    // "minimize".
    return (functions & kAll) != 0 ? (functions & bit) == 0 : (functions & bit) != 0;
  };
  std::string out;
  if (allowed(kMinimize)) out += " minimize";
  if (allowed(kMaximize)) out += " maximize";
  if (allowed(kClose)) out += " close";
  return out.empty() ? "none" : out.substr(1);
}

bool kept_above(GtkWidget* toplevel) {
  auto state = x11::atom_list_property(toplevel, "_NET_WM_STATE");
  return std::find(state.begin(), state.end(), "_NET_WM_STATE_ABOVE") != state.end();
}

TEST_F(GtkHostTest, WindowGeometryAndStateControlsReachTheWindowManager) {
  ASSERT_TRUE(x11::on_x11()) << "GTK does not draw on an X server";
  shell::WindowConfig record = shell::main_window_config();
  record.title = "Geometría";
  WindowLog window_log;
  std::unique_ptr<NativeWindow> window;
  // Looked up once, by the first title, and kept: a later step renames the window, after which
  // that title would no longer find it.
  GtkWidget* toplevel = nullptr;
  std::uint32_t s = 1;
  // What the X server held when a step last looked, for a step that never
  // sees what it waits for.
  std::string seen;
  Steps steps;
  steps.add(
      "window shown", [] {},
      [&] {
        toplevel = GTK_WIDGET(toplevel_titled("Geometría"));
        return toplevel != nullptr && window->flag(WindowFlag::Visible) &&
               window->inner_size().width > 0;
      });
  steps.add(
      "limits per side hold the size",
      [&] {
        s = static_cast<std::uint32_t>(window->scale_factor());
        SizeLimits limits;  // logical pixels
        limits.min_width = 500;
        limits.max_height = 400;
        // Only two sides are limited. With 10 by 10 requested, the width must rise to 500 logical
        // pixels while the height just has to stay within 400; at a scale of 2 the condition reads
        // 1000 and 800 physical pixels.
        window->set_size_limits(limits);
        window->set_inner_size({10, 10});
      },
      [&] {
        auto size = window->inner_size();
        return size.width == 500 * s && size.height <= 400 * s;
      });
  steps.add(
      "maximized",
      [&] {
        // The limits of the step before are lifted first, since a maximum height of 400 stands in
        // the way of a window that should fill the screen.
        window->set_size_limits({});
        window->set_flag(WindowFlag::Maximized, true);
      },
      [&] { return window->flag(WindowFlag::Maximized); });
  steps.add(
      "restored", [&] { window->set_flag(WindowFlag::Maximized, false); },
      [&] { return !window->flag(WindowFlag::Maximized); });
  steps.add(
      "moved",
      [&] {
        window->set_outer_position({40 * static_cast<int>(s), 30});
      },
      [&] { return window->outer_position().x == 40 * static_cast<int>(s); });
  steps.add(
      "retitled", [&] { window->set_title("Otra"); },
      [&] {
        // Read back from the X server and not from GTK, so the step passes only once the new title
        // is where the window manager looks for it.
        seen = x11::text_property(toplevel, "_NET_WM_NAME").value_or("(no _NET_WM_NAME)");
        return seen == "Otra";
      });
  // Each of the three taken away alone, then all given back: the Motif
  // hints the window manager reads. (What it makes of them differs: openbox
  // keeps its buttons whatever they say.)
  struct Functions {
    const char* name;
    bool maximizable, minimizable, closable;
    const char* left;  // what the hints leave to the user
  };
  // Each round adds one step. `f` is captured by value because the list is gone when the steps
  // run; `window` is captured by reference because it is still null now and is filled in by the
  // first job.
  for (const Functions& f :
       {Functions{"maximize taken away", false, true, true, "minimize close"},
        Functions{"minimize taken away", true, false, true, "maximize close"},
        Functions{"close taken away", true, true, false, "minimize maximize"},
        Functions{"all taken away", false, false, false, "none"},
        Functions{"all given back", true, true, true, "minimize maximize close"}}) {
    steps.add(
        f.name,
        [&window, f] {
          // All three flags are set in each round, so a round also gives back what the round
          // before took away, and its result does not depend on the order of the rows.
          window->set_flag(WindowFlag::Maximizable, f.maximizable);
          window->set_flag(WindowFlag::Minimizable, f.minimizable);
          window->set_flag(WindowFlag::Closable, f.closable);
        },
        [&, f] {
          seen = motif_functions(toplevel);
          return seen == f.left;
        });
  }
  steps.add(
      "kept above others", [&] { window->set_flag(WindowFlag::AlwaysOnTop, true); },
      [&] {
        seen = kept_above(toplevel) ? "above" : "not above";
        return kept_above(toplevel);
      });
  steps.add(
      "no longer kept above", [&] { window->set_flag(WindowFlag::AlwaysOnTop, false); },
      [&] {
        seen = kept_above(toplevel) ? "above" : "not above";
        return !kept_above(toplevel);
      });
  int code = run([&] {
    window = std::move(*host_->create_window(window_options(record, std::nullopt), window_log));
    steps.start(host_);
  });
  ASSERT_EQ(code, 0) << steps.where() << " (the X server holds: " << seen << ")";

  // What reaches GTK is read from GTK: the cursor over the window's own
  // surface, the background its style paints, the urgency hint.
  GtkWindow* native = toplevel_titled("Otra");
  ASSERT_NE(native, nullptr);
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(native));
  ASSERT_NE(surface, nullptr);
  // A cursor set on the surface reads back as non-null. The default icon must clear it again, so
  // the surface has none of its own.
  window->set_cursor_icon(CursorIcon::hand);
  EXPECT_NE(gdk_window_get_cursor(surface), nullptr);
  window->set_cursor_icon(CursorIcon::default_icon);
  EXPECT_EQ(gdk_window_get_cursor(surface), nullptr);

  // The number is red, green, blue, alpha, one byte each: 0x33 is 51, and 51 / 255 is 0.2; 0x66,
  // 0x99 and 0xcc give 0.4, 0.6 and 0.8. Taking the colour away need not give a known one, so
  // afterwards only a difference is checked.
  window->set_background_color(0x336699ccu);
  EXPECT_EQ(painted_background(native), "0.2 0.4 0.6 0.8");
  window->set_background_color(std::nullopt);
  EXPECT_NE(painted_background(native), "0.2 0.4 0.6 0.8");

  window->request_attention(UserAttention::informational);
  EXPECT_TRUE(gtk_window_get_urgency_hint(native));
  window->request_attention(std::nullopt);
  EXPECT_FALSE(gtk_window_get_urgency_hint(native));

  EXPECT_TRUE(window->current_monitor().has_value());
  window->destroy();
}

// The menu bar and the context menu report to the same log, so the steps wait for its length to
// reach 1, 2 and then 3, and the final list also shows the order.
struct MenuLog : MenuEvents {
  std::vector<std::string> activated_ids;
  void activated(const std::string& item_id) override { activated_ids.push_back(item_id); }
};

// The GTK widgets of the window titled `title`: its menu bar's items.
std::vector<GtkWidget*> menu_bar_items(const char* title) {
  std::vector<GtkWidget*> items;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l != nullptr; l = l->next) {
    GtkWindow* window = GTK_WINDOW(l->data);
    const char* t = gtk_window_get_title(window);
    if (t == nullptr || std::string(t) != title) continue;
    // A GTK window holds one child, here the container whose rows include the menu bar. The result
    // is empty both when no window has the title and when it has no bar, which is how the test
    // sees the bar taken away. The widgets are borrowed, so callers fetch them anew after a
    // change.
    GtkWidget* layout = gtk_bin_get_child(GTK_BIN(window));
    GList* rows = gtk_container_get_children(GTK_CONTAINER(layout));
    for (GList* r = rows; r != nullptr; r = r->next) {
      if (!GTK_IS_MENU_BAR(r->data)) continue;
      GList* children = gtk_container_get_children(GTK_CONTAINER(r->data));
      for (GList* c = children; c != nullptr; c = c->next) items.push_back(GTK_WIDGET(c->data));
      g_list_free(children);
    }
    g_list_free(rows);
  }
  g_list_free(toplevels);
  return items;
}

// A menu's items as GTK holds them: each item's label (with GTK's mnemonic
// marks), "off" when it cannot be chosen, and "[x]" or "[ ]" for a check
// item; items separated by " | ".
std::string items_of(GtkWidget* menu_shell) {
  std::string out;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu_shell));
  for (GList* c = children; c != nullptr; c = c->next) {
    GtkWidget* item = GTK_WIDGET(c->data);
    if (!out.empty()) out += " | ";
    const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(item));
    out += label != nullptr ? label : "(no label)";
    // "off" is added before the check mark, so a disabled and checked item reads "_Pin off [x]".
    // The function takes any menu shell, and the test uses it for the bar, its submenu and the
    // context menu.
    if (!gtk_widget_get_sensitive(item)) out += " off";
    if (GTK_IS_CHECK_MENU_ITEM(item)) {
      out += gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)) ? " [x]" : " [ ]";
    }
  }
  g_list_free(children);
  return out;
}

TEST_F(GtkHostTest, AMenuBarSitsAboveTheClientAreaAndReportsItsItems) {
  shell::WindowConfig record = shell::main_window_config();
  record.title = "Con menú";
  WindowLog window_log;
  MenuLog menu_log;
  std::unique_ptr<NativeWindow> window;
  std::unique_ptr<NativeMenu> menu;
  PhysicalSize shown{};

  MenuSpec spec;
  spec.id = "bar";
  MenuItemSpec file;
  file.kind = MenuItemSpec::Kind::Submenu;
  file.id = "file";
  file.text = "&File";
  MenuItemSpec save;
  save.id = "save";
  save.text = "&Save";
  save.accelerator = MenuAccelerator{true, true, false, false, "KeyK"};
  MenuItemSpec check;
  check.kind = MenuItemSpec::Kind::Check;
  check.id = "wrap";
  check.text = "&Wrap";
  // These are copies, and `file` is copied again into `spec`. Later changes have to go through
  // spec.items[0]; changing `save` or `check` from here on would have no effect on the menu.
  file.children = {save, check};
  spec.items = {file};

  Steps steps;
  steps.add(
      "window shown", [] {},
      [&] { return window->flag(WindowFlag::Visible) && window->inner_size().width > 0; });
  steps.add(
      "menu bar shown, client area unchanged",
      [&] {
        // Measured before the bar is attached. Every later comparison with `shown` therefore asks
        // that the bar adds to the window's height and takes nothing from the client area.
        shown = window->inner_size();
        menu = std::move(*host_->create_menu(spec, menu_log));
        window->set_menu(menu.get());
      },
      [&] {
        auto items = menu_bar_items("Con menú");
        return items.size() == 1 && gtk_widget_get_mapped(items[0]) &&
               window->inner_size() == shown;
      });
  // Control, Shift and K match the accelerator given to the "save" item, so this should report
  // "save" although its submenu was never opened.
  steps.add(
      "accelerator activated on the window",
      [&] {
        // The window's accelerator groups, as a key press on the window
        // reaches them (the real-engine tests press real keys).
        gtk_accel_groups_activate(G_OBJECT(toplevel_titled("Con menú")), GDK_KEY_k,
                                  static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK));
      },
      [&] { return menu_log.activated_ids.size() == 1; });
  steps.add(
      "check item chosen in the submenu",
      [&] {
        GtkWidget* submenu =
            gtk_menu_item_get_submenu(GTK_MENU_ITEM(menu_bar_items("Con menú")[0]));
        GList* children = gtk_container_get_children(GTK_CONTAINER(submenu));
        // Index 1 is the second child, the "wrap" item. Activating it also makes GTK check it,
        // without the spec being told.
        gtk_menu_item_activate(GTK_MENU_ITEM(g_list_nth_data(children, 1)));
        g_list_free(children);
      },
      [&] { return menu_log.activated_ids.size() == 2; });
  // Before the new snapshot, as GTK shows it: choosing the check item
  // has checked it.
  std::string bar_before, submenu_before, bar_after, submenu_after;
  steps.add(
      "redrawn from a new snapshot",
      [&] {
        auto items = menu_bar_items("Con menú");
        bar_before = items_of(gtk_widget_get_parent(items.at(0)));
        submenu_before = items_of(gtk_menu_item_get_submenu(GTK_MENU_ITEM(items.at(0))));
        spec.items[0].text = "&Archivo";
        spec.items[0].children[0].text = "Save &As";
        spec.items[0].children[0].enabled = false;
        // The spec never had this item checked, but GTK does since the step before. The snapshot
        // decides, so the update has to uncheck it: "[x]" before, "[ ]" after.
        spec.items[0].children[1].checked = false;
        MenuItemSpec bold;
        bold.kind = MenuItemSpec::Kind::Check;
        bold.id = "bold";
        bold.text = "&Bold";
        bold.checked = true;
        spec.items[0].children.push_back(bold);
        // GTK activates a check item whenever its state changes, by program too. An update must
        // not pass that on as a choice of the user; if it did, the final list of ids would hold
        // more than "save", "wrap" and "copy".
        menu->update(spec);
      },
      [&] {
        // Fetched again rather than reused from before the update, since the update may have
        // replaced the item widgets.
        auto items = menu_bar_items("Con menú");
        if (items.size() != 1 || window->inner_size() != shown) return false;
        bar_after = items_of(gtk_widget_get_parent(items[0]));
        submenu_after = items_of(gtk_menu_item_get_submenu(GTK_MENU_ITEM(items[0])));
        return true;
      });
  std::unique_ptr<NativeMenu> context;
  GtkWidget* popup = nullptr;
  steps.add(
      "context menu popped up at a point",
      [&] {
        MenuSpec items;
        items.id = "context";
        MenuItemSpec copy;
        copy.id = "copy";
        copy.text = "&Copy";
        items.items = {copy};
        context = std::move(*host_->create_menu(items, menu_log));
        window->popup_menu(*context, PhysicalPosition{20, 20});
        // The widget belongs to `context`. The same pointer is used after the next update, so this
        // test also relies on update() changing the shown menu in place and not making a new one.
        popup = static_cast<GtkNativeMenu&>(*context).popup();
      },
      [&] { return gtk_widget_get_mapped(popup); });
  std::string popup_after;
  steps.add(
      "shown context menu redrawn from a new snapshot",
      [&] {
        MenuSpec items;
        items.id = "context";
        MenuItemSpec copy;
        copy.id = "copy";
        copy.text = "Copy &all";
        MenuItemSpec pin;
        pin.kind = MenuItemSpec::Kind::Check;
        pin.id = "pin";
        pin.text = "&Pin";
        pin.checked = true;
        pin.enabled = false;
        items.items = {copy, pin};
        context->update(items);
      },
      [&] {
        popup_after = items_of(popup);
        // A menu that is on the screen has to stay there while its items change; closing and
        // reopening it is not what is wanted here.
        return gtk_widget_get_mapped(popup);
      });
  steps.add(
      "context item chosen",
      [&] {
        GList* children = gtk_container_get_children(GTK_CONTAINER(popup));
        gtk_menu_item_activate(GTK_MENU_ITEM(children->data));
        g_list_free(children);
        // Activating the item from code reports the choice but does not close the menu the way a
        // click would, so it is closed by hand. The condition waits for both.
        gtk_menu_shell_deactivate(GTK_MENU_SHELL(popup));
      },
      [&] { return menu_log.activated_ids.size() == 3 && !gtk_widget_get_mapped(popup); });
  // The window is told to let go of the bar while `menu` still exists; the object itself is
  // released only after the loop has ended.
  steps.add(
      "menu bar taken away, client area unchanged", [&] { window->set_menu(nullptr); },
      [&] { return menu_bar_items("Con menú").empty() && window->inner_size() == shown; });
  int code = run([&] {
    window = std::move(*host_->create_window(window_options(record, std::nullopt), window_log));
    steps.start(host_);
  });
  ASSERT_EQ(code, 0) << steps.where();
  EXPECT_EQ(menu_log.activated_ids, (std::vector<std::string>{"save", "wrap", "copy"}));
  EXPECT_EQ(bar_before, "_File");
  // GTK marks the mnemonic with an underscore where the spec has an ampersand, so "&Save" is held
  // as "_Save" and "Save &As" as "Save _As".
  EXPECT_EQ(submenu_before, "_Save | _Wrap [x]");
  EXPECT_EQ(bar_after, "_Archivo");
  EXPECT_EQ(submenu_after, "Save _As off | _Wrap [ ] | _Bold [x]");
  EXPECT_EQ(popup_after, "Copy _all | _Pin off [x]");
  // The menus are released before the window is destroyed, and the log they report to is declared
  // before them and so outlives both.
  context.reset();
  menu.reset();
  window->destroy();
}

}  // namespace
}  // namespace quenora::host::gtk
