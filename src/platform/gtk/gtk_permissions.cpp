/*
 * Decides WebKit permission requests by the origin of the page and the kind of access it wants. A
 * request from the application's origin is settled from a remembered answer or held until the user
 * answers a dialog; one from elsewhere is denied at once. Requests with the same origin and kind
 * share one dialog, even across views, because the answers and the waiting lists are kept for the
 * whole process. ask_permissions must run on a view first, as it stores the origin to compare with
 * and connects the handler.
 */
#include "platform/gtk/gtk_permissions.hpp"

#include <gtk/gtk.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/gtk_util.hpp"

namespace quenora::host::gtk {
namespace {

constexpr const char* kApplicationOrigin = "quenora-application-origin";

// Part of the key answers are stored under. Both devices together are a kind of their own, so
// allowing the camera alone does not settle a later request for camera and microphone.
enum class Kind { Notifications, Location, Clipboard, Camera, Microphone, CameraAndMicrophone };

const char* what_it_wants(Kind kind) {
  switch (kind) {
    case Kind::Notifications:
      return "mostrar notificaciones";
    case Kind::Location:
      return "conocer su ubicaci\u00F3n";
    case Kind::Clipboard:
      return "leer el portapapeles";
    case Kind::Camera:
      return "usar la c\u00E1mara";
    case Kind::Microphone:
      return "usar el micr\u00F3fono";
    case Kind::CameraAndMicrophone:
      return "usar la c\u00E1mara y el micr\u00F3fono";
  }
  return "";
}

// False means the request is not decided here, and `kind` is then left unset.
bool kind_of(WebKitPermissionRequest* request, Kind* kind) {
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
    *kind = Kind::Notifications;
  } else if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
    *kind = Kind::Location;
  } else if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
    *kind = Kind::Clipboard;
  } else if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    // Screen capture arrives as a user media request too, so it is sorted out before the camera
    // and microphone checks.
    if (webkit_user_media_permission_is_for_display_device(media)) return false;
    bool audio = webkit_user_media_permission_is_for_audio_device(media);
    bool video = webkit_user_media_permission_is_for_video_device(media);
    if (!audio && !video) return false;
    *kind = audio && video ? Kind::CameraAndMicrophone : video ? Kind::Camera : Kind::Microphone;
  } else {
    return false;
  }
  return true;
}

using Key = std::pair<std::string, Kind>;

// The answers of this run, and the requests waiting for a dialog's.
std::map<Key, bool>& answers() {
  static auto* map = new std::map<Key, bool>;
  return *map;
}
std::map<Key, std::vector<WebKitPermissionRequest*>>& waiting() {
  // Each pointer in a list holds a reference, released by settle_waiting once the request is
  // answered.
  static auto* map = new std::map<Key, std::vector<WebKitPermissionRequest*>>;
  return *map;
}

void settle(WebKitPermissionRequest* request, bool allow) {
  if (allow) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
}

// One dialog's question, until the dialog is gone.
struct Question {
  Key key;
};

// The requests waiting for `key` get `allow`.
void settle_waiting(const Key& key, bool allow) {
  auto found = waiting().find(key);
  if (found == waiting().end()) return;
  // The list leaves the map before any request is answered. A second call for the key then finds
  // nothing, and a request that arrives later starts a new list with its own dialog.
  auto pending = std::move(found->second);
  waiting().erase(found);
  for (WebKitPermissionRequest* request : pending) {
    settle(request, allow);
    g_object_unref(request);
  }
}

void on_answer(GtkDialog* dialog, gint response, gpointer data) {
  auto* question = static_cast<Question*>(data);
  // Allow or block is the user's answer for the run; closing the dialog
  // refuses this time only.
  if (response == GTK_RESPONSE_ACCEPT || response == GTK_RESPONSE_REJECT) {
    // Any other response, such as closing the dialog, stores nothing, so the next request asks
    // again.
    answers()[question->key] = response == GTK_RESPONSE_ACCEPT;
  }
  settle_waiting(question->key, response == GTK_RESPONSE_ACCEPT);
  // Destroying the dialog runs on_dialog_destroyed, which deletes `question`; it must not be used
  // after this line.
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// A dialog gone without an answer (its window closed) refuses what waits.
void on_dialog_destroyed(GtkWidget*, gpointer data) {
  auto* question = static_cast<Question*>(data);
  // After an ordinary answer the list is already gone and this does nothing.
  settle_waiting(question->key, false);
  delete question;
}

void ask(WebKitWebView* view, const Key& key) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s quiere %s", key.first.c_str(),
      what_it_wants(key.second));
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog),
                                           "La respuesta vale hasta que se cierre Quenora.");
  gtk_window_set_title(GTK_WINDOW(dialog), ("Permiso para " + key.first).c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), "_Bloquear", GTK_RESPONSE_REJECT);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "_Permitir", GTK_RESPONSE_ACCEPT);
  // Enter and Escape refuse: only a choice of the user allows.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
  // Owned by the dialog's "destroy" handler, which runs however the dialog ends.
  auto* question = new Question{key};
  g_signal_connect(dialog, "response", G_CALLBACK(on_answer), question);
  g_signal_connect(dialog, "destroy", G_CALLBACK(on_dialog_destroyed), question);
  gtk_window_present(GTK_WINDOW(dialog));
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  Kind kind;
  if (!kind_of(request, &kind)) return FALSE;
  // The origin stored on the view, not its current address, tells which pages are the
  // application's.
  const char* application =
      static_cast<const char*>(g_object_get_data(G_OBJECT(view), kApplicationOrigin));
  const char* uri = webkit_web_view_get_uri(view);
  std::string origin = origin_of(uri ? uri : "");
  // The empty check matters when neither address has an origin: two empty texts would otherwise
  // compare equal and count as the application.
  if (!application || origin.empty() || origin != application) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  Key key{origin, kind};
  if (auto known = answers().find(key); known != answers().end()) {
    settle(request, known->second);
    return TRUE;
  }
  auto& queue = waiting()[key];
  // The reference keeps the request alive after this handler returns, since the answer comes later
  // from the dialog.
  queue.push_back(WEBKIT_PERMISSION_REQUEST(g_object_ref(request)));
  // Only the first request in the list opens a dialog. If three arrive before the answer, one
  // dialog settles all three.
  if (queue.size() == 1) ask(view, key);
  // TRUE tells WebKit the request is handled, so it does not apply its default answer while the
  // dialog is open.
  return TRUE;
}

}  // namespace

std::string origin_of(const std::string& uri) {
  if (uri.empty()) return {};
  WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(uri.c_str());
  if (!origin) return {};
  std::string text = take_string(webkit_security_origin_to_string(origin));
  webkit_security_origin_unref(origin);
  return text;
}

void ask_permissions(WebKitWebView* view, const std::string& application_url) {
  // The view keeps its own copy of the origin and frees it with g_free when the view goes or the
  // value is replaced.
  g_object_set_data_full(G_OBJECT(view), kApplicationOrigin,
                         g_strdup(origin_of(application_url).c_str()), g_free);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
}

}  // namespace quenora::host::gtk
