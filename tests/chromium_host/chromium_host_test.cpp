// The Chromium host against the real browser: a page served through request
// interception, editing commands, and a file dropped on the page. Headless
// without a display; each test starts a browser of its own.
#include "platform/chromium/chromium_host.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/chromium/chromium_window.hpp"

namespace quenora::host::chromium {
namespace {

class NoWindowEvents final : public WindowEvents {
 public:
  void resized(PhysicalSize) override {}
  void moved(PhysicalPosition) override {}
  void focus_changed(bool) override {}
  void close_requested() override {}
  void destroyed() override { destroyed_ = true; }
  void scale_changed(double, PhysicalSize) override {}
  void theme_changed(Theme) override {}
  void file_drag(const DragEvent&) override {}
  bool destroyed_ = false;
};

// Serves the test's pages at http://test.localhost/ and records the rest.
class PageEvents final : public WebViewEvents {
 public:
  std::string page;
  std::vector<std::string> messages;
  std::vector<std::string> documents;
  std::vector<std::string> navigations;
  std::vector<std::string> bodies;  // of the POST requests served, in order

  void message_posted(std::string, std::string message) override {
    messages.push_back(std::move(message));
  }
  void scheme_request(std::string, HttpRequest request, HttpResponder respond) override {
    HttpResponse response;
    response.headers.set("Content-Type", "text/html; charset=utf-8");
    response.body = page;
    if (request.method == "POST") bodies.push_back(std::move(request.body));
    respond(std::move(response));
  }
  bool navigation_starting(const std::string& url) override {
    navigations.push_back(url);
    return true;
  }
  void document_started(const std::string& url) override { documents.push_back(url); }
  void process_failed(const std::string&) override {}
  void closed_by_script() override {}
  void fullscreen_element_changed(bool) override {}
};

class ChromiumHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(ChromiumProcess::executable().c_str(), X_OK) != 0) {
      // Where a browser is always installed (the test command), its absence
      // is a failure rather than a skip.
      if (std::getenv("QUENORA_REQUIRE_BROWSER"))
        FAIL() << "QUENORA_REQUIRE_BROWSER is set but there is no browser at "
               << ChromiumProcess::executable();
      GTEST_SKIP() << "no browser at " << ChromiumProcess::executable();
    }
    // A profile of the test's own, gone with it.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quenora-host-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    profile_ = pattern;
    host_ = std::make_unique<ChromiumHost>(std::vector<std::string>{"quenora-test"}, RgbaImage{},
                                           profile_);
    auto started = host_->start_window_system();
    ASSERT_TRUE(started) << started.error();
  }

  // Opens the page at http://test.localhost/ and waits for its "ready" message.
  void open(const std::string& page) {
    events_.page = page;
    WindowOptions options;
    options.width = 640;
    options.height = 480;
    auto window = host_->create_window(options, window_events_);
    ASSERT_TRUE(window) << window.error();
    window_.reset(static_cast<ChromiumWindow*>(window->release()));
    WebViewOptions view_options;
    view_options.url = "http://test.localhost/";
    view_options.custom_schemes = {"test"};
    auto view = window_->create_webview(view_options, events_);
    ASSERT_TRUE(view) << view.error();
    view_ = std::move(*view);
    ASSERT_TRUE(run_until([&] { return has_message("ready"); })) << "the page never said ready";
  }

  void TearDown() override {
    view_.reset();
    window_.reset();
    host_.reset();
    if (!profile_.empty()) std::filesystem::remove_all(profile_);
  }

  // Runs the host's loop until `done` holds, or `limit` has passed.
  // The ticker's jobs can outlive this call (the loop keeps what is still
  // queued when it ends for its next run): they look at `done` and the
  // deadline only through a record they share, and do nothing once the
  // call has returned. All of it runs on the main thread.
  template <class Done>
  bool run_until(Done done, std::chrono::seconds limit = std::chrono::seconds(20)) {
    struct Wait {
      std::function<bool()> done;
      std::chrono::steady_clock::time_point deadline;
    };
    auto wait = std::make_shared<Wait>();
    wait->done = done;
    wait->deadline = std::chrono::steady_clock::now() + limit;
    std::atomic<bool> stop{false};
    // The loop sleeps in poll(): a ticker wakes it to look at the condition.
    ChromiumHost* host = host_.get();
    std::thread ticker([&stop, host, wait] {
      while (!stop) {
        host->post([host, wait] {
          if (!wait->done) return;  // a job of a wait that is over
          if (wait->done() || std::chrono::steady_clock::now() > wait->deadline) host->exit(0);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
    host_->loop().run();
    stop = true;
    ticker.join();
    wait->done = nullptr;
    return done();
  }

  bool has_message(const std::string& text) const {
    for (const auto& m : events_.messages) {
      if (m == text) return true;
    }
    return false;
  }

  // The value of `expression` in the page, as JSON.
  Json evaluate(const std::string& expression) {
    auto result = host_->pipe().call("Runtime.evaluate",
                                     {{"expression", expression}, {"returnByValue", true}},
                                     window_->session());
    if (!result) return Json("error: " + result.error());
    return result->value("result", Json::object()).value("value", Json());
  }

  std::string profile_;
  std::unique_ptr<ChromiumHost> host_;
  NoWindowEvents window_events_;
  PageEvents events_;
  std::unique_ptr<ChromiumWindow> window_;
  std::unique_ptr<NativeWebView> view_;
};

constexpr const char* kEditorPage = R"(<!doctype html><html><body>
<textarea id="t">hello</textarea>
<script>
  const t = document.getElementById('t');
  t.focus();
  t.setSelectionRange(0, 0);
  chrome.webview.postMessage('ready');
</script></body></html>)";

TEST_F(ChromiumHostTest, EditItemsRunAsEngineCommandsWhereScriptIsRefused) {
  open(kEditorPage);
  // First the page's own script, with no user gesture behind it (nothing
  // has been typed or clicked yet), as the Windows program's Edit items ran
  // them: the clipboard's commands need a gesture and are refused; the
  // others run. The clipboard's start from the same text, all of it
  // selected; undo and redo have an edit of the page's to take back.
  Json by_script = evaluate(R"((() => {
    const run = (name) => {
      t.value = 'hello'; t.focus(); t.select();
      return document.execCommand(name);
    };
    const result = {copy: run('copy'), cut: run('cut'), paste: run('paste'),
                    selectAll: run('selectAll')};
    t.setSelectionRange(5, 5);
    document.execCommand('insertText', false, ' world');
    result.undo = document.execCommand('undo') && t.value === 'hello';
    result.redo = document.execCommand('redo') && t.value === 'hello world';
    return result;
  })())");
  EXPECT_EQ(by_script, (Json{{"copy", false},
                             {"cut", false},
                             {"paste", false},
                             {"selectAll", true},
                             {"undo", true},
                             {"redo", true}}));

  // The Edit items as the host runs them: the engine's own commands, each
  // with its effect on the text.
  evaluate("t.value = 'hello'; t.focus(); t.setSelectionRange(0, 0)");
  auto state = [&] { return evaluate("[t.value, t.selectionStart, t.selectionEnd]"); };
  view_->run_editing_command(EditingCommand::SelectAll);
  ASSERT_TRUE(run_until([&] { return state() == Json::array({"hello", 0, 5}); })) << state();
  view_->run_editing_command(EditingCommand::Copy);
  view_->run_editing_command(EditingCommand::Cut);
  ASSERT_TRUE(run_until([&] { return state() == Json::array({"", 0, 0}); })) << state();
  view_->run_editing_command(EditingCommand::Paste);
  ASSERT_TRUE(run_until([&] { return state() == Json::array({"hello", 5, 5}); })) << state();
  view_->run_editing_command(EditingCommand::Paste);
  ASSERT_TRUE(run_until([&] { return state()[0] == "hellohello"; })) << state();
  view_->run_editing_command(EditingCommand::Undo);
  ASSERT_TRUE(run_until([&] { return state()[0] == "hello"; })) << state();
  view_->run_editing_command(EditingCommand::Redo);
  ASSERT_TRUE(run_until([&] { return state()[0] == "hellohello"; })) << state();
}

TEST_F(ChromiumHostTest, AFileDroppedOnThePageLeavesThePageInPlace) {
  open(R"(<!doctype html><html><body style="height:100vh;margin:0">drop here
<script>
  window.seen = [];
  for (const type of ['dragenter', 'dragover', 'drop'])
    document.addEventListener(type, (e) => window.seen.push(type));
  chrome.webview.postMessage('ready');
</script></body></html>)");
  char path[] = "/tmp/quenora-drop-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "dropped\n", 8), 8);
  close(fd);
  const auto documents = events_.documents.size();
  const Json data = {{"items", Json::array()}, {"files", {path}}, {"dragOperationsMask", 1}};
  for (const char* type : {"dragEnter", "dragOver", "drop"}) {
    auto sent = host_->pipe().call("Input.dispatchDragEvent",
                                   {{"type", type}, {"x", 50}, {"y", 50}, {"data", data}},
                                   window_->session());
    EXPECT_TRUE(sent) << type << ": " << sent.error();
  }
  // A page that is still there answers; one navigated away would not know `seen`.
  view_->evaluate_script("chrome.webview.postMessage('after:' + location.href)");
  ASSERT_TRUE(run_until([&] { return events_.messages.size() >= 2; }));
  EXPECT_EQ(events_.messages.back(), "after:http://test.localhost/");
  EXPECT_EQ(events_.documents.size(), documents) << "a new document replaced the page";
  EXPECT_EQ(evaluate("window.seen"), Json::array()) << "the page saw the file drag";
  std::remove(path);
}

// What the page sends is the request body the shell gets, byte for byte,
// however large, up to the bridge's limit; a larger body is answered by the
// host itself and never reaches the shell. Bodies of zero bytes too: the
// event that carries a body also carries it as text, where (in the
// protocol's JSON form) each control byte took six characters and a body of
// 150 MiB of zeros made an event too large for the browser to build.
TEST_F(ChromiumHostTest, RequestBodiesArriveWholeUpToTheLimit) {
  open(R"(<!doctype html><html><body><script>
  window.send = async (size, asBlob, zeros) => {
    const bytes = new Uint8Array(size);
    if (!zeros) for (let i = 0; i < size; ++i) bytes[i] = (i * 31 + 7) & 255;
    try {
      const response = await fetch('http://test.localhost/upload', {
        method: 'POST', body: asBlob ? new Blob([bytes]) : bytes,
        headers: {'Content-Type': 'application/octet-stream'}});
      const text = await response.text();
      chrome.webview.postMessage(response.status + ' ' + (response.status === 200 ? '' : text));
    } catch (e) {
      chrome.webview.postMessage('failed ' + e);
    }
  };
  chrome.webview.postMessage('ready');
</script></body></html>)");
  auto expected = [](std::size_t size, bool zeros) {
    std::string bytes(size, '\0');
    if (zeros) return bytes;
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + 7) & 255);
    return bytes;
  };
  struct Case {
    std::size_t size;
    bool as_blob;
    bool zeros;
  };
  for (const Case& c : {Case{5, true, false}, Case{1, false, false}, Case{1 << 20, false, false},
                        Case{64u << 20, false, false}, Case{200u << 20, false, true},
                        Case{kMaxRequestBody + 1, false, true}}) {
    SCOPED_TRACE(c.size);
    events_.messages.clear();
    events_.bodies.clear();
    view_->evaluate_script("send(" + std::to_string(c.size) + ", " +
                           (c.as_blob ? "true" : "false") + ", " + (c.zeros ? "true" : "false") +
                           ")");
    // A body of hundreds of MiB takes the browser and the pipe a while.
    ASSERT_TRUE(run_until([&] { return !events_.messages.empty(); }, std::chrono::seconds(120)))
        << "no answer";
    if (c.size <= kMaxRequestBody) {
      EXPECT_EQ(events_.messages[0], "200 ");
      ASSERT_EQ(events_.bodies.size(), 1u);
      EXPECT_EQ(events_.bodies[0].size(), c.size);
      EXPECT_TRUE(events_.bodies[0] == expected(c.size, c.zeros)) << "the body arrived changed";
    } else {
      EXPECT_EQ(events_.messages[0], "413 " + std::string(kBodyTooLargeText));
      EXPECT_TRUE(events_.bodies.empty()) << "an over-limit body reached the shell";
    }
  }
}

}  // namespace
}  // namespace quenora::host::chromium
