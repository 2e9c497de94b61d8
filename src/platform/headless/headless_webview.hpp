// A web view of the headless host: what the shell asks of it is kept for a
// test to inspect, and a test does what a page or the engine would.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/host.hpp"

namespace quenora::host::headless {

class HeadlessHost;
class HeadlessWindow;

class HeadlessWebView final : public NativeWebView {
 public:
  HeadlessWebView(HeadlessHost& host, WebViewOptions options, WebViewEvents& events);
  ~HeadlessWebView() override;

  // ---- NativeWebView ----
  void evaluate_script(const std::string& script) override;
  void reload() override;
  WebViewBounds bounds() const override { return bounds_; }
  void set_bounds(const WebViewBounds& bounds) override { bounds_ = bounds; }
  void set_auto_resize(bool follow) override { auto_resize_ = follow; }
  void set_visible(bool visible) override { visible_ = visible; }
  void focus() override { focused_ = true; }
  void set_zoom(double factor) override { zoom_ = factor; }
  void set_background_color(std::optional<std::uint32_t> rgba) override { background_ = rgba; }
  void clear_browsing_data() override { ++data_clears_; }
  void close() override;
  void run_editing_command(EditingCommand command) override { editing_.push_back(command); }

  // ---- what a test inspects ----
  const WebViewOptions& options() const { return options_; }
  // Editing commands run so far, oldest first.
  const std::vector<EditingCommand>& editing_commands() const { return editing_; }
  const std::string& label() const { return options_.label; }
  const std::string& url() const { return url_; }
  bool closed() const { return closed_; }
  bool auto_resize() const { return auto_resize_; }
  bool visible() const { return visible_; }
  bool focused() const { return focused_; }
  double zoom() const { return zoom_; }
  std::optional<std::uint32_t> background_color() const { return background_; }  // 0xRRGGBBAA
  int data_clears() const { return data_clears_; }
  // Scripts evaluated so far, oldest first.
  const std::vector<std::string>& evaluated() const { return evaluated_; }
  std::vector<std::string> take_evaluated();

  // ---- what a page would do (call on the main thread) ----
  void post_message(const std::string& message);
  void post_message_from(const std::string& document_url, const std::string& message);
  // Sends a scheme request; the answer lands in `on_response` whenever the
  // shell gives it (possibly from a worker thread).
  void send_scheme_request(const std::string& scheme, HttpRequest request,
                           HttpResponder on_response);
  // A top-level navigation as a link would start it; false when refused.
  bool request_navigation(const std::string& url);
  // The engine's process fails as a crash would end it.
  void crash(const std::string& reason = "the web process crashed");
  int reloads() const { return reloads_; }
  void close_by_script();
  void set_element_fullscreen(bool fullscreen);

  void resize_to_window(PhysicalSize size);

 private:
  friend class HeadlessWindow;
  void detach();  // leaves the window's list
  HeadlessWindow* window_ = nullptr;
  WebViewOptions options_;
  WebViewEvents& events_;
  std::string url_;
  WebViewBounds bounds_;
  bool auto_resize_ = true;
  bool visible_ = true;
  bool focused_ = false;
  double zoom_ = 1.0;
  std::optional<std::uint32_t> background_;
  int data_clears_ = 0;
  int reloads_ = 0;
  bool closed_ = false;
  std::vector<std::string> evaluated_;
  std::vector<EditingCommand> editing_;
};

}  // namespace quenora::host::headless
