/*
 * Keeps the program's windows and their web views, and stands between the native side and the
 * bridge. Each ShellWindow receives the callbacks of its native window and web view; it turns
 * window events into events for pages and hands messages and scheme requests to the bridge's
 * handlers. The shell finds windows by label and web views by label or id, in maps guarded by
 * mutex_. That lock is let go before native objects or the bridge are called, since their
 * callbacks can come back and take it. Work on native objects from other threads goes through
 * run_on_main or the host's post.
 */
#include "host/shell.hpp"

#include <cstdio>

#include "host/webview_url.hpp"
#include "support/json.hpp"

namespace quenora::host {

namespace {

constexpr std::string_view kLabelRule =
    "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.";

// Bytes are tested as unsigned, so each byte of a non-ASCII character (0x80 and up) falls outside
// the ranges and the label is refused.
bool valid_label(const std::string& label) {
  for (unsigned char c : label) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '/' || c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// {"width":W,"height":H}: the order pages read it in, not the sorted one.
std::string size_json(PhysicalSize size) {
  return "{\"width\":" + std::to_string(size.width) + ",\"height\":" + std::to_string(size.height) +
         "}";
}

std::string label_json(const std::string& label) {
  return "{\"label\":" + Json(label).dump() + "}";
}

}  // namespace

// One window of the shell with its web view. It is the native side's
// listener for both and lives exactly as long as the native window.
class Shell::ShellWindow final : public WindowEvents, public WebViewEvents {
 public:
  ShellWindow(Shell& shell, app::WindowConfig record) : shell_(shell), record_(std::move(record)) {}

  const std::string& label() const { return record_.label; }
  const app::WindowConfig& record() const { return record_; }
  NativeWindow* native() const { return native_.get(); }
  NativeWebView* webview() const { return webview_.get(); }
  const bridge::WebViewRef& ref() const { return ref_; }

  // Makes the native window first and the web view inside it. An address that does not resolve
  // fails before anything native exists.
  Expected<void, std::string> build(const std::optional<RgbaImage>& icon) {
    bool https = record_.use_https_scheme;
    auto url = resolve_webview_url(record_.url, shell_.options_.frontend, https);
    if (!url) return Unexpected(url.error());
    // Set before the web view exists, because its first app scheme request is already answered
    // with this origin.
    origin_ = window_origin(*url, https);

    auto window = shell_.host_.create_window(record_, icon, *this);
    if (!window) return Unexpected(window.error());
    native_ = std::move(*window);

    WebViewSpec spec;
    spec.label = record_.label;
    spec.url = url->serialize();
    spec.use_https_scheme = https;
    // Points at this object's own copy of the record, not at the one the caller passed in.
    spec.record = &record_;
    spec.custom_schemes = {std::string(kIpcScheme), std::string(kAppScheme)};
    spec.init_scripts.emplace_back(bridge::kIpcMessageShim);
    if (shell_.options_.scripts != nullptr) {
      for (auto& script :
           bridge::build_webview_scripts(*shell_.options_.scripts, record_.label, record_.label,
                                         https, shell_.options_.freeze_prototype)) {
        spec.init_scripts.push_back(std::move(script.text));
      }
    }
    // Set before the web view is made, since callbacks during its creation already pass ref_ on.
    // The id is used up even if creation fails, so a later web view with the same label is still
    // told apart.
    ref_ = bridge::WebViewRef{record_.label, shell_.next_webview_id_++};
    auto webview = native_->create_webview(spec, *this);
    if (!webview) {
      // Without its web view the window is given up too; create_window then takes this object out
      // of the map.
      native_.reset();
      return Unexpected("failed to create webview: " + webview.error());
    }
    webview_ = std::move(*webview);
    return {};
  }

  // ---- WindowEvents ----
  void resized(PhysicalSize inner) override {
    shell_.emit_to(target(), "kavra://resize", size_json(inner));
  }
  void moved(PhysicalPosition outer) override {
    shell_.emit_to(target(), "kavra://move",
                   "{\"x\":" + std::to_string(outer.x) + ",\"y\":" + std::to_string(outer.y) + "}");
  }
  void focus_changed(bool focused) override {
    shell_.emit_to(target(), focused ? "kavra://focus" : "kavra://blur", "null");
  }
  void close_requested() override {
    // A page listening for close requests on this window holds it open.
    bool prevent = shell_.bridge_.events != nullptr &&
                   shell_.bridge_.events->has_page_listener("kavra://close-requested", label());
    // The event goes out in both cases. Whether a page holds the window was settled before it, so
    // a listener removed in answer to the event does not change the outcome.
    shell_.emit_to(target(), "kavra://close-requested", "null");
    if (!prevent && native_) native_->destroy();
  }
  void destroyed() override {
    // The shell forgets the window; this object is deleted by the shell.
    shell_.window_destroyed(label());
  }
  void scale_changed(double scale_factor, PhysicalSize inner) override {
    // dump() writes a scale of 1.5 as 1.5, where std::to_string would give 1.500000.
    shell_.emit_to(
        target(), "kavra://scale-change",
        "{\"scaleFactor\":" + Json(scale_factor).dump() + ",\"size\":" + size_json(inner) + "}");
  }
  void theme_changed(Theme theme) override {
    shell_.emit_to(target(), "kavra://theme-changed",
                   theme == Theme::Dark ? "\"dark\"" : "\"light\"");
  }
  void file_drag(const DragEvent& event) override {
    if (!record_.drag_drop_enabled) return;
    // The main window and its web view share one label: every listener of
    // that label hears about the drag.
    bridge::EventTarget drag_target = webview_ ? bridge::EventTarget::any_label(label()) : target();
    Json position = {{"x", event.x}, {"y", event.y}};
    std::string payload;
    std::string_view name;
    switch (event.kind) {
      case DragEvent::Kind::Enter:
      case DragEvent::Kind::Drop: {
        Json paths = Json::array();
        for (const auto& path : event.paths) paths.push_back(path);
        try {
          payload = Json{{"paths", paths}, {"position", position}}.dump();
        } catch (const Json::exception&) {
          return;  // a path that is not valid Unicode: this one event is dropped
        }
        name = event.kind == DragEvent::Kind::Enter ? "kavra://drag-enter" : "kavra://drag-drop";
        break;
      }
      case DragEvent::Kind::Over:
        payload = Json{{"position", position}}.dump();
        name = "kavra://drag-over";
        break;
      case DragEvent::Kind::Leave:
        payload = "null";
        name = "kavra://drag-leave";
        break;
    }
    shell_.emit_to(drag_target, name, std::move(payload));
  }

  // ---- WebViewEvents ----
  void message_posted(std::string document_url, std::string message) override {
    if (shell_.bridge_.messages != nullptr) {
      shell_.bridge_.messages->handle(ref_, std::move(document_url), std::move(message));
    }
  }
  void scheme_request(std::string scheme, HttpRequest request, HttpResponder respond) override {
    // With no IPC handler connected, an IPC request falls through to the 404 below instead of
    // staying unanswered.
    if (scheme == kIpcScheme && shell_.bridge_.ipc != nullptr) {
      shell_.bridge_.ipc->handle(ref_, std::move(request), std::move(respond));
    } else if (scheme == kAppScheme) {
      respond(answer_app_scheme(request, shell_.options_.assets, origin_));
    } else {
      HttpResponse response;
      response.status = 404;
      respond(std::move(response));
    }
  }
  bool navigation_starting(const std::string& url) override {
    if (shell_.bridge_.router == nullptr) return true;
    for (const auto& group : shell_.bridge_.router->groups()) {
      // One refusal is enough to stop the navigation; without a router nothing is held back.
      if (!group->allows_navigation(ref_, url)) return false;
    }
    return true;
  }
  void closed_by_script() override {
    // window.close() ends the web view only; the window stays open, empty.
    shell_.webview_gone(*this);
  }
  void fullscreen_element_changed(bool fullscreen) override {
    if (native_) native_->set_flag(WindowFlag::Fullscreen, fullscreen);
  }

  void drop_webview() { webview_.reset(); }
  void release_native() {
    // The web view goes before the window it was created in.
    webview_.reset();
    native_.reset();
  }

 private:
  bridge::EventTarget target() const { return bridge::EventTarget::window(label()); }

  Shell& shell_;
  app::WindowConfig record_;
  std::string origin_;
  bridge::WebViewRef ref_;
  // Declared before webview_: members are destroyed in reverse order, so plain destruction also
  // drops the web view first.
  std::unique_ptr<NativeWindow> native_;
  std::unique_ptr<NativeWebView> webview_;
};

Shell::Shell(Host& host, Options options) : host_(host), options_(std::move(options)) {}

Shell::~Shell() {
  std::map<std::string, std::unique_ptr<ShellWindow>> windows;
  {
    // The maps are emptied under the lock and the windows released outside it. If a release
    // reports destroyed(), window_destroyed can take the lock, finds no such label and returns
    // without sending events.
    std::lock_guard lock(mutex_);
    windows.swap(windows_);
    webviews_.clear();
    webview_windows_.clear();
  }
  for (auto& [label, window] : windows) window->release_native();
}

void Shell::connect(Bridge bridge) { bridge_ = std::move(bridge); }

Expected<void, std::string> Shell::create_window(const app::WindowConfig& record) {
  if (!valid_label(record.label)) return Unexpected("runtime error: " + std::string(kLabelRule));
  {
    std::lock_guard lock(mutex_);
    if (windows_.count(record.label) != 0) {
      return Unexpected("a window with label `" + record.label + "` already exists");
    }
    if (webviews_.count(record.label) != 0) {
      return Unexpected("a webview with label `" + record.label + "` already exists");
    }
  }
  auto window = std::make_unique<ShellWindow>(*this, record);
  ShellWindow* raw = window.get();
  // Registered before it is built: the native side may report events while
  // the window is being made.
  {
    std::lock_guard lock(mutex_);
    windows_[record.label] = std::move(window);
  }
  // Runs without the lock, as events reported during the build may look the window up.
  auto built = raw->build(options_.default_icon);
  if (!built) {
    std::lock_guard lock(mutex_);
    windows_.erase(record.label);
    return Unexpected(built.error());
  }
  {
    // The web view is entered only once it exists. Until then is_current says no for its ref, and
    // evaluate_script finds no window for its id and drops the script.
    std::lock_guard lock(mutex_);
    webviews_[raw->ref().label] = raw->ref();
    webview_windows_[raw->ref().id] = record.label;
  }
  // Sent after both maps are filled, so a listener that asks for the new label finds it.
  emit_to(bridge::EventTarget::any(), "kavra://window-created", label_json(record.label));
  emit_to(bridge::EventTarget::any(), "kavra://webview-created", label_json(raw->ref().label));
  return {};
}

// No code counts as 0, which is also how the program ends after its last window. From another
// thread the exit is only posted, so this call returns before it happens.
void Shell::request_exit(std::optional<int> code) {
  // Nothing in this program prevents an exit request.
  if (host_.is_main_thread()) {
    host_.exit(code.value_or(0));
  } else {
    host_.post([this, code] { host_.exit(code.value_or(0)); });
  }
}

void Shell::set_app_theme(std::optional<Theme> theme) {
  (void)run_on_main([&] {
    app_theme_ = theme;
    std::vector<ShellWindow*> windows;
    {
      std::lock_guard lock(mutex_);
      for (auto& [label, window] : windows_) windows.push_back(window.get());
    }
    // The lock covers only the collecting of the pointers: set_theme may report a theme change
    // straight back. A window still being built has no native side yet and is skipped.
    for (ShellWindow* window : windows) {
      // A window with a theme of its own keeps it.
      if (window->native() != nullptr && !window->record().theme)
        window->native()->set_theme(theme);
    }
  });
}

// Runs the job on the main thread and returns when it is finished; false means it never ran.
// Callers must not hold mutex_, because the jobs here lock it themselves.
bool Shell::run_on_main(const std::function<void()>& job) {
  if (host_.is_main_thread()) {
    job();
    return true;
  }
  struct Call {
    std::mutex mutex;
    std::condition_variable finished;
    bool started = false;
    bool done = false;
    bool abandoned = false;
  };
  // Shared, because a caller that gives up returns while the posted closure may still exist. The
  // job is held by reference: the closure touches it only after setting started, and from then on
  // the caller stays until done.
  auto call = std::make_shared<Call>();
  host_.post([call, &job] {
    {
      std::lock_guard lock(call->mutex);
      if (call->abandoned) return;
      call->started = true;
    }
    job();
    {
      std::lock_guard lock(call->mutex);
      call->done = true;
    }
    call->finished.notify_all();
  });
  // Once the loop has ended the job will never run: the caller gives up
  // instead of waiting for ever (a job already running is waited for).
  std::unique_lock lock(call->mutex);
  while (!call->done) {
    if (stopped_ && !call->started) {
      // started and abandoned are set under the same lock, so only one of them can win: either the
      // job runs and is waited for, or the closure returns without touching it.
      call->abandoned = true;
      return false;
    }
    // stop() sets its flag without notifying anyone, so the wait wakes every 20 ms to look at it.
    call->finished.wait_for(lock, std::chrono::milliseconds(20));
  }
  return true;
}

void Shell::stop() { stopped_ = true; }

// Gives true when the job ran, and nothing when the label is unknown, the window has no native
// side or the loop has stopped; it never gives false.
std::optional<bool> Shell::with_window(const std::string& label,
                                       const std::function<void(NativeWindow&)>& job) {
  bool found = false;
  (void)run_on_main([&] {
    ShellWindow* window = find_window(label);
    if (window == nullptr || window->native() == nullptr) return;
    found = true;
    job(*window->native());
  });
  if (!found) return std::nullopt;
  return true;
}

std::vector<std::string> Shell::window_labels() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> labels;
  for (const auto& [label, window] : windows_) labels.push_back(label);
  return labels;
}

// The pointer is used after the lock is released. with_window looks it up and uses it within one
// main-thread job, and a destroyed window's object is handed to a later posted job for release.
Shell::ShellWindow* Shell::find_window(const std::string& label) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

// The id decides, not the label alone: if "main" had id 4 and a new "main" has id 7, a ref that
// still carries 4 is no longer current.
bool Shell::is_current(const bridge::WebViewRef& webview) const {
  std::lock_guard lock(mutex_);
  auto it = webviews_.find(webview.label);
  return it != webviews_.end() && it->second.id == webview.id;
}

std::optional<std::string> Shell::window_label(const bridge::WebViewRef& webview) const {
  std::lock_guard lock(mutex_);
  auto it = webview_windows_.find(webview.id);
  if (it == webview_windows_.end()) return std::nullopt;
  return it->second;
}

std::vector<bridge::WebViewRef> Shell::webviews() const {
  std::lock_guard lock(mutex_);
  std::vector<bridge::WebViewRef> refs;
  for (const auto& [label, ref] : webviews_) refs.push_back(ref);
  return refs;
}

void Shell::evaluate_script(const bridge::WebViewRef& webview, std::string script) {
  // Runs on the main thread, where the native web view lives; one lookup of
  // the web view's window under the shell's lock.
  auto run = [this, webview](const std::string& text) {
    ShellWindow* window = nullptr;
    {
      std::lock_guard lock(mutex_);
      auto label = webview_windows_.find(webview.id);
      if (label == webview_windows_.end()) return;
      auto found = windows_.find(label->second);
      if (found != windows_.end()) window = found->second.get();
    }
    if (window != nullptr && window->webview() != nullptr) window->webview()->evaluate_script(text);
  };
  if (host_.is_main_thread()) {
    run(script);
  } else {
    // Not waited for. The window is looked up when the closure runs, so a script for a web view
    // that has gone by then is dropped.
    host_.post([run, script = std::move(script)] { run(script); });
  }
}

void Shell::webview_gone(ShellWindow& window) {
  bridge::WebViewRef ref = window.ref();
  {
    std::lock_guard lock(mutex_);
    auto it = webviews_.find(ref.label);
    // A newer web view may already hold this label; its entry has another id and stays.
    if (it != webviews_.end() && it->second.id == ref.id) webviews_.erase(it);
    webview_windows_.erase(ref.id);
  }
  window.drop_webview();
  if (bridge_.webview_closed) bridge_.webview_closed(ref);
}

void Shell::window_destroyed(const std::string& label) {
  // Takes over the object for the rest of this function. The label may be a reference into it, as
  // destroyed() passes its own, so every use of the label comes before the object is handed to the
  // posted release.
  std::unique_ptr<ShellWindow> window;
  bool last = false;
  {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return;
    window = std::move(it->second);
    windows_.erase(it);
  }
  webview_gone(*window);
  if (bridge_.window_closed) bridge_.window_closed(label);
  emit_to(bridge::EventTarget::window(label), "kavra://destroyed", "null");
  {
    std::lock_guard lock(mutex_);
    // Read only after the callbacks and the event, so a window opened in answer to them keeps the
    // program running.
    last = windows_.empty();
  }
  // The native window is already gone; its objects are released after the
  // host has finished reporting.
  host_.post(
      [window = std::shared_ptr<ShellWindow>(std::move(window))] { window->release_native(); });
  if (last) request_exit(std::nullopt);
}

void Shell::emit_to(const bridge::EventTarget& target, std::string_view event,
                    std::string payload) {
  // Events sent before a bridge is connected are dropped silently. The payload is JSON text
  // already and is passed on as it is.
  if (bridge_.events == nullptr) return;
  auto emitted = bridge_.events->emit_to(target, event, payload);
  if (!emitted) {
    // A string_view need not end in a null character, so the length is given with %.*s.
    std::fprintf(stderr, "quenora: the event %.*s could not be delivered: %s\n",
                 static_cast<int>(event.size()), event.data(), emitted.error().c_str());
  }
}

}  // namespace quenora::host
