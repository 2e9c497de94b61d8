// The web-process side of the GTK host. WebKit loads this module into every
// web process of a web context and hands it the custom scheme names. It
//  - maps requests for http(s)://<scheme>.localhost/... to
//    <scheme>://localhost/... so that the UI process's scheme handlers answer
//    them, the way the product's web view filters such requests;
//  - gives the top-level document, and only it, the page's message function
//    window.chrome.webview.postMessage, which forwards a string and the
//    document's URL to the web view in the UI process.
// Only the extension module has the web-extension headers; other targets that
// list this folder compile the file to nothing.

#include <webkit2/webkit-web-extension.h>

#include <string>
#include <vector>

#include "webext_protocol.hpp"

namespace {

using namespace quenora::host::gtk;

WebKitWebExtension* g_extension = nullptr;
std::vector<std::string> g_schemes;

void read_scheme_list(GVariant* list) {
  g_schemes.clear();
  if (!list || !g_variant_is_of_type(list, G_VARIANT_TYPE_STRING_ARRAY)) return;
  GVariantIter iter;
  const char* name = nullptr;
  g_variant_iter_init(&iter, list);
  while (g_variant_iter_next(&iter, "&s", &name)) g_schemes.emplace_back(name);
}

gboolean on_send_request(WebKitWebPage*, WebKitURIRequest* request, WebKitURIResponse*, gpointer) {
  const char* uri = webkit_uri_request_get_uri(request);
  if (!uri) return FALSE;
  if (auto mapped = webext::map_scheme_url(uri, g_schemes)) {
    webkit_uri_request_set_uri(request, mapped->c_str());
  }
  return FALSE;
}

// The page's main frame. WebKitGTK 2.40 deprecated the call with no
// replacement, yet only the main frame tells which document is the page's
// top-level one now (by its script context) and that document's URL.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
WebKitFrame* main_frame_of(WebKitWebPage* page) { return webkit_web_page_get_main_frame(page); }
#pragma GCC diagnostic pop

// window.chrome.webview.postMessage(text). `page_id` names the page whose
// top-level document defined the function.
void post_message(GPtrArray* args, gpointer page_id_ptr) {
  if (!g_extension || !args || args->len < 1) return;
  auto* value = static_cast<JSCValue*>(g_ptr_array_index(args, 0));
  if (!jsc_value_is_string(value)) return;

  guint64 page_id = *static_cast<guint64*>(page_id_ptr);
  WebKitWebPage* page = webkit_web_extension_get_page(g_extension, page_id);
  if (!page) return;
  WebKitFrame* main_frame = main_frame_of(page);
  if (!main_frame) return;

  // Only a call running in the current top-level document counts. A function
  // kept from an earlier document of the page must not speak for the new one.
  JSCContext* current = jsc_context_get_current();
  JSCContext* main_context =
      webkit_frame_get_js_context_for_script_world(main_frame, webkit_script_world_get_default());
  bool from_main_document = current && current == main_context;
  g_object_unref(main_context);
  if (!from_main_document) return;

  char* text = jsc_value_to_string(value);
  const char* url = webkit_frame_get_uri(main_frame);
  if (text && g_utf8_validate(text, -1, nullptr) && (!url || g_utf8_validate(url, -1, nullptr))) {
    WebKitUserMessage* message =
        webkit_user_message_new(webext::kPostMessage, g_variant_new("(ss)", url ? url : "", text));
    webkit_web_page_send_message_to_view(page, message, nullptr, nullptr, nullptr);
  }
  g_free(text);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);

  JSCValue* chrome = jsc_context_get_value(context, "chrome");
  if (!jsc_value_is_object(chrome)) {
    g_object_unref(chrome);
    chrome = jsc_value_new_object(context, nullptr, nullptr);
    jsc_context_set_value(context, "chrome", chrome);
  }
  JSCValue* webview = jsc_value_new_object(context, nullptr, nullptr);
  auto* page_id = g_new(guint64, 1);
  *page_id = webkit_web_page_get_id(page);
  JSCValue* function = jsc_value_new_function_variadic(
      context, "postMessage", G_CALLBACK(post_message), page_id, g_free, G_TYPE_NONE);
  jsc_value_object_set_property(webview, "postMessage", function);
  jsc_value_object_set_property(chrome, "webview", webview);

  g_object_unref(function);
  g_object_unref(webview);
  g_object_unref(chrome);
  g_object_unref(context);
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "send-request", G_CALLBACK(on_send_request), nullptr);
}

void on_extension_message(WebKitWebExtension*, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), webext::kSchemesMessage) != 0) return;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(as)"))) return;
  GVariant* list = g_variant_get_child_value(parameters, 0);
  read_scheme_list(list);
  g_variant_unref(list);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, const GVariant* user_data) {
  g_extension = extension;
  auto* data = const_cast<GVariant*>(user_data);
  if (data && g_variant_is_of_type(data, G_VARIANT_TYPE_VARDICT)) {
    GVariant* list = g_variant_lookup_value(data, webext::kSchemesKey, G_VARIANT_TYPE_STRING_ARRAY);
    read_scheme_list(list);
    if (list) g_variant_unref(list);
  }
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(extension, "user-message-received", G_CALLBACK(on_extension_message), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
