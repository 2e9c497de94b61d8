#include "shell/shell.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdio>

#include "shell/webview_url.hpp"
#include "shell/window_options.hpp"
#include "support/error_text.hpp"

namespace quenora::shell {

// Reading the characters as unsigned char puts the bytes of non-ASCII text above 'z', so they fail
// whatever the locale.
bool valid_label(std::string_view label) {
  if (label.empty()) return false;
  for (unsigned char c : label) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '/' || c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// ---------------------------------------------------------------- web view

void ShellWebView::message_posted(std::string document_url, std::string message) {
  if (shell_.traffic_)
    shell_.traffic_->message_posted(ref_, std::move(document_url), std::move(message));
}

// Without connected traffic the request is still answered, so the page is not left waiting for a
// response.
void ShellWebView::scheme_request(std::string scheme, HttpRequest request, HttpResponder respond) {
  if (shell_.traffic_ == nullptr) {
    HttpResponse response;
    response.status = 404;
    return respond(std::move(response));
  }
  shell_.traffic_->scheme_request(ref_, origin_, scheme, std::move(request), std::move(respond));
}

bool ShellWebView::navigation_starting(const std::string& url) {
  return shell_.traffic_ == nullptr || shell_.traffic_->allows_navigation(ref_, url);
}

// A new page in the same web view gets a new document number, which makes every ref to the
// previous page stale at once. The old ref is copied first because the listener must learn which
// document ended, and it is told after the lock is released, so it can call is_current or
// document_url itself.
void ShellWebView::document_started(const std::string& url) {
  WebViewRef ended;
  {
    std::lock_guard lock(shell_.mutex_);
    ended = ref_;
    ref_.document = shell_.next_document_++;
    document_url_ = url;
  }
  if (shell_.traffic_) shell_.traffic_->document_ended(ended);
}

void ShellWebView::process_failed(const std::string& reason) {
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(failures_, [&](auto at) { return now - at > Shell::kFailureWindow; });
  failures_.push_back(now);
  if (static_cast<int>(failures_.size()) >= Shell::kFailureLimit) {
    std::fprintf(stderr,
                 "quenora: the page of web view %s stopped (%s) %d times in a short while; "
                 "it is not reloaded again\n",
                 ref_.label.c_str(), reason.c_str(), Shell::kFailureLimit);
    if (native_) native_->page_given_up(reason);
    return;
  }
  std::fprintf(stderr, "quenora: the page of web view %s stopped (%s); reloading it\n",
               ref_.label.c_str(), reason.c_str());
  if (native_) native_->reload();
}

void ShellWebView::closed_by_script() {
  // window.close() ends the web view only; the window stays open, empty.
  shell_.webview_gone(*this);
}

// Needs a native web view, as native_ is used untested. The native side closes first because
// webview_gone only does the bookkeeping and sends the object off to be deleted.
void ShellWebView::close() {
  native_->close();
  shell_.webview_gone(*this);
}

// Goes straight to the native window and not through ShellWindow::set_flag, so recorded_flags_
// keeps its earlier value.
void ShellWebView::fullscreen_element_changed(bool fullscreen) {
  window_.native().set_flag(host::WindowFlag::Fullscreen, fullscreen);
}

// ---------------------------------------------------------------- window

ShellWindow::ShellWindow(Shell& shell, const host::WindowOptions& options, bool drag_drop)
    : shell_(shell),
      label_(options.label),
      drag_drop_(drag_drop),
      own_theme_(options.theme.has_value()),
      size_limits_(options.limits) {
  // What the window was made with is what an unsupported flag reads back.
  recorded_flags_ = {
      {host::WindowFlag::Visible, options.visible},
      {host::WindowFlag::Focused, options.visible && options.focus},
      {host::WindowFlag::Maximized, options.maximized},
      {host::WindowFlag::Minimized, false},
      {host::WindowFlag::Fullscreen, options.fullscreen},
      {host::WindowFlag::Resizable, options.resizable},
      {host::WindowFlag::Maximizable, options.maximizable},
      {host::WindowFlag::Minimizable, options.minimizable},
      {host::WindowFlag::Closable, options.closable},
      {host::WindowFlag::Decorated, options.decorations},
      {host::WindowFlag::Shadow, options.shadow},
      {host::WindowFlag::AlwaysOnTop, options.always_on_top},
      {host::WindowFlag::AlwaysOnBottom, options.always_on_bottom},
      {host::WindowFlag::ContentProtected, options.content_protected},
      {host::WindowFlag::SkipTaskbar, options.skip_taskbar},
      {host::WindowFlag::Focusable, options.focusable},
      {host::WindowFlag::Enabled, true},
      {host::WindowFlag::CursorGrab, false},
      {host::WindowFlag::CursorVisible, true},
      {host::WindowFlag::IgnoreCursorEvents, false},
      {host::WindowFlag::VisibleOnAllWorkspaces, options.visible_on_all_workspaces},
  };
}

// Asks the native window where it can tell, and otherwise returns the last value set here. The
// at() call throws for a flag without an entry, so a new WindowFlag also needs a line in the
// constructor's table.
bool ShellWindow::flag(host::WindowFlag flag) const {
  if (native_->supports(flag)) return native_->flag(flag);
  return recorded_flags_.at(flag);
}

void ShellWindow::set_flag(host::WindowFlag flag, bool value) {
  recorded_flags_[flag] = value;
  native_->set_flag(flag, value);
}

void ShellWindow::set_size_limits(const host::SizeLimits& limits) {
  size_limits_ = limits;
  native_->set_size_limits(limits);
}

// Passing nullopt gives up the window's own theme: it takes the application's current theme now,
// and the cleared own_theme_ marks it as having no choice of its own.
void ShellWindow::set_theme(std::optional<Theme> theme) {
  own_theme_ = theme.has_value();
  native_->set_theme(theme ? theme : shell_.app_theme());
}

void ShellWindow::resized(host::PhysicalSize inner) {
  if (shell_.events_) shell_.events_->resized(label_, inner);
}

void ShellWindow::moved(host::PhysicalPosition outer) {
  if (shell_.events_) shell_.events_->moved(label_, outer);
}

void ShellWindow::focus_changed(bool focused) {
  if (shell_.events_) shell_.events_->focus_changed(label_, focused);
}

// The window is registered before the host has returned its native part, hence the test of native_
// as well as of the listener's answer.
void ShellWindow::close_requested() {
  // A page listening for close requests on this window holds it open.
  bool held = shell_.events_ && shell_.events_->close_requested(label_);
  if (!held && native_) native_->destroy();
}

void ShellWindow::destroyed() {
  // The shell forgets the window; this object is deleted by the shell.
  shell_.window_destroyed(*this);
}

void ShellWindow::scale_changed(double scale_factor, host::PhysicalSize inner) {
  if (shell_.events_) shell_.events_->scale_changed(label_, scale_factor, inner);
}

void ShellWindow::theme_changed(Theme theme) {
  if (shell_.events_) shell_.events_->theme_changed(label_, theme);
}

// The second argument tells the listener whether the window still has a web view; it is false once
// a script has closed the page and left the window empty.
void ShellWindow::file_drag(const host::DragEvent& event) {
  if (!drag_drop_ || shell_.events_ == nullptr) return;
  shell_.events_->file_drag(label_, !webviews_.empty(), event);
}

// Web views go before the native window that created them. A second call finds nothing left and
// does nothing.
void ShellWindow::release_native() {
  webviews_.clear();
  native_.reset();
}

// ---------------------------------------------------------------- shell

Shell::Shell(host::Host& host, Options options) : host_(host), options_(std::move(options)) {}

// The tables are emptied under the lock but the windows are released outside it. A destroyed
// report that arrives meanwhile can take the lock, finds no entry in window_destroyed and returns.
Shell::~Shell() {
  std::map<std::string, std::unique_ptr<ShellWindow>, std::less<>> windows;
  {
    std::lock_guard lock(mutex_);
    windows.swap(windows_);
    webviews_.clear();
    webview_windows_.clear();
  }
  for (auto& [label, window] : windows) window->release_native();
}

// Keeps only pointers, so both objects must outlive their use here. Connect before creating
// windows: build_webview asks for the init scripts once, while making the web view.
void Shell::connect(PageTraffic& traffic, ShellEvents& events) {
  traffic_ = &traffic;
  events_ = &events;
}

Expected<void, std::string> Shell::create_window(const shell::WindowConfig& record) {
  if (!valid_label(record.label)) return Unexpected(fill_text(kRuntimeError, {kLabelRule}));
  {
    std::lock_guard lock(mutex_);
    if (windows_.count(record.label) != 0) {
      return Unexpected(fill_text(kWindowLabelTaken, {record.label}));
    }
    if (webviews_.count(record.label) != 0) {
      return Unexpected(fill_text(kWebViewLabelTaken, {record.label}));
    }
  }
  const host::WindowOptions options = window_options(record, options_.default_icon);
  std::unique_ptr<ShellWindow> window(new ShellWindow(*this, options, record.drag_drop_enabled));
  ShellWindow* raw = window.get();
  // Registered before it is built: the native side may report events while
  // the window is being made.
  {
    std::lock_guard lock(mutex_);
    windows_[record.label] = std::move(window);
  }
  auto native = host_.create_window(options, *raw);
  if (native) {
    raw->native_ = std::move(*native);
    auto built = build_webview(*raw, record);
    if (!built) {
      raw->release_native();
      native = Unexpected(std::move(built).error());
    }
  }
  if (!native) {
    std::lock_guard lock(mutex_);
    windows_.erase(record.label);
    return Unexpected(std::move(native).error());
  }
  if (events_) {
    events_->window_created(record.label);
    events_->webview_created(record.label);
  }
  return {};
}

Expected<void, std::string> Shell::build_webview(ShellWindow& window,
                                                 const shell::WindowConfig& record) {
  const bool https = record.use_https_scheme;
  auto url = resolve_webview_url(record.url, options_.frontend, https);
  if (!url) return Unexpected(url.error());

  host::WebViewOptions options = webview_options(record);
  options.url = url->serialize();
  options.custom_schemes = {std::string(kIpcScheme), std::string(kAppScheme)};
  options.developer_tools = options_.developer_tools;
  options.application_identifier = options_.application_identifier;
  if (traffic_) options.init_scripts = traffic_->init_scripts(window.label(), options.label, https);

  WebViewRef ref{options.label, next_webview_id_++, next_document_++};
  std::unique_ptr<ShellWebView> webview(
      new ShellWebView(*this, window, ref, window_origin(*url, https), options.url));
  auto native = window.native().create_webview(options, *webview);
  if (!native) return Unexpected("failed to create webview: " + native.error());
  webview->native_ = std::move(*native);
  {
    std::lock_guard lock(mutex_);
    webviews_[ref.label] = webview.get();
    webview_windows_[ref.id] = window.label();
  }
  window.webviews_.push_back(std::move(webview));
  return {};
}

// True means that the exit was asked for, not that the loop has ended; off the main thread the
// call is only posted. Once stop has run the answer is false.
bool Shell::request_exit(std::optional<int> code) {
  if (stopped_) return false;
  // Nothing in this program prevents an exit request.
  if (host_.is_main_thread()) {
    host_.exit(code.value_or(0));
  } else {
    host_.post([this, code] { host_.exit(code.value_or(0)); });
  }
  return true;
}

void Shell::set_app_theme(std::optional<Theme> theme) {
  (void)run_on_main([&] {
    app_theme_ = theme;
    // Collected under the lock and used without it, so a native window that reports back during
    // set_theme does not meet a held lock. The pointers stay good because window_destroyed removes
    // windows on this same thread.
    std::vector<ShellWindow*> windows;
    {
      std::lock_guard lock(mutex_);
      for (auto& [label, window] : windows_) windows.push_back(window.get());
    }
    for (ShellWindow* window : windows) {
      if (window->native_ && window->follows_app_theme()) window->native().set_theme(theme);
    }
  });
}

bool Shell::run_on_main(const std::function<void()>& job) {
  if (host_.is_main_thread()) {
    job();
    return true;
  }
  // Guarded by the hand-off's mutex.
  struct Call {
    bool started = false;
    bool done = false;
    bool abandoned = false;
  };
  auto hand_off = hand_off_;
  auto call = std::make_shared<Call>();
  host_.post([hand_off, call, &job] {
    {
      std::lock_guard lock(hand_off->mutex);
      if (call->abandoned) return;
      call->started = true;
    }
    job();
    {
      std::lock_guard lock(hand_off->mutex);
      call->done = true;
    }
    hand_off->changed.notify_all();
  });
  // Once the loop has ended the job will never run: the caller gives up
  // instead of waiting for ever (a job already running is waited for).
  std::unique_lock lock(hand_off->mutex);
  hand_off->changed.wait(lock, [&] { return call->done || (hand_off->stopped && !call->started); });
  if (call->done) return true;
  call->abandoned = true;
  return false;
}

void Shell::stop() {
  stopped_ = true;
  {
    std::lock_guard lock(hand_off_->mutex);
    hand_off_->stopped = true;
  }
  hand_off_->changed.notify_all();
}

// An empty label means the window that hosts the caller. LoopClosed says that the job could not
// run at all, NotFound that the loop is alive but there is no such window, or its native part is
// not there yet.
Shell::Lookup Shell::with_window(const WebViewRef& caller, std::string_view label,
                                 const std::function<void(ShellWindow&)>& job) {
  Lookup outcome = Lookup::NotFound;
  bool ran = run_on_main([&] {
    ShellWindow* window = nullptr;
    if (label.empty()) {
      // window_label releases the lock before find_window takes it again; holding it across both
      // calls would block this thread on itself.
      auto host_label = window_label(caller);
      if (host_label) window = find_window(*host_label);
    } else {
      window = find_window(label);
    }
    if (window == nullptr || !window->native_) return;
    outcome = Lookup::Ran;
    job(*window);
  });
  return ran ? outcome : Lookup::LoopClosed;
}

Shell::Lookup Shell::with_webview(const WebViewRef& caller, std::string_view label,
                                  const std::function<void(ShellWebView&)>& job) {
  Lookup outcome = Lookup::NotFound;
  bool ran = run_on_main([&] {
    ShellWebView* webview = find_webview(label.empty() ? std::string_view(caller.label) : label);
    // Past this test a job can use native_ without checking it, as ShellWebView::close does.
    if (webview == nullptr || !webview->native_) return;
    outcome = Lookup::Ran;
    job(*webview);
  });
  return ran ? outcome : Lookup::LoopClosed;
}

std::vector<std::string> Shell::window_labels() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> labels;
  for (const auto& [label, window] : windows_) labels.push_back(label);
  return labels;
}

std::vector<std::string> Shell::webview_labels() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> labels;
  for (const auto& [label, webview] : webviews_) labels.push_back(label);
  return labels;
}

// The lock covers the lookup only. Use the pointer on the main thread, where windows are removed,
// or it may dangle.
ShellWindow* Shell::find_window(std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

ShellWebView* Shell::find_webview(std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto it = webviews_.find(label);
  return it == webviews_.end() ? nullptr : it->second;
}

// The whole ref must match, so one taken before a navigation fails although its label is still in
// the table.
bool Shell::is_current(const WebViewRef& webview) const {
  std::lock_guard lock(mutex_);
  auto it = webviews_.find(webview.label);
  return it != webviews_.end() && it->second->ref_ == webview;
}

// Compares the ref first, so a caller from an ended document gets nullopt and not the address of
// the page that replaced it.
std::optional<std::string> Shell::document_url(const WebViewRef& webview) const {
  std::lock_guard lock(mutex_);
  auto it = webviews_.find(webview.label);
  if (it == webviews_.end() || it->second->ref_ != webview) return std::nullopt;
  return it->second->document_url_;
}

// Looked up by id alone, so the answer survives navigations and ends when webview_gone erases the
// id.
std::optional<std::string> Shell::window_label(const WebViewRef& webview) const {
  std::lock_guard lock(mutex_);
  auto it = webview_windows_.find(webview.id);
  if (it == webview_windows_.end()) return std::nullopt;
  return it->second;
}

std::vector<WebViewRef> Shell::webviews() const {
  std::lock_guard lock(mutex_);
  std::vector<WebViewRef> refs;
  for (const auto& [label, webview] : webviews_) refs.push_back(webview->ref_);
  return refs;
}

// Does not wait for the script, unlike run_on_main. The ref is compared when the task runs and not
// when it is posted, so a navigation in between drops the script.
void Shell::evaluate_script(const WebViewRef& webview, std::string script) {
  // Runs on the main thread, where the native web view lives; one lookup
  // under the shell's lock.
  auto run = [this, webview](const std::string& text) {
    ShellWebView* target = nullptr;
    {
      std::lock_guard lock(mutex_);
      auto it = webviews_.find(webview.label);
      // A script for a document that has ended is dropped with it.
      if (it != webviews_.end() && it->second->ref_ == webview) target = it->second;
    }
    if (target != nullptr && target->native_) target->native_->evaluate_script(text);
  };
  if (host_.is_main_thread()) {
    run(script);
  } else {
    host_.post([run, script = std::move(script)] { run(script); });
  }
}

// Takes a web view out of the tables and out of its window, then tells the traffic listener. The
// ref is copied first because it is still needed after the object has been handed away.
void Shell::webview_gone(ShellWebView& webview) {
  const WebViewRef ref = webview.ref();
  {
    std::lock_guard lock(mutex_);
    auto it = webviews_.find(ref.label);
    // Comparing the pointer leaves the entry alone if the label already belongs to another web
    // view.
    if (it != webviews_.end() && it->second == &webview) webviews_.erase(it);
    webview_windows_.erase(ref.id);
  }
  // The native web view is already closed; its object goes after the host
  // has finished reporting.
  auto& list = webview.window_.webviews_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == &webview) {
      // The empty task only carries ownership: this function can be called from a method of the
      // object itself, so deletion has to wait until that call has returned. The shared_ptr keeps
      // the lambda copyable.
      host_.post([gone = std::shared_ptr<ShellWebView>(std::move(*it))] {});
      list.erase(it);
      break;
    }
  }
  if (traffic_) traffic_->webview_closed(ref);
}

void Shell::window_destroyed(ShellWindow& window) {
  const std::string label = window.label();
  std::unique_ptr<ShellWindow> owned;
  {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(label);
    // Covers a repeated report, a shell being torn down, and a label that now names another
    // window.
    if (it == windows_.end() || it->second.get() != &window) return;
    owned = std::move(it->second);
    windows_.erase(it);
  }
  while (!window.webviews_.empty()) webview_gone(*window.webviews_.back());
  // Listeners hear of the web views first, then of the closed window, then of the destroyed event;
  // by then the label is already free in the tables.
  if (traffic_) traffic_->window_closed(label);
  if (events_) events_->destroyed(label);
  bool last = false;
  {
    std::lock_guard lock(mutex_);
    // Read after the listeners have run, so a window opened by one of them keeps the program
    // going.
    last = windows_.empty();
  }
  // The native window is already gone; its objects are released after the
  // host has finished reporting.
  host_.post([gone = std::shared_ptr<ShellWindow>(std::move(owned))] { gone->release_native(); });
  // No code is given, so request_exit ends the loop with 0.
  if (last) request_exit(std::nullopt);
}

}  // namespace quenora::shell
