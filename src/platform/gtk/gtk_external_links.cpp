/*
 * Decides for one navigation whether its address belongs to the desktop, and if so cancels the
 * navigation before launching the default application.
 */
#include "platform/gtk/gtk_external_links.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include "host/external_links.hpp"
#include "platform/gtk/gtk_notice.hpp"

namespace quenora::host::gtk {

bool hand_to_desktop(WebKitWebView* view, WebKitNavigationPolicyDecision* decision,
                     const std::vector<std::string>& custom_schemes) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(decision);
  WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  // A navigation without an address also answers false, with the decision still untouched for the
  // caller.
  if (!uri || link_target(uri, custom_schemes) != LinkTarget::Desktop) return false;
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));

  GdkAppLaunchContext* context =
      gdk_display_get_app_launch_context(gtk_widget_get_display(GTK_WIDGET(view)));
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, G_APP_LAUNCH_CONTEXT(context), &error)) {
    GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(view));
    // Without an overlay as direct parent the failure goes unsaid; the answer stays true, since
    // the decision is already ignored.
    if (parent && GTK_IS_OVERLAY(parent)) {
      // The scheme comes without its colon ("tel:123" gives "tel"), is null if unparsable, and is
      // ours to free.
      gchar* scheme = g_uri_parse_scheme(uri);
      show_window_notice(
          GTK_OVERLAY(parent),
          std::string("Ninguna aplicaci\u00F3n abre los enlaces ") + (scheme ? scheme : "") + ":");
      g_free(scheme);
    }
    g_clear_error(&error);
  }
  g_object_unref(context);
  return true;
}

}  // namespace quenora::host::gtk
