// A WebKitWebView in a window's client area, made from a web-view spec.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/host.hpp"
#include "platform/gtk/gtk_util.hpp"

namespace quenora::host::gtk {

class GtkNativeWebView final : public NativeWebView {
 public:
  // Builds the web view inside `overlay` (the window's client area) and
  // starts loading `spec.url`. Files dragged onto the view are reported to
  // the window's events.
  static Expected<std::unique_ptr<NativeWebView>, std::string> create(GtkOverlay* overlay,
                                                                      const WebViewOptions& spec,
                                                                      WebViewEvents& events,
                                                                      WindowEvents& window_events);
  // The native side of a WebKit view of ours, or null.
  static GtkNativeWebView* from_widget(WebKitWebView* view);
  ~GtkNativeWebView() override;

  // A custom-scheme request of this view, already read in full.
  void deliver_scheme_request(std::string scheme, HttpRequest request, HttpResponder respond);

  void evaluate_script(const std::string& script) override;
  // Starts a top-level navigation to `url` as the host itself would (the
  // shell is asked first). Not part of the seam: the tests drive it.
  void navigate(const std::string& url);
  void reload() override;
  WebViewBounds bounds() const override;
  void set_bounds(const WebViewBounds& bounds) override;
  void set_auto_resize(bool follow_window) override;
  void set_visible(bool visible) override;
  void focus() override;
  void set_zoom(double factor) override;
  void set_background_color(std::optional<std::uint32_t> rgba) override;
  void clear_browsing_data() override;
  void close() override;
  void run_editing_command(EditingCommand command) override;

 private:
  GtkNativeWebView(GtkOverlay* overlay, WebViewEvents& events, WindowEvents& window_events);
  int scale() const;
  void detach();

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                   gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static void on_close(WebKitWebView*, gpointer self);
  static void on_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                    gpointer self);
  static gboolean on_enter_fullscreen(WebKitWebView*, gpointer self);
  static gboolean on_leave_fullscreen(WebKitWebView*, gpointer self);
  static gboolean on_user_message(WebKitWebView*, WebKitUserMessage*, gpointer self);
  static gboolean on_key_press(GtkWidget*, GdkEventKey*, gpointer self);
  bool developer_key_press(GdkEventKey* event);
  void toggle_inspector();
  static gboolean on_inspector_key_press(GtkWidget*, GdkEventKey*, gpointer self);
  static gboolean on_scroll(GtkWidget*, GdkEventScroll*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_child_position(GtkOverlay*, GtkWidget*, GdkRectangle*, gpointer self);

  // Loads the top-level document at `address`, the one the shell asks for
  // or a custom scheme's address the page asked for (`asked`: the shell's
  // navigation check has allowed it already).
  void load(const std::string& address, bool asked = false);
  // A top-level load starts or is redirected: the shell is asked about it.
  void top_level_load_starting(WebKitWebView* view, bool redirect);
  // Asks the shell about the top-level load in progress; a refusal stops it.
  bool ask(const std::string& address);
  // The page's own load of a custom scheme's address, held back by the web
  // process so that the view starts it again.
  void scheme_navigation(const std::string& address, const std::string& redirected_from);
  static gboolean on_response_policy(WebKitResponsePolicyDecision* decision, gpointer self);

  // File drops from the system, in place of WebKit's own drop handling.
  void enable_file_drops();
  static gboolean on_drag_motion(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer self);
  static void on_drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer self);
  static gboolean on_drag_drop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer self);
  static void on_drag_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint,
                           gpointer self);
  void report_drag(DragEvent::Kind kind, std::vector<std::string> paths, int x, int y);

  GtkOverlay* overlay_ = nullptr;
  WebKitWebView* view_ = nullptr;  // null once destroyed
  WebViewEvents& events_;
  WindowEvents& window_events_;
  std::vector<std::string> custom_schemes_;
  // A top-level load this object started, until WebKit reports its start:
  // the URL it was started at, the address it stands for (a custom scheme's
  // address is started at the scheme's own URL), and whether the shell has
  // been asked about it already.
  struct OwnLoad {
    std::string url;
    std::string address;
    bool asked = false;
  };
  std::optional<OwnLoad> own_load_;
  // The address of the last load this object started (what a reload loads
  // while no document has committed yet).
  std::string requested_address_;
  // The top-level document's address as the web process last reported it.
  // A load the page starts shows in WebKit's own events with the current
  // document's address; the web process reports the real one first.
  std::string page_address_;
  // The top-level load since its start or last redirect, until it commits
  // or another starts: the address the shell was asked about, and its
  // answer.
  struct TopLevelLoad {
    std::string address;
    bool allowed = false;
  };
  std::optional<TopLevelLoad> top_level_;
  // A refused load is being stopped: scripts wait until it has ended, so
  // they run in the document that stays, not in the stopping load.
  bool stopping_ = false;
  std::vector<std::string> held_scripts_;
  bool zoom_hotkeys_ = false;
  DeveloperTools developer_tools_;
  bool inspector_made_ = false;  // asked for the inspector once
  bool follow_window_ = true;
  GdkRectangle bounds_{};  // logical, used when not following the window

  enum class DragState { None, AwaitingEnterData, Inside, AwaitingDropData };
  DragState drag_state_ = DragState::None;
  int drag_x_ = 0;  // logical, relative to the view
  int drag_y_ = 0;
  guint drag_leave_source_ = 0;
};

}  // namespace quenora::host::gtk
