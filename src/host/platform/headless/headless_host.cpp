/*
 * Keeps windows, web views, menus, monitors and the cursor as plain data in memory, and plays the
 * user, the page and the system through methods that call the event interfaces. The host runs a
 * job queue on the thread that last claimed the main role; other threads may post to it. Its mutex
 * covers the queue, the exit code and that thread's id, while window and menu state is touched
 * without it. Windows and menus register with the host by bare pointer and leave in their
 * destructors, so the host must outlive them.
 */
#include "host/platform/headless/headless_host.hpp"

#if defined(_WIN32)
#include "host/platform/win32/win32_thread.hpp"
#else
#include "host/platform/posix/posix_thread.hpp"
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quenora::host::headless {

namespace {
constexpr std::int32_t kFrameBorder = 1;  // physical pixels around the client area
constexpr std::int32_t kTitleBar = 30;

std::uint32_t to_physical(double logical, double scale) {
  // Negative sizes become 0 first, as a negative number would not fit the unsigned result. 100.5
  // at scale 1.5 is 150.75 and rounds to 151.
  return static_cast<std::uint32_t>(std::lround(std::max(0.0, logical) * scale));
}
}  // namespace

// ---------------------------------------------------------------- web view

HeadlessWebView::HeadlessWebView(HeadlessHost&, WebViewOptions options, WebViewEvents& events)
    : options_(std::move(options)), events_(events), url_(options_.url) {
  // Explicit bounds switch off auto_resize_, so resize_to_window leaves this view alone when the
  // window changes size.
  if (options_.bounds) {
    bounds_ = *options_.bounds;
    auto_resize_ = false;
  }
  background_ = options_.background_rgba;
}

void HeadlessWebView::evaluate_script(const std::string& script) {
  if (!closed_) evaluated_.push_back(script);
}

void HeadlessWebView::navigate(const std::string& url) {
  url_ = url;
  events_.document_started(url_);
}

void HeadlessWebView::reload() {
  ++reloads_;
  events_.document_started(url_);
}

void HeadlessWebView::crash(const std::string& reason) {
  if (!closed_) events_.process_failed(reason);
}

HeadlessWebView::~HeadlessWebView() { detach(); }

// Takes the view off its window's list by address. close() and the destructor both come here, so
// the null check lets the second call pass; it also covers a window that went first and cleared
// window_.
void HeadlessWebView::detach() {
  if (window_ == nullptr) return;
  auto& list = window_->webviews_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  window_ = nullptr;
}

void HeadlessWebView::close() {
  closed_ = true;
  detach();
}

std::vector<std::string> HeadlessWebView::take_evaluated() {
  std::vector<std::string> out;
  out.swap(evaluated_);
  return out;
}

void HeadlessWebView::post_message(const std::string& message) { post_message_from(url_, message); }

// The sender's address is the caller's choice and need not be url_, so a message can be posted as
// from another document. A closed view posts nothing.
void HeadlessWebView::post_message_from(const std::string& document_url,
                                        const std::string& message) {
  if (!closed_) events_.message_posted(document_url, message);
}

void HeadlessWebView::send_scheme_request(const std::string& scheme, HttpRequest request,
                                          HttpResponder on_response) {
  events_.scheme_request(scheme, std::move(request), std::move(on_response));
}

// Asks the listener first, which navigate() does not; a refusal leaves url_ alone and starts no
// document.
bool HeadlessWebView::request_navigation(const std::string& url) {
  if (!events_.navigation_starting(url)) return false;
  url_ = url;
  events_.document_started(url_);
  return true;
}

// The view is closed and off the window's list before the event goes out, so a listener that looks
// at the window no longer finds it there.
void HeadlessWebView::close_by_script() {
  closed_ = true;
  detach();
  events_.closed_by_script();
}

void HeadlessWebView::set_element_fullscreen(bool fullscreen) {
  events_.fullscreen_element_changed(fullscreen);
}

void HeadlessWebView::resize_to_window(PhysicalSize size) {
  if (auto_resize_) bounds_ = {{0, 0}, size};
}

// ---------------------------------------------------------------- window

HeadlessWindow::HeadlessWindow(HeadlessHost& host, const WindowOptions& record,
                               WindowEvents& events)
    : host_(host), events_(events), title_(record.title), icon_(record.icon) {
  auto primary = host.primary_monitor();
  scale_ = primary ? primary->scale_factor : 1.0;
  size_ = {to_physical(record.width, scale_), to_physical(record.height, scale_)};
  if (record.min_width || record.min_height) {
    min_size_ = PhysicalSize{to_physical(record.min_width.value_or(0), scale_),
                             to_physical(record.min_height.value_or(0), scale_)};
    size_.width = std::max(size_.width, min_size_->width);
    size_.height = std::max(size_.height, min_size_->height);
  }
  if (record.max_width || record.max_height) {
    max_size_ = PhysicalSize{to_physical(record.max_width.value_or(1e9), scale_),
                             to_physical(record.max_height.value_or(1e9), scale_)};
  }
  auto side = [this](const std::optional<double>& pixels) -> std::optional<std::uint32_t> {
    if (!pixels) return std::nullopt;
    return to_physical(*pixels, scale_);
  };
  // limits_ keeps each side as asked, empty if not given, whereas min_size_ and max_size_ fill a
  // missing side with a number to clamp against.
  limits_ = {side(record.min_width), side(record.min_height), side(record.max_width),
             side(record.max_height)};
  flags_[WindowFlag::Visible] = record.visible;
  flags_[WindowFlag::Focused] = record.visible && record.focus;
  flags_[WindowFlag::Maximized] = record.maximized;
  flags_[WindowFlag::Fullscreen] = record.fullscreen;
  flags_[WindowFlag::Resizable] = record.resizable;
  flags_[WindowFlag::Maximizable] = record.maximizable;
  flags_[WindowFlag::Minimizable] = record.minimizable;
  flags_[WindowFlag::Closable] = record.closable;
  flags_[WindowFlag::Decorated] = record.decorations;
  flags_[WindowFlag::Shadow] = record.shadow;
  flags_[WindowFlag::AlwaysOnTop] = record.always_on_top;
  flags_[WindowFlag::AlwaysOnBottom] = record.always_on_bottom;
  flags_[WindowFlag::ContentProtected] = record.content_protected;
  flags_[WindowFlag::SkipTaskbar] = record.skip_taskbar;
  flags_[WindowFlag::Focusable] = record.focusable;
  flags_[WindowFlag::Enabled] = true;
  flags_[WindowFlag::CursorVisible] = true;
  flags_[WindowFlag::VisibleOnAllWorkspaces] = record.visible_on_all_workspaces;
  theme_ = record.theme;
  // A position needs both coordinates; with only one, the center option decides. Centring must
  // follow the flags above, since the outer size depends on Decorated.
  if (record.x && record.y) {
    position_ = {static_cast<std::int32_t>(std::lround(*record.x * scale_)),
                 static_cast<std::int32_t>(std::lround(*record.y * scale_))};
  } else if (record.center) {
    center();
  }
  host_.windows_[record.label] = this;
}

HeadlessWindow::~HeadlessWindow() {
  // Views may live longer than the window; with window_ cleared, their detach() does not reach
  // into a list that is gone.
  for (auto* webview : webviews_) webview->window_ = nullptr;
  // Entries are matched by address, not by label: if a newer window took the same label, its entry
  // stays.
  for (auto it = host_.windows_.begin(); it != host_.windows_.end();) {
    it = it->second == this ? host_.windows_.erase(it) : std::next(it);
  }
}

PhysicalPosition HeadlessWindow::inner_position() const {
  if (!flag(WindowFlag::Decorated)) return position_;
  return {position_.x + kFrameBorder, position_.y + kTitleBar};
}

// The title bar takes the place of the top border, so a decorated 800 by 600 client area is 802 by
// 631 outside.
PhysicalSize HeadlessWindow::outer_size() const {
  if (!flag(WindowFlag::Decorated)) return size_;
  return {size_.width + 2 * kFrameBorder, size_.height + kTitleBar + kFrameBorder};
}

Theme HeadlessWindow::theme() const { return theme_.value_or(Theme::Light); }

bool HeadlessWindow::flag(WindowFlag flag) const {
  auto it = flags_.find(flag);
  return it != flags_.end() && it->second;
}

void HeadlessWindow::set_flag(WindowFlag flag, bool value) {
  flags_[flag] = value;
  if (flag == WindowFlag::Maximized && value) flags_[WindowFlag::Minimized] = false;
}

// Direct requests, simulated user resizes and new limits all end up here. The maximum is applied
// last, so it wins over a larger minimum: 500 and 300 give 300. A size that comes out unchanged
// resizes no view and reports nothing.
void HeadlessWindow::set_inner_size(PhysicalSize size) {
  if (min_size_) {
    size.width = std::max(size.width, min_size_->width);
    size.height = std::max(size.height, min_size_->height);
  }
  if (max_size_) {
    size.width = std::min(size.width, max_size_->width);
    size.height = std::min(size.height, max_size_->height);
  }
  if (size == size_) return;
  size_ = size;
  for (auto* webview : webviews_) webview->resize_to_window(size_);
  events_.resized(size_);
}

void HeadlessWindow::set_min_inner_size(std::optional<PhysicalSize> size) {
  limits_.min_width = size ? std::optional(size->width) : std::nullopt;
  limits_.min_height = size ? std::optional(size->height) : std::nullopt;
  min_size_ = size;
  // Clamps the present size to the new limit at once; removing a limit leaves the size alone.
  if (size) set_inner_size(size_);
}

void HeadlessWindow::set_max_inner_size(std::optional<PhysicalSize> size) {
  limits_.max_width = size ? std::optional(size->width) : std::nullopt;
  limits_.max_height = size ? std::optional(size->height) : std::nullopt;
  max_size_ = size;
  if (size) set_inner_size(size_);
}

void HeadlessWindow::set_size_limits(const SizeLimits& limits) {
  limits_ = limits;
  min_size_.reset();
  max_size_.reset();
  if (limits.min_width || limits.min_height) {
    // A side not given gets 0 here and UINT32_MAX below, which clamp nothing.
    min_size_ = PhysicalSize{limits.min_width.value_or(0), limits.min_height.value_or(0)};
  }
  if (limits.max_width || limits.max_height) {
    max_size_ =
        PhysicalSize{limits.max_width.value_or(UINT32_MAX), limits.max_height.value_or(UINT32_MAX)};
  }
  set_inner_size(size_);
}

std::optional<Monitor> HeadlessWindow::current_monitor() const {
  // The monitor holding the window's top-left corner, else the primary one.
  for (const auto& monitor : host_.monitors_) {
    // 64-bit sums keep a far-off position plus a large width from overflowing. The right and
    // bottom edges are exclusive: on a monitor 1920 wide at 0, x 1919 is inside and 1920 is not.
    const auto right = std::int64_t{monitor.position.x} + monitor.size.width;
    const auto bottom = std::int64_t{monitor.position.y} + monitor.size.height;
    if (position_.x >= monitor.position.x && position_.x < right &&
        position_.y >= monitor.position.y && position_.y < bottom) {
      return monitor;
    }
  }
  return host_.primary_monitor();
}

// Moving the window to the monitor's corner makes current_monitor() look there from then on. The
// position is set directly, so no move is reported, and the size stays.
void HeadlessWindow::set_fullscreen_on(const Monitor& monitor) {
  fullscreen_monitor_ = monitor.position;
  position_ = monitor.position;
  flags_[WindowFlag::Fullscreen] = true;
}

void HeadlessWindow::set_cursor_position(PhysicalPosition position) {
  // With a decorated window at 100, 50 the client area starts at 101, 80, so a position of 10, 10
  // puts the cursor at 111, 90 on the screen.
  const PhysicalPosition client = inner_position();
  host_.cursor_ = CursorPosition{static_cast<double>(client.x) + position.x,
                                 static_cast<double>(client.y) + position.y};
}

void HeadlessWindow::set_progress(const ProgressBar& bar) {
  // A field left out keeps its former value, so a percent alone does not touch the status.
  if (bar.status) progress_.status = bar.status;
  if (bar.percent) progress_.percent = bar.percent;
}

void HeadlessWindow::set_outer_position(PhysicalPosition position) {
  if (position == position_) return;
  position_ = position;
  events_.moved(position_);
}

void HeadlessWindow::center() {
  auto monitor = host_.primary_monitor();
  if (!monitor) return;
  PhysicalSize outer = outer_size();
  // The signed casts matter when the window is larger than the monitor: an unsigned difference
  // would wrap, while this gives a negative offset. An outer size of 802 by 631 on a 1920 by 1080
  // monitor at the origin lands at 559, 224.
  position_ = {monitor->position.x + (static_cast<std::int32_t>(monitor->size.width) -
                                      static_cast<std::int32_t>(outer.width)) /
                                         2,
               monitor->position.y + (static_cast<std::int32_t>(monitor->size.height) -
                                      static_cast<std::int32_t>(outer.height)) /
                                         2};
}

// destroyed_ is set before the event, so a second destroy() from the listener returns at once. The
// views are marked closed and cut loose first as well. The host still lists the window until its
// destructor runs.
void HeadlessWindow::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  for (auto* webview : webviews_) {
    webview->closed_ = true;
    webview->window_ = nullptr;
  }
  // The shell releases them while it hears of the destruction.
  webviews_.clear();
  menu_ = nullptr;
  events_.destroyed();
}

Expected<std::unique_ptr<NativeWebView>, std::string> HeadlessWindow::create_webview(
    const WebViewOptions& options, WebViewEvents& events) {
  auto webview = std::make_unique<HeadlessWebView>(host_, options, events);
  if (!options.bounds) webview->set_bounds({{0, 0}, size_});
  webview->window_ = this;
  webviews_.push_back(webview.get());
  return std::unique_ptr<NativeWebView>(std::move(webview));
}

HeadlessWebView* HeadlessWindow::webview() const {
  return webviews_.empty() ? nullptr : webviews_.front();
}

HeadlessWebView* HeadlessWindow::webview(const std::string& label) const {
  for (auto* webview : webviews_) {
    if (webview->label() == label) return webview;
  }
  return nullptr;
}

// The window does not own the menu, and null takes the bar away. The cast relies on the menu being
// one made by this host.
void HeadlessWindow::set_menu(NativeMenu* menu) { menu_ = static_cast<HeadlessMenu*>(menu); }

void HeadlessWindow::popup_menu(NativeMenu& menu, std::optional<PhysicalPosition> position) {
  popups_.push_back({static_cast<HeadlessMenu*>(&menu), position});
}

// Closing is only a request: the window lives on until destroy() is called.
void HeadlessWindow::user_close() {
  if (!destroyed_) events_.close_requested();
}

void HeadlessWindow::user_resize(PhysicalSize size) { set_inner_size(size); }

void HeadlessWindow::user_move(PhysicalPosition position) { set_outer_position(position); }

void HeadlessWindow::user_focus(bool focused) {
  if (flag(WindowFlag::Focused) == focused) return;
  flags_[WindowFlag::Focused] = focused;
  events_.focus_changed(focused);
}

void HeadlessWindow::change_scale(double scale) {
  if (scale <= 0 || scale == scale_) return;
  // The client area keeps its logical size: 800 by 600 going from 1.0 to 1.5 becomes 1200 by 900.
  // The new size travels with scale_changed, and no resized event is sent.
  double ratio = scale / scale_;
  scale_ = scale;
  size_ = {static_cast<std::uint32_t>(std::lround(size_.width * ratio)),
           static_cast<std::uint32_t>(std::lround(size_.height * ratio))};
  for (auto* webview : webviews_) webview->resize_to_window(size_);
  events_.scale_changed(scale_, size_);
}

void HeadlessWindow::change_system_theme(Theme theme) {
  // A theme set on the window overrides the system's, so the change is reported only without one.
  if (!theme_) events_.theme_changed(theme);
}

void HeadlessWindow::drag_files(const DragEvent& event) { events_.file_drag(event); }

// ---------------------------------------------------------------- host

HeadlessHost::HeadlessHost() : random_(std::random_device{}()) {
  main_thread_ = std::this_thread::get_id();
  monitors_.push_back(Monitor{"Headless-1", {1920, 1080}, {0, 0}, {0, 0}, {1920, 1040}, 1.0});
  cursor_ = CursorPosition{960, 540};
}

HeadlessHost::~HeadlessHost() {
  // Jobs left when the loop ended may own windows; they go while the host
  // that knows those windows still exists.
  std::deque<std::function<void()>> jobs;
  {
    std::lock_guard lock(mutex_);
    jobs.swap(jobs_);
  }
  // Destroyed outside the lock, since what a job holds may call back into the host, and one thread
  // cannot take mutex_ twice.
  jobs.clear();
}

// Whoever drives the queue becomes the main thread: run(), run_until() and run_until_idle() begin
// with this call, so is_main_thread() follows the latest of them.
void HeadlessHost::claim_main_thread() {
  std::lock_guard lock(mutex_);
  main_thread_ = std::this_thread::get_id();
}

// Runs at most one job. The caller holds the lock, which is given up while waiting and while the
// job runs, so the job can post or exit, and is held again on return. Without a deadline an empty
// queue gives false at once; with one, false means that time ran out or an exit was requested with
// nothing queued.
bool HeadlessHost::run_one(std::unique_lock<std::mutex>& lock,
                           std::optional<std::chrono::steady_clock::time_point> until) {
  if (jobs_.empty()) {
    if (!until) return false;
    if (!wake_.wait_until(lock, *until, [this] { return !jobs_.empty() || exit_code_; })) {
      return false;
    }
    if (jobs_.empty()) return false;
  }
  auto job = std::move(jobs_.front());
  jobs_.pop_front();
  lock.unlock();
  job();
  lock.lock();
  return true;
}

int HeadlessHost::run(std::function<void()> on_ready) {
  claim_main_thread();
  post(std::move(on_ready));
  std::unique_lock lock(mutex_);
  // An exit code stops the loop between jobs, and jobs still queued stay in the queue. If a code
  // was set before run(), not even on_ready is run.
  while (!exit_code_) {
    if (jobs_.empty()) {
      wake_.wait(lock, [this] { return !jobs_.empty() || exit_code_; });
      continue;
    }
    run_one(lock, std::nullopt);
  }
  return *exit_code_;
}

void HeadlessHost::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_all();
}

std::size_t HeadlessHost::queued_jobs() const {
  std::lock_guard lock(mutex_);
  return jobs_.size();
}

void HeadlessHost::exit(int code) {
  {
    std::lock_guard lock(mutex_);
    // The first code wins: exit(3) followed by exit(0) ends with 3.
    if (!exit_code_) exit_code_ = code;
  }
  wake_.notify_all();
}

bool HeadlessHost::is_main_thread() const {
  std::lock_guard lock(mutex_);
  return std::this_thread::get_id() == main_thread_;
}

bool HeadlessHost::run_on_own_thread(const char* name, std::size_t stack_size,
                                     const std::function<void()>& job) {
  // The headless host runs the unit tests on Linux and under Wine: the
  // thread is the system's own either way.
#if defined(_WIN32)
  return win32::run_on_own_thread(name, stack_size, job);
#else
  return posix::run_on_own_thread(name, stack_size, job);
#endif
}

void HeadlessHost::run_until_idle() {
  claim_main_thread();
  std::unique_lock lock(mutex_);
  // Also runs the jobs that jobs post, and takes no notice of an exit code. A job that keeps
  // posting itself would hold the caller here.
  while (run_one(lock, std::nullopt)) {
  }
}

bool HeadlessHost::run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  claim_main_thread();
  auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(mutex_);
  for (;;) {
    // done() runs unlocked, because it may ask the host something that takes mutex_. It is asked
    // before the clock is read, so even a timeout of 0 checks it once.
    lock.unlock();
    bool finished = done();
    lock.lock();
    if (finished) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Waits in slices of at most 5 ms, since done() may depend on something another thread changes
    // without posting a job. Near the deadline the slice is shorter.
    auto slice =
        std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
    run_one(lock, slice);
  }
}

bool HeadlessHost::exit_requested() const {
  std::lock_guard lock(mutex_);
  return exit_code_.has_value();
}

std::optional<int> HeadlessHost::exit_code() const {
  std::lock_guard lock(mutex_);
  return exit_code_;
}

Expected<std::unique_ptr<NativeWindow>, std::string> HeadlessHost::create_window(
    const WindowOptions& options, WindowEvents& events) {
  // A failure planted beforehand is used up by one call, so the next window is made normally.
  if (window_failure_) {
    std::string error = std::move(*window_failure_);
    window_failure_.reset();
    return Unexpected(std::move(error));
  }
  return std::unique_ptr<NativeWindow>(std::make_unique<HeadlessWindow>(*this, options, events));
}

Expected<std::unique_ptr<NativeMenu>, std::string> HeadlessHost::create_menu(const MenuSpec& menu,
                                                                             MenuEvents& events) {
  return std::unique_ptr<NativeMenu>(std::make_unique<HeadlessMenu>(*this, menu, events));
}

// ---------------------------------------------------------------- menu

HeadlessMenu::HeadlessMenu(HeadlessHost& host, MenuSpec spec, MenuEvents& events)
    : host_(host), spec_(std::move(spec)), events_(events) {
  host_.menus_.push_back(this);
}

HeadlessMenu::~HeadlessMenu() {
  auto& menus = host_.menus_;
  menus.erase(std::remove(menus.begin(), menus.end(), this), menus.end());
  // Windows hold a bare pointer to their menu, so those showing this one must let go of it now.
  for (auto* window : host_.windows()) {
    if (window->menu_ == this) window->menu_ = nullptr;
  }
}

namespace {
// Searches depth first and returns the first match. A disabled item is skipped with everything
// below it, and a submenu itself does not match, only what it holds. The pointer leads into items,
// so it is good only while they stay unchanged.
const MenuItemSpec* find_item(const std::vector<MenuItemSpec>& items,
                              const std::function<bool(const MenuItemSpec&)>& match) {
  for (const auto& item : items) {
    if (!item.enabled) continue;
    if (item.kind != MenuItemSpec::Kind::Submenu && match(item)) return &item;
    if (const auto* found = find_item(item.children, match)) return found;
  }
  return nullptr;
}
}  // namespace

bool HeadlessMenu::activate(const std::string& item_id) {
  const auto* item = find_item(
      spec_.items, [&](const MenuItemSpec& candidate) { return candidate.id == item_id; });
  if (item == nullptr) return false;
  events_.activated(item->id);
  return true;
}

// If two items share an accelerator, the first enabled one in menu order gets it.
bool HeadlessMenu::press(const MenuAccelerator& accelerator) {
  const auto* item = find_item(spec_.items, [&](const MenuItemSpec& candidate) {
    return candidate.accelerator && *candidate.accelerator == accelerator;
  });
  if (item == nullptr) return false;
  events_.activated(item->id);
  return true;
}

// The first monitor in the list counts as primary. The list may be empty, so callers have to cope
// with no answer.
std::optional<Monitor> HeadlessHost::primary_monitor() {
  if (monitors_.empty()) return std::nullopt;
  return monitors_.front();
}

void HeadlessHost::set_random_seed(std::uint64_t seed) {
  std::lock_guard lock(random_mutex_);
  random_.seed(seed);
}

void HeadlessHost::random_bytes(std::span<std::uint8_t> out) {
  std::lock_guard lock(random_mutex_);
  // One draw per byte, of which the shift keeps the top eight of 64 bits. After the same seed, two
  // calls for 4 bytes give the same bytes as one call for 8.
  for (auto& byte : out) byte = static_cast<std::uint8_t>(random_() >> 56);
}

std::optional<RgbaImage> HeadlessHost::program_icon(std::uint32_t width, std::uint32_t height) {
  // The icon is given out only at its exact size; nothing is scaled.
  if (!program_icon_ || width != program_icon_->width || height != program_icon_->height) {
    return std::nullopt;
  }
  return program_icon_;
}

Expected<std::string, std::string> HeadlessHost::program_path() {
  // A fixed Windows path on every platform, so the result does not depend on the machine.
  return std::string("C:\\Program Files\\Quenora\\quenora.exe");
}

Expected<std::string, std::string> HeadlessHost::current_directory() {
  if (!current_directory_)
    return Unexpected(std::string("The system cannot find the path specified. (os error 3)"));
  return *current_directory_;
}

std::optional<std::string> HeadlessHost::known_folder(KnownFolder folder) {
  const std::string home = "C:\\Users\\quenora";
  switch (folder) {
    case KnownFolder::Audio:
      return home + "\\Music";
    case KnownFolder::LocalAppData:
      return home + "\\AppData\\Local";
    case KnownFolder::RoamingAppData:
      return home + "\\AppData\\Roaming";
    case KnownFolder::Documents:
      return home + "\\Documents";
    case KnownFolder::Downloads:
      return home + "\\Downloads";
    case KnownFolder::Pictures:
      return home + "\\Pictures";
    case KnownFolder::Public:
      return std::string("C:\\Users\\Public");
    case KnownFolder::Videos:
      return home + "\\Videos";
    case KnownFolder::Desktop:
      return home + "\\Desktop";
    case KnownFolder::Profile:
      return home;
    case KnownFolder::Templates:
      return home + "\\AppData\\Roaming\\Microsoft\\Windows\\Templates";
  }
  return std::nullopt;
}

HeadlessWindow* HeadlessHost::window(const std::string& label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

std::vector<HeadlessWindow*> HeadlessHost::windows() const {
  std::vector<HeadlessWindow*> out;
  for (const auto& [label, window] : windows_) out.push_back(window);
  return out;
}

}  // namespace quenora::host::headless
