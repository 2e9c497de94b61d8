/*
 * Drives one browser page through its DevTools session and presents it as a web view. Commands
 * leave through send(), which drops them once the view is detached; protocol events come in
 * through event(), which keeps the record of script contexts and the document address, and passes
 * messages, navigations and scheme requests to the WebViewEvents object. A request for a custom
 * scheme is paused by the browser, rebuilt as an HttpRequest, and answered later from the main
 * loop. The shared alive_ flag lets such late answers notice that the view has gone.
 */
#include "platform/chromium/chromium_webview.hpp"

#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "host/scheme_url.hpp"
#include "platform/chromium/chromium_host.hpp"
#include "platform/chromium/chromium_window.hpp"
#include "platform/chromium/console_format.hpp"

namespace quenora::host::chromium {

// Builds one self-invoking script by splicing the binding names and the inspector flag into the
// text. The names land between single quotes unescaped, so they must hold no quote or backslash.
// With the inspector off, the spliced "false" turns on the block that suppresses the
// developer-tools keys and turns off the one that closes the tools; with it on, the reverse. In
// the browser-key table, Ctrl+Shift+W becomes "C" + "S" + 87, which matches the entry CS87.
std::string message_shim_script(const DeveloperTools& tools) {
  // The bindings are looked up when called: they are globals of every
  // context, present before any script of the document runs.
  return std::string(R"JS((() => {
  const post = globalThis[')JS") +
         kPostBinding + R"JS('];
  const close = globalThis[')JS" +
         kCloseBinding + R"JS('];
  const chrome = window.chrome || (window.chrome = {});
  if (!chrome.webview) {
    // A plain object, as the product's own: a page may wrap its function.
    Object.defineProperty(chrome, 'webview', {
      value: {
        postMessage(message) {
          if (typeof message === 'string' && typeof post === 'function') post(message);
        }
      }
    });
  }
  // Files and links dragged from other programs are the shell's, never the
  // page's: the browser would otherwise open a dropped file or link in place
  // of the page. A drag that started in this document stays the page's.
  if (window === window.top) {
    let ownDrag = false;
    window.addEventListener('dragstart', () => { ownDrag = true; }, true);
    window.addEventListener('dragend', () => { ownDrag = false; }, true);
    const has = (e, type) => Array.prototype.includes.call(e.dataTransfer.types, type);
    const isFileDrag = (e) => e.dataTransfer && (has(e, 'Files') || (!ownDrag && has(e, 'text/uri-list')));
    for (const type of ['dragenter', 'dragover', 'drop']) {
      window.addEventListener(type, (e) => {
        if (!isFileDrag(e)) return;
        e.preventDefault();
        e.stopImmediatePropagation();
        if (e.dataTransfer) e.dataTransfer.dropEffect = 'none';
      }, true);
    }
  }
  // The browser's own keys for what the product's web view does not do
  // (closing the window, new windows and tabs, saving or opening files,
  // full screen, zoom, the browser's own pages, menus and panes) do nothing,
  // in every frame: their default is prevented before the page's listeners
  // run, which still see them. Find, print, reload and history keep theirs,
  // and so do the editing keys. Ctrl+wheel zooms no more either. Entries are
  // the modifiers (C Ctrl, S Shift, A Alt) and the key code, as the
  // browser's accelerators name keys.
  {
    const browserKeys = new Set([
      // Ctrl: close, new window and tab, open, save, source, bookmark,
      // history, downloads, address bar and search, tabs, zoom, panes.
      'C87', 'C115', 'C78', 'C84', 'C79', 'C83', 'C85', 'C68', 'C72', 'C74', 'C76', 'C69', 'C75',
      'C49', 'C50', 'C51', 'C52', 'C53', 'C54', 'C55', 'C56', 'C57',
      'C97', 'C98', 'C99', 'C100', 'C101', 'C102', 'C103', 'C104', 'C105',
      'C33', 'C34', 'C9', 'C187', 'C189', 'C48', 'C107', 'C109', 'C96', 'C117',
      // Ctrl+Shift: close window, private window, reopen tab, bookmarks,
      // quit, clear browsing data, tab search, profiles, tabs, zoom.
      'CS87', 'CS78', 'CS84', 'CS79', 'CS66', 'CS68', 'CS81', 'CS46', 'CS65', 'CS77',
      'CS9', 'CS33', 'CS34', 'CS187', 'CS189',
      // Alt: address bar, the browser's menu, home page; Alt+Shift: feedback,
      // toolbar and bookmark focus.
      'A68', 'A69', 'A70', 'A36', 'AS73', 'AS84', 'AS66', 'AS65',
      // Shift+Esc: task manager; F1 help, F6 panes, F7 caret browsing, F10
      // menu, F11 full screen; the keyboard's search, favourites and home keys.
      'S27', 'S117', '112', '117', '118', '121', '122', '170', '171', '172',
    ]);
    window.addEventListener('keydown', (e) => {
      if (e.metaKey) return;
      const code = (e.ctrlKey ? 'C' : '') + (e.shiftKey ? 'S' : '') + (e.altKey ? 'A' : '') + e.keyCode;
      if (!browserKeys.has(code)) return;
      // In rich text, Ctrl+U underlines.
      if (code === 'C85' && e.target && e.target.isContentEditable) return;
      e.preventDefault();
    }, true);
    window.addEventListener('wheel', (e) => {
      if (e.ctrlKey) e.preventDefault();
    }, { capture: true, passive: false });
  }
  // The browser's developer-tools keys act unless the page prevents their
  // default: the shell leaves them to the browser in a development build
  // only. Reload keys stay the browser's, as on the product's engine.
  if (window === window.top && !)JS" +
         std::string(tools.inspector ? "true" : "false") + R"JS() {
    window.addEventListener('keydown', (e) => {
      const key = e.key.length === 1 ? e.key.toUpperCase() : e.key;
      if ((key === 'F12' && !e.ctrlKey && !e.shiftKey && !e.altKey && !e.metaKey) ||
          (e.ctrlKey && e.shiftKey && !e.altKey && (key === 'I' || key === 'J' || key === 'C'))) {
        e.preventDefault();
      }
    }, true);
  }
  // While the browser's developer tools are shown, their keys close them
  // (the host says when they are, through the function below).
  const closeInspector = globalThis[')JS" +
         kInspectorBinding + R"JS('];
  if (window === window.top && )JS" +
         std::string(tools.inspector ? "true" : "false") +
         R"JS( && typeof closeInspector === 'function') {
    let inspectorShown = false;
    Object.defineProperty(window, '__quenoraInspectorShown', {
      value: (shown) => { inspectorShown = shown === true; }
    });
    window.addEventListener('keydown', (e) => {
      if (!inspectorShown || e.altKey || e.metaKey) return;
      const key = e.key.length === 1 ? e.key.toUpperCase() : e.key;
      if ((key === 'F12' && !e.ctrlKey && !e.shiftKey) || (key === 'I' && e.ctrlKey && e.shiftKey)) {
        e.preventDefault();
        inspectorShown = false;
        closeInspector('');
      }
    }, true);
  }
  if (window === window.top && typeof close === 'function') {
    Object.defineProperty(window, 'close', {
      value: function close_() { close(''); },
      writable: true, configurable: true
    });
  }
})();)JS";
}

namespace {

// The names go to the browser as they are, in run_editing_command(), so their spelling and
// capitals matter.
std::string editing_command_name(EditingCommand command) {
  switch (command) {
    case EditingCommand::Copy:
      return "copy";
    case EditingCommand::Cut:
      return "cut";
    case EditingCommand::Paste:
      return "paste";
    case EditingCommand::SelectAll:
      return "selectAll";
    case EditingCommand::Undo:
      return "undo";
    case EditingCommand::Redo:
      return "redo";
  }
  // Reached only by a value outside the enumerators above.
  return "copy";
}

// The allow-origin header lets a page of another origin read this status and text; without it a
// cross-origin fetch would see only a network error.
HttpResponse too_large() {
  HttpResponse response;
  response.status = kBodyTooLargeStatus;
  response.headers.set("Content-Type", "text/plain");
  response.headers.set("Access-Control-Allow-Origin", "*");
  response.body = kBodyTooLargeText;
  return response;
}

}  // namespace

// The window is kept as a pointer, since orphan() has to clear it when the window goes first.
ChromiumWebView::ChromiumWebView(ChromiumHost& host, ChromiumWindow& window, WebViewEvents& events)
    : host_(host), window_(&window), events_(events), alive_(std::make_shared<bool>(true)) {}

// Sets the session up in an order that matters: the listener first, then the protocol domains,
// bindings, scripts and request patterns, and the navigation last, so that the first document
// already has all of them. Steps made with call() wait for the browser's reply and end the
// creation on an error; those made with send() report nothing back. On an early return the
// destructor closes the half-made view.
Expected<std::unique_ptr<ChromiumWebView>, std::string> ChromiumWebView::create(
    ChromiumHost& host, ChromiumWindow& window, const WebViewOptions& options,
    WebViewEvents& events) {
  std::unique_ptr<ChromiumWebView> self(new ChromiumWebView(host, window, events));
  self->session_ = window.session();
  self->main_frame_ = window.target();  // a page's main frame has its target's id
  self->custom_schemes_ = options.custom_schemes;
  auto& pipe = host.pipe();
  ChromiumWebView* raw = self.get();
  // Listening starts before Runtime.enable because that command reports the contexts that already
  // exist, and contexts_ has to record them. The callback holds a bare pointer, which detach()
  // makes harmless by having the pipe forget the session.
  pipe.listen(self->session_,
              [raw](const std::string& method, const Json& params) { raw->event(method, params); });

  auto call = [&](const char* method, Json params) -> Expected<Json, std::string> {
    auto result = pipe.call(method, std::move(params), self->session_);
    if (!result) return Unexpected(std::string(method) + ": " + result.error());
    return result;
  };
  for (const char* method : {"Page.enable", "Runtime.enable"}) {
    if (auto done = call(method, Json::object()); !done) return Unexpected(done.error());
  }
  const DeveloperTools& tools = options.developer_tools;
  std::vector<const char*> bindings = {kPostBinding, kCloseBinding};
  // Without this binding the shim finds no function under the name and installs no keys for
  // closing the tools.
  if (tools.inspector) bindings.push_back(kInspectorBinding);
  for (const char* name : bindings) {
    if (auto done = call("Runtime.addBinding", {{"name", name}}); !done) {
      return Unexpected(done.error());
    }
  }
  // The shim first, then the shell's scripts in their order; each runs in
  // every frame of every new document before the document's own scripts.
  self->console_ = tools.console;
  self->inspector_ = tools.inspector;
  std::vector<std::string> scripts = {message_shim_script(tools)};
  scripts.insert(scripts.end(), options.init_scripts.begin(), options.init_scripts.end());
  for (const auto& source : scripts) {
    auto done = call("Page.addScriptToEvaluateOnNewDocument", {{"source", source}});
    if (!done) return Unexpected(done.error());
  }
  // Requests for the custom schemes, and top-level documents (the
  // navigation check), are paused before they are sent.
  Json patterns = Json::array();
  for (const auto& scheme : options.custom_schemes) {
    for (const char* protocol : {"http://", "https://"}) {
      patterns.push_back({{"urlPattern", protocol + scheme + ".localhost*"}});
    }
  }
  // This also pauses the documents of child frames; request_paused() lets those through without
  // the navigation check.
  patterns.push_back({{"urlPattern", "*"}, {"resourceType", "Document"}});
  if (auto done = call("Fetch.enable", {{"patterns", patterns}}); !done) {
    return Unexpected(done.error());
  }
  if (options.javascript_disabled)
    self->send("Emulation.setScriptExecutionDisabled", {{"value", true}});
  if (options.user_agent)
    self->send("Emulation.setUserAgentOverride", {{"userAgent", *options.user_agent}});
  if (options.background_rgba) {
    // An explicit colour wins over the transparent option, whose 0 means all four channels at
    // zero, alpha included.
    self->set_background_color(options.background_rgba);
  } else if (options.transparent) {
    self->set_background_color(0u);
  }
  if (options.bounds) {
    self->bounds_ = options.bounds;
    // From here bounds() reports the stored rectangle instead of the window's inner size.
    self->follow_window_ = false;
  }
  if (options.focus) self->focus();
  self->navigate(options.url);
  return self;
}

// A view still attached closes its page first. One that was closed, detached or orphaned before
// skips that step, and an orphaned one has no window left to tell.
ChromiumWebView::~ChromiumWebView() {
  if (attached_) close();
  *alive_ = false;
  if (window_) window_->webview_destroyed(this);
}

// For a window that goes before its view: with the pointer cleared, the destructor and bounds() no
// longer reach into it.
void ChromiumWebView::orphan() {
  detach();
  window_ = nullptr;
}

// Cuts the view off from its session without touching the page. Clearing the alive_ flag makes
// answers already queued on the main loop return without effect, and with attached_ false send()
// drops whatever follows. A second call does nothing.
void ChromiumWebView::detach() {
  if (!attached_) return;
  attached_ = false;
  *alive_ = false;
  // The pipe is only asked for while the host is running.
  if (host_.running()) host_.pipe().forget(session_);
}

// Fire and forget: no reply is awaited, and after detach() or once the host has stopped the
// command is silently dropped. Callers therefore need no check of their own.
void ChromiumWebView::send(const std::string& method, Json params) {
  if (attached_ && host_.running()) host_.pipe().send(method, std::move(params), session_);
}

// ---------------------------------------------------------------- events

void ChromiumWebView::event(const std::string& method, const Json& params) {
  // Methods not named in this chain are ignored.
  if (method == "Fetch.requestPaused") {
    request_paused(params);
  } else if (method == "Runtime.bindingCalled") {
    binding_called(params);
  } else if (method == "Runtime.consoleAPICalled") {
    if (console_) console_called(params);
  } else if (method == "Runtime.exceptionThrown") {
    if (console_) exception_thrown(params);
  } else if (method == "Runtime.executionContextCreated") {
    const Json& context = params.value("context", Json::object());
    const Json& aux = context.value("auxData", Json::object());
    const int id = context.value("id", 0);
    // Missing fields give an empty frame id and a context that is not the default one, so
    // binding_called() will not accept calls from it.
    contexts_[id] = {aux.value("frameId", std::string()), aux.value("isDefault", false)};
    // A new document learns that the developer tools are already shown.
    if (inspector_ && contexts_[id].is_default && contexts_[id].frame == main_frame_ &&
        host_.developer_tools_shown()) {
      send("Runtime.evaluate",
           {{"expression", "globalThis.__quenoraInspectorShown?.(true)"}, {"contextId", id}});
    }
  } else if (method == "Runtime.executionContextDestroyed") {
    contexts_.erase(params.value("executionContextId", 0));
  } else if (method == "Runtime.executionContextsCleared") {
    contexts_.clear();
  } else if (method == "Page.frameNavigated") {
    const Json& frame = params.value("frame", Json::object());
    // Only child frames carry a parentId; their navigations leave the view's address alone.
    if (frame.contains("parentId")) return;
    main_frame_ = frame.value("id", main_frame_);
    document_url_ = frame.value("url", std::string()) + frame.value("urlFragment", std::string());
    events_.document_started(document_url_);
  } else if (method == "Page.navigatedWithinDocument") {
    // A fragment change or history.pushState keeps the document, so the address is updated without
    // announcing a new document.
    if (params.value("frameId", std::string()) == main_frame_) {
      document_url_ = params.value("url", document_url_);
    }
  }
}

void ChromiumWebView::crashed() {
  // The contexts died with the renderer. document_url_ stays, because reload() uses it to choose
  // between reloading and navigating again.
  contexts_.clear();
  events_.process_failed("the renderer process crashed");
}

void ChromiumWebView::binding_called(const Json& params) {
  auto context = contexts_.find(params.value("executionContextId", 0));
  // Only the page's own world of the current top-level document speaks for
  // the page; frames and older documents do not.
  if (context == contexts_.end() || !context->second.is_default ||
      context->second.frame != main_frame_) {
    return;
  }
  const std::string name = params.value("name", std::string());
  if (name == kPostBinding) {
    // The sender's address is the one tracked from navigation events, not something the page
    // states in its message.
    events_.message_posted(document_url_, params.value("payload", std::string()));
  } else if (name == kCloseBinding) {
    closed_by_script();
  } else if (name == kInspectorBinding && inspector_) {
    host_.close_developer_tools();
  }
}

// Tells the documents now loaded; event() does the same for a document that starts while the tools
// are shown. The "?." in the expression makes it do nothing in a context where the shim did not
// define the function.
void ChromiumWebView::developer_tools_shown(bool shown) {
  if (!inspector_) return;
  for (const auto& [id, context] : contexts_) {
    if (!context.is_default || context.frame != main_frame_) continue;
    send("Runtime.evaluate", {{"expression", std::string("globalThis.__quenoraInspectorShown?.(") +
                                                 (shown ? "true" : "false") + ")"},
                              {"contextId", id}});
  }
}

namespace {

// The first call frame's place: its URL and its line, counted from 1.
std::pair<std::string, std::uint32_t> first_frame(const Json& stack) {
  const Json frames = stack.value("callFrames", Json::array());
  if (!frames.is_array() || frames.empty() || !frames[0].is_object()) return {{}, 0};
  const int line = frames[0].value("lineNumber", -1);
  return {frames[0].value("url", std::string()),
          line >= 0 ? static_cast<std::uint32_t>(line) + 1 : 0};
}

}  // namespace

void ChromiumWebView::console_called(const Json& params) {
  const std::string type = params.value("type", std::string("log"));
  if (type == "endGroup") return;  // says nothing
  std::vector<std::string> lines = console_lines(params.value("args", Json::array()));
  const Json stack = params.value("stackTrace", Json::object());
  if (type == "trace") {
    // console.trace: the message, then where it was called from.
    for (const auto& frame : stack.value("callFrames", Json::array())) {
      if (!frame.is_object()) continue;
      const std::string name = frame.value("functionName", std::string());
      const std::string place = frame.value("url", std::string()) + ":" +
                                std::to_string(frame.value("lineNumber", 0) + 1) + ":" +
                                std::to_string(frame.value("columnNumber", 0) + 1);
      lines.push_back("at " + (name.empty() ? place : name + " (" + place + ")"));
    }
  }
  // The message is attributed to the innermost frame, for console.trace as well.
  auto [source, line] = first_frame(stack);
  write_console_message(console_level(type), lines, source, line);
}

void ChromiumWebView::exception_thrown(const Json& params) {
  const Json details = params.value("exceptionDetails", Json::object());
  // An exception carries its own address and line, so these are used rather than the first stack
  // frame. The line is shifted from 0-based to 1-based as in first_frame().
  const int line = details.value("lineNumber", -1);
  write_console_message("error", exception_lines(details), details.value("url", std::string()),
                        line >= 0 ? static_cast<std::uint32_t>(line) + 1 : 0);
}

void ChromiumWebView::request_paused(const Json& params) {
  // The browser holds the request under this id until it is continued, failed or fulfilled. Each
  // path below therefore ends in one of these commands, or in serve_scheme(), which sees to the
  // answer later.
  const std::string id = params.value("requestId", std::string());
  // Referred to, not copied: the request can hold a body of hundreds of MiB.
  static const Json kNoRequest = Json::object();
  auto found = params.find("request");
  const Json& request = found != params.end() && found->is_object() ? *found : kNoRequest;
  const std::string url =
      request.value("url", std::string()) + request.value("urlFragment", std::string());
  auto mapped = map_scheme_url(url, custom_schemes_);

  // The navigation check: a top-level document request waits here, before
  // anything is sent, and a refusal leaves the current document in place.
  if (params.value("resourceType", std::string()) == "Document" &&
      params.value("frameId", std::string()) == main_frame_ &&
      !params.contains("responseStatusCode") && !params.contains("responseErrorReason")) {
    // The shell judges the address as the browser has it, not the mapped one. A pause that already
    // carries a response status or error is past the sending stage and is excluded above, so it
    // does not ask the shell again.
    if (!events_.navigation_starting(url)) {
      send("Fetch.failRequest", {{"requestId", id}, {"errorReason", "Aborted"}});
      return;
    }
  }
  // Not one of the custom schemes: the request goes on to the browser's own loading unchanged.
  // This is the usual way out for ordinary documents, which are paused only because of the "*"
  // pattern.
  if (!mapped) {
    send("Fetch.continueRequest", {{"requestId", id}});
    return;
  }
  const std::string scheme = mapped->substr(0, mapped->find(':'));

  HttpRequest http;
  http.method = request.value("method", std::string("GET"));
  http.url = *mapped;
  auto header_list = request.find("headers");
  // find() gives access in place, where value() would copy the whole header object.
  const Json& headers =
      header_list != request.end() && header_list->is_object() ? *header_list : kNoRequest;
  for (const auto& [name, value] : headers.items()) {
    if (!value.is_string()) continue;
    // Repeated headers arrive joined by newlines.
    const std::string& text = value.get_ref<const std::string&>();
    std::size_t start = 0;
    for (;;) {
      std::size_t end = text.find('\n', start);
      // For "a\nb" the first pass adds "a" (0 to 1) and the second starts at 2 and adds "b". On
      // the last piece end is npos, and substr() cuts the oversized length at the end of the text.
      // A value without a newline, even an empty one, is added once.
      http.headers.add(name, text.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  // The body comes with the event, as binary entries (and once more as
  // text, which is not used). A body the event says is there but leaves out,
  // wholly or in part (an entry without bytes: a file or a stream), cannot be
  // read through the protocol: the request fails rather than reach the shell
  // with a body that is not the page's.
  if (request.value("hasPostData", false)) {
    auto entries = request.find("postDataEntries");
    if (entries == request.end() || !entries->is_array()) {
      send("Fetch.failRequest", {{"requestId", id}, {"errorReason", "Failed"}});
      return;
    }
    // Raw bytes (binary values of the pipe's CBOR), judged before copying.
    std::size_t size = 0;
    // This pass checks every entry and adds up the sizes before anything is copied; the copying
    // pass below relies on it when it reads "bytes" without looking again.
    for (const auto& entry : *entries) {
      auto bytes = entry.is_object() ? entry.find("bytes") : entry.end();
      if (!entry.is_object() || bytes == entry.end() || !bytes->is_binary()) {
        send("Fetch.failRequest", {{"requestId", id}, {"errorReason", "Failed"}});
        return;
      }
      size += bytes->get_binary().size();
    }
    // A body of exactly kMaxRequestBody bytes still passes. A larger one gets a real response, so
    // the page can read a status instead of a failed request.
    if (size > kMaxRequestBody) {
      answer(id, too_large());
      return;
    }
    // One allocation of the known total avoids repeated growth while the entries are appended.
    http.body.reserve(size);
    for (const auto& entry : *entries) {
      const auto& raw = entry["bytes"].get_binary();
      http.body.append(reinterpret_cast<const char*>(raw.data()), raw.size());
    }
  }
  serve_scheme(id, scheme, std::move(http));
}

namespace {

// Answers one paused request at most once, on the main loop. A responder
// dropped without an answer (a call the bridge refuses to answer, such as
// one with a wrong invoke key) fails the request at once: the page reads no
// answer and nothing of the request stays paused.
class PendingAnswer {
 public:
  using Deliver = std::function<void(std::optional<HttpResponse>)>;
  // A non-empty deliver_ means that the request is still unanswered. The loop is held by reference
  // and has to outlive this object.
  PendingAnswer(MainLoop& loop, Deliver deliver) : loop_(loop), deliver_(std::move(deliver)) {}
  ~PendingAnswer() {
    // Runs when the last holder lets go, so no lock is needed. Even the failure goes through
    // post(), because the last responder may be dropped on another thread.
    if (deliver_) loop_.post([deliver = std::move(deliver_)] { deliver(std::nullopt); });
  }
  void answer(HttpResponse response) {
    Deliver deliver;
    {
      std::lock_guard lock(mutex_);
      // Taking the callback out under the lock settles a race between two answers: the second
      // finds it empty and returns. It is set to null explicitly because a moved-from
      // std::function has no guaranteed state.
      deliver = std::move(deliver_);
      deliver_ = nullptr;
    }
    if (!deliver) return;
    // std::function requires a copyable callable; sharing the response means a copy of the job
    // copies a pointer and not the body.
    auto shared = std::make_shared<HttpResponse>(std::move(response));
    loop_.post([deliver = std::move(deliver), shared] { deliver(std::move(*shared)); });
  }

 private:
  MainLoop& loop_;
  std::mutex mutex_;
  Deliver deliver_;
};

}  // namespace

// Hands the request to the shell together with a responder that may be called later and from
// another thread. The delivery itself runs on the main loop, where it checks alive_ before it
// touches the view.
void ChromiumWebView::serve_scheme(const std::string& request_id, std::string scheme,
                                   HttpRequest request) {
  std::weak_ptr<bool> weak = alive_;
  auto pending = std::make_shared<PendingAnswer>(
      host_.loop(), [this, weak, request_id](std::optional<HttpResponse> response) {
        auto alive = weak.lock();
        // Two cases end here: the flag is gone because the view was destroyed, or it is false
        // because the view was detached but still exists.
        if (!alive || !*alive) return;
        if (response) {
          answer(request_id, *response);
        } else {
          send("Fetch.failRequest", {{"requestId", request_id}, {"errorReason", "Failed"}});
        }
      });
  // Copies of the responder share one PendingAnswer, so the first answer through any of them
  // counts, and the request fails only after the last copy is dropped unused.
  HttpResponder respond = [pending](HttpResponse response) {
    pending->answer(std::move(response));
  };
  events_.scheme_request(std::move(scheme), std::move(request), std::move(respond));
}

// Headers go out as a list of name and value pairs, so a repeated name such as Set-Cookie keeps
// its separate entries. The body is a binary value, which the CBOR pipe carries as raw bytes
// without base64.
void ChromiumWebView::answer(const std::string& request_id, const HttpResponse& response) {
  Json headers = Json::array();
  for (const auto& [name, value] : response.headers) {
    headers.push_back({{"name", name}, {"value", value}});
  }
  send("Fetch.fulfillRequest", {{"requestId", request_id},
                                {"responseCode", response.status},
                                {"responseHeaders", std::move(headers)},
                                {"body", Json::binary(std::vector<std::uint8_t>(
                                             response.body.begin(), response.body.end()))}});
}

void ChromiumWebView::closed_by_script() {
  // The web view goes; the window stays open, empty.
  close();
  // Comes last: no member is used after it.
  events_.closed_by_script();
}

// ---------------------------------------------------------------- operations

void ChromiumWebView::evaluate_script(const std::string& script) {
  // Without a context id the script runs in the main frame's default context. The reply is not
  // read, and "silent" keeps exceptions from being reported.
  send("Runtime.evaluate", {{"expression", script}, {"silent", true}, {"returnByValue", true}});
}

void ChromiumWebView::navigate(const std::string& url) {
  // Kept for reload(). close() sends its blank page directly, so that address does not end up
  // here.
  requested_url_ = url;
  send("Page.navigate", {{"url", url}});
}

// The browser reloads the document the page last committed. Before the first
// one has come in (a renderer that died while the first page was still on
// its way) that is the empty start document: the address last asked for is
// loaded again instead.
void ChromiumWebView::reload() {
  if ((document_url_.empty() || document_url_ == "about:blank") && !requested_url_.empty()) {
    navigate(requested_url_);
  } else {
    send("Page.reload");
  }
}

WebViewBounds ChromiumWebView::bounds() const {
  // A view that follows its window fills it from the origin; without a window its size is zero.
  if (bounds_ && !follow_window_) return *bounds_;
  return {{0, 0}, window_ ? window_->inner_size() : PhysicalSize{}};
}

void ChromiumWebView::focus() { send("Page.bringToFront"); }

void ChromiumWebView::set_zoom(double factor) {
  // Zero, negative and NaN factors fail the first test and infinity the second; the zoom then
  // stays as it was.
  if (factor > 0 && std::isfinite(factor)) {
    send("Emulation.setPageScaleFactor", {{"pageScaleFactor", factor}});
  }
}

// The colour is packed as 0xRRGGBBAA: 0x33669980 gives red 51, green 102, blue 153 and alpha 128 /
// 255, about 0.5. Without a value the override is lifted and the browser's default background
// returns.
void ChromiumWebView::set_background_color(std::optional<std::uint32_t> rgba) {
  if (!rgba) {
    send("Emulation.setDefaultBackgroundColorOverride");
    return;
  }
  send("Emulation.setDefaultBackgroundColorOverride", {{"color",
                                                        {{"r", (*rgba >> 24) & 0xff},
                                                         {"g", (*rgba >> 16) & 0xff},
                                                         {"b", (*rgba >> 8) & 0xff},
                                                         {"a", (*rgba & 0xff) / 255.0}}}});
}

void ChromiumWebView::clear_browsing_data() {
  send("Network.clearBrowserCache");
  send("Network.clearBrowserCookies");
  // Storage is cleared per origin: the current document's.
  std::size_t scheme_end = document_url_.find("://");
  // An address without "://", such as about:blank, has no origin to clear; the cache and cookies
  // have been cleared by then.
  if (scheme_end == std::string::npos) return;
  std::string origin = document_url_.substr(0, document_url_.find('/', scheme_end + 3));
  send("Storage.clearDataForOrigin", {{"origin", origin}, {"storageTypes", "all"}});
}

// The commands have to precede detach(), after which send() would drop them. The window is told
// last, when the view is already cut off; a repeated call returns at once and does not tell it
// again.
void ChromiumWebView::close() {
  if (!attached_) return;
  // The page stops being a web view of the shell: nothing is intercepted or
  // bound any more and an empty document replaces it.
  send("Fetch.disable");
  send("Runtime.removeBinding", {{"name", kPostBinding}});
  send("Runtime.removeBinding", {{"name", kCloseBinding}});
  send("Page.navigate", {{"url", "about:blank"}});
  detach();
  if (window_) window_->webview_closed(this);
}

void ChromiumWebView::run_editing_command(EditingCommand command) {
  // The engine's own editing command, as a key press carries it: not
  // document.execCommand, which Chromium refuses for the clipboard.
  const std::string name = editing_command_name(command);
  // The key press names no key and serves only to carry the command; the keyUp completes the pair.
  send("Input.dispatchKeyEvent", {{"type", "rawKeyDown"}, {"commands", Json::array({name})}});
  send("Input.dispatchKeyEvent", {{"type", "keyUp"}});
}

}  // namespace quenora::host::chromium
