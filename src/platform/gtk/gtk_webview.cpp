#include "platform/gtk/gtk_webview.hpp"

#include <algorithm>
#include <cmath>

#include "host/scheme_url.hpp"
#include "platform/gtk/extension/webext_protocol.hpp"
#include "platform/gtk/gtk_browser_keys.hpp"
#include "platform/gtk/gtk_external_links.hpp"
#include "platform/gtk/gtk_main_queue.hpp"
#include "platform/gtk/gtk_permissions.hpp"
#include "platform/gtk/gtk_schemes.hpp"
#include "platform/gtk/gtk_util.hpp"

namespace quenora::host::gtk {
namespace {

constexpr const char* kNativeKey = "quenora-native-webview";

// The browser settings a window record asks for, where WebKit has them.
// Without an equivalent here: status bar (WebKit has none), browser
// accelerator keys and context menus (always WebKit's own), general autofill
// (WebKitGTK has no autofill), browser extensions, scroll-bar style,
// background throttling, additional browser arguments, link previews.
WebKitSettings* settings_for(const WebViewOptions& options) {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, !options.javascript_disabled);
  // The inspector only for a development build; never for the window
  // record's `devtools` setting.
  webkit_settings_set_enable_developer_extras(settings, options.developer_tools.inspector);
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_fullscreen(settings, TRUE);
  if (options.user_agent) webkit_settings_set_user_agent(settings, options.user_agent->c_str());
  return settings;
}

GdkRGBA rgba_color(std::uint32_t rgba) {
  return GdkRGBA{((rgba >> 24) & 0xff) / 255.0, ((rgba >> 16) & 0xff) / 255.0,
                 ((rgba >> 8) & 0xff) / 255.0, (rgba & 0xff) / 255.0};
}

GtkTargetList* uri_targets() {
  static GtkTargetList* list = [] {
    GtkTargetList* l = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_uri_targets(l, 0);
    return l;
  }();
  return list;
}

}  // namespace

Expected<std::unique_ptr<NativeWebView>, std::string> GtkNativeWebView::create(
    GtkOverlay* overlay, const WebViewOptions& spec, WebViewEvents& events,
    WindowEvents& window_events) {
  auto context = web_context_for(spec);
  if (!context) return Unexpected(std::move(context).error());
  if (auto registered = register_custom_schemes(*context, spec.custom_schemes); !registered) {
    return Unexpected(std::move(registered).error());
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  for (const auto& source : spec.init_scripts) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
  WebKitSettings* settings = settings_for(spec);
  WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);

  auto* widget = static_cast<WebKitWebView*>(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", *context, "user-content-manager", content,
                   "settings", settings, "website-policies", policies, nullptr));
  g_object_unref(policies);
  g_object_unref(settings);
  g_object_unref(content);

  std::unique_ptr<GtkNativeWebView> self(new GtkNativeWebView(overlay, events, window_events));
  self->view_ = widget;
  self->zoom_hotkeys_ = spec.zoom_hotkeys;
  self->developer_tools_ = spec.developer_tools;
  self->custom_schemes_ = spec.custom_schemes;
  g_object_set_data(G_OBJECT(widget), kNativeKey, self.get());

  if (spec.background_rgba) {
    GdkRGBA color = rgba_color(*spec.background_rgba);
    webkit_web_view_set_background_color(widget, &color);
  } else if (spec.transparent) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(widget, &clear);
  }

  g_signal_connect(widget, "decide-policy", G_CALLBACK(on_decide_policy), self.get());
  ask_permissions(widget, spec.url);
  g_signal_connect(widget, "load-changed", G_CALLBACK(on_load_changed), self.get());
  g_signal_connect(widget, "web-process-terminated", G_CALLBACK(on_process_terminated), self.get());
  g_signal_connect(widget, "create", G_CALLBACK(on_create), self.get());
  g_signal_connect(widget, "close", G_CALLBACK(on_close), self.get());
  g_signal_connect(widget, "enter-fullscreen", G_CALLBACK(on_enter_fullscreen), self.get());
  g_signal_connect(widget, "leave-fullscreen", G_CALLBACK(on_leave_fullscreen), self.get());
  g_signal_connect(widget, "user-message-received", G_CALLBACK(on_user_message), self.get());
  g_signal_connect(widget, "key-press-event", G_CALLBACK(on_key_press), self.get());
  add_browser_keys(widget, overlay);
  g_signal_connect(widget, "scroll-event", G_CALLBACK(on_scroll), self.get());
  g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), self.get());
  g_signal_connect(overlay, "get-child-position", G_CALLBACK(on_child_position), self.get());
  if (spec.drag_drop) self->enable_file_drops();

  gtk_overlay_add_overlay(overlay, GTK_WIDGET(widget));
  gtk_widget_show(GTK_WIDGET(widget));
  if (spec.bounds) {
    self->follow_window_ = false;
    self->set_bounds(*spec.bounds);
  }
  if (spec.focus) gtk_widget_grab_focus(GTK_WIDGET(widget));
  self->load(spec.url);
  return std::unique_ptr<NativeWebView>(std::move(self));
}

void GtkNativeWebView::on_process_terminated(WebKitWebView*,
                                             WebKitWebProcessTerminationReason reason,
                                             gpointer data) {
  auto* self = static_cast<GtkNativeWebView*>(data);
  const char* text = "the web process ended";
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      text = "the web process crashed";
      break;
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      text = "the web process exceeded its memory limit";
      break;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      text = "the web process was terminated";
      break;
  }
  self->events_.process_failed(text);
}

// WebKit reloads the document the view last committed. Before the first one
// has come in (a web process that died while the first page was still on
// its way) it has none and would load nothing: the address this object was
// last asked to load is loaded again instead.
void GtkNativeWebView::reload() {
  if (!view_) return;
  if (webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view_))) {
    webkit_web_view_reload(view_);
  } else if (!requested_address_.empty()) {
    load(requested_address_);
  }
}

GtkNativeWebView::GtkNativeWebView(GtkOverlay* overlay, WebViewEvents& events,
                                   WindowEvents& window_events)
    : overlay_(overlay), events_(events), window_events_(window_events) {}

GtkNativeWebView* GtkNativeWebView::from_widget(WebKitWebView* view) {
  return static_cast<GtkNativeWebView*>(g_object_get_data(G_OBJECT(view), kNativeKey));
}

GtkNativeWebView::~GtkNativeWebView() {
  if (!view_) return;
  GtkWidget* widget = GTK_WIDGET(view_);
  detach();
  gtk_widget_destroy(widget);
}

// Cuts every tie between the widget and this object.
void GtkNativeWebView::detach() {
  if (drag_leave_source_) g_source_remove(std::exchange(drag_leave_source_, 0));
  if (overlay_) g_signal_handlers_disconnect_by_data(overlay_, this);
  if (view_) {
    // WebKit makes the inspector when first asked for it, which a view
    // being destroyed cannot do: only one made already is looked at.
    if (WebKitWebViewBase* inspector = inspector_made_ ? webkit_web_inspector_get_web_view(
                                                             webkit_web_view_get_inspector(view_))
                                                       : nullptr) {
      g_signal_handlers_disconnect_by_data(inspector, this);
    }
    g_signal_handlers_disconnect_by_data(view_, this);
    g_object_set_data(G_OBJECT(view_), kNativeKey, nullptr);
  }
  view_ = nullptr;
  overlay_ = nullptr;
}

int GtkNativeWebView::scale() const {
  return view_ ? std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(view_))) : 1;
}

void GtkNativeWebView::deliver_scheme_request(std::string scheme, HttpRequest request,
                                              HttpResponder respond) {
  events_.scheme_request(std::move(scheme), std::move(request), std::move(respond));
}

// ---------------------------------------------------------------- signals

gboolean GtkNativeWebView::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                            WebKitPolicyDecisionType type, gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    return on_response_policy(WEBKIT_RESPONSE_POLICY_DECISION(decision), data);
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    // "mailto:" and the like: the desktop's, and the page stays.
    auto* self = static_cast<GtkNativeWebView*>(data);
    return hand_to_desktop(self->view_, WEBKIT_NAVIGATION_POLICY_DECISION(decision),
                           self->custom_schemes_);
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  // Links and scripts that ask for a new window open nothing.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// A refused load never commits, even where its response is in before the
// stop has reached the web process.
gboolean GtkNativeWebView::on_response_policy(WebKitResponsePolicyDecision* decision,
                                              gpointer data) {
  auto* self = static_cast<GtkNativeWebView*>(data);
  if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) return FALSE;
  if (!self->top_level_ || self->top_level_->allowed) return FALSE;
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  return TRUE;
}

// Navigation policy decisions do not say which frame navigates, so the shell
// is asked when a load of the top-level document starts (and again on each
// redirect), about the address the web process reported for it; a refusal
// stops that load and the current document stays.
void GtkNativeWebView::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<GtkNativeWebView*>(data);
  if (event == WEBKIT_LOAD_COMMITTED) {
    // A new document after all: what was held was meant for the old one.
    self->top_level_.reset();
    self->stopping_ = false;
    self->held_scripts_.clear();
    // The new document replaces the old one before any of its scripts run.
    const char* uri = webkit_web_view_get_uri(view);
    self->events_.document_started(uri ? uri : "");
    return;
  }
  if (event == WEBKIT_LOAD_FINISHED) {
    if (!std::exchange(self->stopping_, false)) return;
    for (auto& script : std::exchange(self->held_scripts_, {})) self->evaluate_script(script);
    return;
  }
  if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED) {
    self->top_level_load_starting(view, event == WEBKIT_LOAD_REDIRECTED);
  }
}

void GtkNativeWebView::top_level_load_starting(WebKitWebView* view, bool redirect) {
  const char* uri = webkit_web_view_get_uri(view);
  if (!uri) return;
  if (!redirect) {
    if (auto own = std::exchange(own_load_, std::nullopt); own && own->url == uri) {
      // The start of a load this object started: it knows the address.
      if (own->asked) {
        top_level_ = TopLevelLoad{std::move(own->address), true};
      } else {
        ask(own->address);
      }
      return;
    }
  }
  // WebKit's view may still show the current document's address; the web
  // process has reported the real one first.
  const std::string address = page_address_.empty() ? uri : page_address_;
  // The redirect of a held load that this object has started again already.
  if (redirect && own_load_ && own_load_->asked && own_load_->address == address) return;
  ask(address);
}

bool GtkNativeWebView::ask(const std::string& address) {
  const bool allowed = events_.navigation_starting(address);
  top_level_ = TopLevelLoad{address, allowed};
  if (!allowed) {
    stopping_ = true;
    webkit_web_view_stop_loading(view_);
  }
  return allowed;
}

// The web process holds back the page's load of a custom scheme's address.
// The shell was asked about it when it started (a redirect's target may be
// asked about here first, before WebKit reports the redirect). It is started
// again at the scheme's own URL unless it was refused or something else has
// started since. It starts again as a plain GET: a form's body does not come
// along.
void GtkNativeWebView::scheme_navigation(const std::string& address,
                                         const std::string& redirected_from) {
  if (!view_ || !top_level_ || !top_level_->allowed) return;
  if (top_level_->address != address) {
    if (redirected_from.empty() || top_level_->address != redirected_from) return;
    if (!ask(address)) return;
  }
  load(address, true);
}

GtkWidget* GtkNativeWebView::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;  // no new web view, no window
}

void GtkNativeWebView::on_close(WebKitWebView* view, gpointer) {
  // Close once WebKit has returned from its request.
  post_to_main([ref = Ref<WebKitWebView>::share(view)] {
    GtkNativeWebView* self = from_widget(ref.get());
    if (!self) return;
    GtkWidget* widget = GTK_WIDGET(self->view_);
    self->detach();
    gtk_widget_destroy(widget);
    self->events_.closed_by_script();
  });
}

gboolean GtkNativeWebView::on_enter_fullscreen(WebKitWebView* view, gpointer data) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (GTK_IS_WINDOW(toplevel)) gtk_window_fullscreen(GTK_WINDOW(toplevel));
  static_cast<GtkNativeWebView*>(data)->events_.fullscreen_element_changed(true);
  return FALSE;
}

gboolean GtkNativeWebView::on_leave_fullscreen(WebKitWebView* view, gpointer data) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (GTK_IS_WINDOW(toplevel)) gtk_window_unfullscreen(GTK_WINDOW(toplevel));
  static_cast<GtkNativeWebView*>(data)->events_.fullscreen_element_changed(false);
  return FALSE;
}

gboolean GtkNativeWebView::on_user_message(WebKitWebView*, WebKitUserMessage* message,
                                           gpointer data) {
  auto* self = static_cast<GtkNativeWebView*>(data);
  const char* name = webkit_user_message_get_name(message);
  if (g_strcmp0(name, webext::kConsoleMessage) == 0) {
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (!self->developer_tools_.console || !parameters ||
        !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sassu)"))) {
      return TRUE;
    }
    const char* level = nullptr;
    GVariantIter* list = nullptr;
    const char* source = nullptr;
    guint32 line = 0;
    g_variant_get(parameters, "(&sas&su)", &level, &list, &source, &line);
    std::vector<std::string> lines;
    const char* text = nullptr;
    while (g_variant_iter_next(list, "&s", &text)) lines.emplace_back(text);
    g_variant_iter_free(list);
    write_console_message(level, lines, source, line);
    return TRUE;
  }
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (g_strcmp0(name, webext::kPageAddress) == 0) {
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) return TRUE;
    const char* address = nullptr;
    g_variant_get(parameters, "(&s)", &address);
    self->page_address_ = address;
    return TRUE;
  }
  if (g_strcmp0(name, webext::kSchemeNavigation) == 0) {
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ss)"))) return TRUE;
    const char* address = nullptr;
    const char* from = nullptr;
    g_variant_get(parameters, "(&s&s)", &address, &from);
    self->scheme_navigation(address, from);
    return TRUE;
  }
  if (g_strcmp0(name, webext::kPostMessage) != 0) return FALSE;
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ss)"))) return TRUE;
  const char* url = nullptr;
  const char* text = nullptr;
  g_variant_get(parameters, "(&s&s)", &url, &text);
  self->events_.message_posted(url, text);
  return TRUE;
}

// A development build's keys: the inspector and reload. They come before the
// page sees the press, so a page cannot keep them for itself.
bool GtkNativeWebView::developer_key_press(GdkEventKey* event) {
  const DeveloperTools& tools = developer_tools_;
  if (!tools.inspector && !tools.reload_keys) return false;
  const char* name = gdk_keyval_name(gdk_keyval_to_upper(event->keyval));
  if (!name) return false;
  const DeveloperKey key =
      developer_key(name, event->state & GDK_CONTROL_MASK, event->state & GDK_SHIFT_MASK,
                    event->state & GDK_MOD1_MASK);
  if (key == DeveloperKey::Inspector && tools.inspector) {
    toggle_inspector();
    return true;
  }
  if (key == DeveloperKey::Reload && tools.reload_keys) {
    webkit_web_view_reload(view_);
    return true;
  }
  return false;
}

// The inspector keys close an inspector that is shown. Once shown, the
// inspector's own view has the focus (docked in the window or in a window of
// its own), so its presses of the keys count too.
void GtkNativeWebView::toggle_inspector() {
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_);
  inspector_made_ = true;
  if (webkit_web_inspector_get_web_view(inspector)) {
    webkit_web_inspector_close(inspector);
    return;
  }
  webkit_web_inspector_show(inspector);
  WebKitWebViewBase* shown = webkit_web_inspector_get_web_view(inspector);
  if (shown && !g_signal_handler_find(shown, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this)) {
    g_signal_connect(shown, "key-press-event", G_CALLBACK(on_inspector_key_press), this);
  }
}

gboolean GtkNativeWebView::on_inspector_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<GtkNativeWebView*>(data);
  const char* name = gdk_keyval_name(gdk_keyval_to_upper(event->keyval));
  if (!name || !self->view_ ||
      developer_key(name, event->state & GDK_CONTROL_MASK, event->state & GDK_SHIFT_MASK,
                    event->state & GDK_MOD1_MASK) != DeveloperKey::Inspector) {
    return FALSE;
  }
  self->toggle_inspector();
  return TRUE;
}

gboolean GtkNativeWebView::on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<GtkNativeWebView*>(data);
  if (self->developer_key_press(event)) return TRUE;
  if (!self->zoom_hotkeys_ || !(event->state & GDK_CONTROL_MASK)) return FALSE;
  double level = webkit_web_view_get_zoom_level(self->view_);
  switch (event->keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add:
      webkit_web_view_set_zoom_level(self->view_, std::min(5.0, level * 1.1));
      return TRUE;
    case GDK_KEY_minus:
    case GDK_KEY_KP_Subtract:
      webkit_web_view_set_zoom_level(self->view_, std::max(0.25, level / 1.1));
      return TRUE;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
      webkit_web_view_set_zoom_level(self->view_, 1.0);
      return TRUE;
    default:
      return FALSE;
  }
}

gboolean GtkNativeWebView::on_scroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
  auto* self = static_cast<GtkNativeWebView*>(data);
  if (!self->zoom_hotkeys_ || !(event->state & GDK_CONTROL_MASK)) return FALSE;
  double dy = 0;
  if (event->direction == GDK_SCROLL_UP) dy = -1;
  if (event->direction == GDK_SCROLL_DOWN) dy = 1;
  if (event->direction == GDK_SCROLL_SMOOTH) dy = event->delta_y;
  if (dy == 0) return FALSE;
  double level = webkit_web_view_get_zoom_level(self->view_);
  webkit_web_view_set_zoom_level(self->view_,
                                 std::clamp(dy < 0 ? level * 1.1 : level / 1.1, 0.25, 5.0));
  return TRUE;
}

void GtkNativeWebView::on_destroy(GtkWidget*, gpointer data) {
  static_cast<GtkNativeWebView*>(data)->detach();
}

gboolean GtkNativeWebView::on_child_position(GtkOverlay* overlay, GtkWidget* child,
                                             GdkRectangle* allocation, gpointer data) {
  auto* self = static_cast<GtkNativeWebView*>(data);
  if (!self->view_ || child != GTK_WIDGET(self->view_)) return FALSE;
  if (self->follow_window_) {
    allocation->x = 0;
    allocation->y = 0;
    allocation->width = gtk_widget_get_allocated_width(GTK_WIDGET(overlay));
    allocation->height = gtk_widget_get_allocated_height(GTK_WIDGET(overlay));
  } else {
    *allocation = self->bounds_;
  }
  return TRUE;
}

// ---------------------------------------------------------------- file drops

void GtkNativeWebView::enable_file_drops() {
  GtkWidget* widget = GTK_WIDGET(view_);
  // Drags from other programs that carry a URI list are ours; everything else
  // (drags inside the page) stays WebKit's.
  if (GtkTargetList* targets = gtk_drag_dest_get_target_list(widget)) {
    gtk_target_list_add_uri_targets(targets, 0);
  } else {
    gtk_drag_dest_set(widget, GtkDestDefaults(0), nullptr, 0, GDK_ACTION_COPY);
    gtk_drag_dest_set_target_list(widget, uri_targets());
  }
  g_signal_connect(widget, "drag-motion", G_CALLBACK(on_drag_motion), this);
  g_signal_connect(widget, "drag-leave", G_CALLBACK(on_drag_leave), this);
  g_signal_connect(widget, "drag-drop", G_CALLBACK(on_drag_drop), this);
  g_signal_connect(widget, "drag-data-received", G_CALLBACK(on_drag_data), this);
}

namespace {
bool is_file_drag(GtkWidget* widget, GdkDragContext* context) {
  return gtk_drag_get_source_widget(context) == nullptr &&
         gtk_drag_dest_find_target(widget, context, uri_targets()) != GDK_NONE;
}
}  // namespace

gboolean GtkNativeWebView::on_drag_motion(GtkWidget* widget, GdkDragContext* context, gint x,
                                          gint y, guint time, gpointer data) {
  auto* self = static_cast<GtkNativeWebView*>(data);
  if (!is_file_drag(widget, context)) return FALSE;
  if (self->drag_leave_source_) g_source_remove(std::exchange(self->drag_leave_source_, 0));
  self->drag_x_ = x;
  self->drag_y_ = y;
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  switch (self->drag_state_) {
    case DragState::None:
      // The paths come with the data; "enter" is reported when it arrives.
      self->drag_state_ = DragState::AwaitingEnterData;
      gtk_drag_get_data(widget, context, gtk_drag_dest_find_target(widget, context, uri_targets()),
                        time);
      break;
    case DragState::Inside:
      self->report_drag(DragEvent::Kind::Over, {}, x, y);
      break;
    default:
      break;
  }
  return TRUE;
}

void GtkNativeWebView::on_drag_leave(GtkWidget* widget, GdkDragContext* context, guint,
                                     gpointer data) {
  auto* self = static_cast<GtkNativeWebView*>(data);
  if (!is_file_drag(widget, context) || self->drag_state_ == DragState::None) return;
  g_signal_stop_emission_by_name(widget, "drag-leave");
  // GTK reports a leave right before a drop too: only a leave that no drop
  // follows at once is a real one.
  if (self->drag_leave_source_) return;
  self->drag_leave_source_ = g_idle_add(
      [](gpointer data) -> gboolean {
        auto* self = static_cast<GtkNativeWebView*>(data);
        self->drag_leave_source_ = 0;
        if (self->drag_state_ == DragState::None) return G_SOURCE_REMOVE;
        bool entered = self->drag_state_ == DragState::Inside;
        self->drag_state_ = DragState::None;
        if (entered) self->report_drag(DragEvent::Kind::Leave, {}, 0, 0);
        return G_SOURCE_REMOVE;
      },
      self);
}

gboolean GtkNativeWebView::on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                        guint time, gpointer data) {
  auto* self = static_cast<GtkNativeWebView*>(data);
  if (!is_file_drag(widget, context)) return FALSE;
  if (self->drag_leave_source_) g_source_remove(std::exchange(self->drag_leave_source_, 0));
  self->drag_x_ = x;
  self->drag_y_ = y;
  self->drag_state_ = DragState::AwaitingDropData;
  gtk_drag_get_data(widget, context, gtk_drag_dest_find_target(widget, context, uri_targets()),
                    time);
  return TRUE;
}

void GtkNativeWebView::on_drag_data(GtkWidget* widget, GdkDragContext* context, gint, gint,
                                    GtkSelectionData* selection, guint, guint time, gpointer data) {
  auto* self = static_cast<GtkNativeWebView*>(data);
  if (!is_file_drag(widget, context) || self->drag_state_ == DragState::None ||
      self->drag_state_ == DragState::Inside) {
    return;
  }
  g_signal_stop_emission_by_name(widget, "drag-data-received");

  std::vector<std::string> paths;
  if (gchar** uris = gtk_selection_data_get_uris(selection)) {
    for (gchar** uri = uris; *uri; ++uri) {
      if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr))
        paths.push_back(take_string(path));
    }
    g_strfreev(uris);
  }

  if (self->drag_state_ == DragState::AwaitingEnterData) {
    self->drag_state_ = DragState::Inside;
    self->report_drag(DragEvent::Kind::Enter, std::move(paths), self->drag_x_, self->drag_y_);
    return;
  }
  // The drop is consumed here: the page never sees the files.
  self->drag_state_ = DragState::None;
  gtk_drag_finish(context, TRUE, FALSE, time);
  self->report_drag(DragEvent::Kind::Drop, std::move(paths), self->drag_x_, self->drag_y_);
}

void GtkNativeWebView::report_drag(DragEvent::Kind kind, std::vector<std::string> paths, int x,
                                   int y) {
  DragEvent event;
  event.kind = kind;
  event.paths = std::move(paths);
  if (kind != DragEvent::Kind::Leave) {
    int s = scale();
    event.x = static_cast<double>(x) * s;
    event.y = static_cast<double>(y) * s;
  }
  window_events_.file_drag(event);
}

// ---------------------------------------------------------------- operations

void GtkNativeWebView::evaluate_script(const std::string& script) {
  if (!view_) return;
  if (stopping_) {
    held_scripts_.push_back(script);
    return;
  }
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void GtkNativeWebView::navigate(const std::string& url) {
  if (view_) load(url);
}

// A custom scheme's address (http(s)://<scheme>.localhost/...) is loaded at
// the scheme's own URL straight away. Left to the web process's mapping, the
// top-level request would turn into a redirect to another site: WebKit then
// moves the load into a new web process, loads it there a second time, and
// now and then that load never starts. The shell is still asked about the
// address it gave. Whatever the page had started is superseded.
void GtkNativeWebView::load(const std::string& address, bool asked) {
  requested_address_ = address;
  auto mapped = host::map_scheme_url(address, custom_schemes_);
  own_load_ = OwnLoad{mapped ? *mapped : address, address, asked};
  top_level_.reset();
  webkit_web_view_load_uri(view_, own_load_->url.c_str());
}

WebViewBounds GtkNativeWebView::bounds() const {
  if (!view_) return {};
  int s = scale();
  GdkRectangle r = bounds_;
  if (follow_window_ && overlay_) {
    r = {0, 0, gtk_widget_get_allocated_width(GTK_WIDGET(overlay_)),
         gtk_widget_get_allocated_height(GTK_WIDGET(overlay_))};
  }
  return {{to_physical(r.x, s), to_physical(r.y, s)},
          {static_cast<std::uint32_t>(std::max(0, r.width) * s),
           static_cast<std::uint32_t>(std::max(0, r.height) * s)}};
}

void GtkNativeWebView::set_bounds(const WebViewBounds& bounds) {
  if (!view_) return;
  int s = scale();
  bounds_ = {to_logical(bounds.position.x, s), to_logical(bounds.position.y, s),
             to_logical(bounds.size.width, s), to_logical(bounds.size.height, s)};
  follow_window_ = false;
  gtk_widget_queue_resize(GTK_WIDGET(view_));
}

void GtkNativeWebView::set_auto_resize(bool follow_window) {
  if (!view_ || follow_window_ == follow_window) return;
  // Stop following where the window has put the view so far.
  if (!follow_window) gtk_widget_get_allocation(GTK_WIDGET(view_), &bounds_);
  follow_window_ = follow_window;
  gtk_widget_queue_resize(GTK_WIDGET(view_));
}

void GtkNativeWebView::set_visible(bool visible) {
  if (view_) gtk_widget_set_visible(GTK_WIDGET(view_), visible);
}

void GtkNativeWebView::focus() {
  if (view_) gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void GtkNativeWebView::set_zoom(double factor) {
  if (view_ && factor > 0 && std::isfinite(factor)) webkit_web_view_set_zoom_level(view_, factor);
}

void GtkNativeWebView::set_background_color(std::optional<std::uint32_t> rgba) {
  if (!view_) return;
  GdkRGBA color = rgba ? rgba_color(*rgba) : GdkRGBA{1, 1, 1, 1};
  webkit_web_view_set_background_color(view_, &color);
}

void GtkNativeWebView::clear_browsing_data() {
  if (!view_) return;
  WebKitWebsiteDataManager* manager = webkit_web_view_get_website_data_manager(view_);
  webkit_website_data_manager_clear(manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, nullptr, nullptr);
}

void GtkNativeWebView::close() {
  if (!view_) return;
  GtkWidget* widget = GTK_WIDGET(view_);
  detach();
  gtk_widget_destroy(widget);
}

void GtkNativeWebView::run_editing_command(EditingCommand command) {
  if (!view_) return;
  const char* name = WEBKIT_EDITING_COMMAND_COPY;
  switch (command) {
    case EditingCommand::Copy:
      name = WEBKIT_EDITING_COMMAND_COPY;
      break;
    case EditingCommand::Cut:
      name = WEBKIT_EDITING_COMMAND_CUT;
      break;
    case EditingCommand::Paste:
      name = WEBKIT_EDITING_COMMAND_PASTE;
      break;
    case EditingCommand::SelectAll:
      name = WEBKIT_EDITING_COMMAND_SELECT_ALL;
      break;
    case EditingCommand::Undo:
      name = WEBKIT_EDITING_COMMAND_UNDO;
      break;
    case EditingCommand::Redo:
      name = WEBKIT_EDITING_COMMAND_REDO;
      break;
  }
  webkit_web_view_execute_editing_command(view_, name);
}

}  // namespace quenora::host::gtk
