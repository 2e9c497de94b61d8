// The web-process side of the GTK host. WebKit loads this module into every
// web process of a web context and hands it the custom scheme names. It
//  - maps requests for http(s)://<scheme>.localhost/... to
//    <scheme>://localhost/... so that the UI process's scheme handlers answer
//    them, the way the product's web view filters such requests;
//  - tells the web view the top-level document's address whenever it
//    changes, so that the navigation check is asked about the address a load
//    is really for;
//  - holds back a top-level load of http(s)://<scheme>.localhost/... that the
//    page starts, before anyone answers its request, and has the web view
//    start it again at the scheme's own URL;
//  - gives the top-level document, and only it, the page's message function
//    window.chrome.webview.postMessage, which forwards a string and the
//    document's URL to the web view in the UI process;
//  - in a development build, forwards the page's console messages to the UI
//    process, which writes them to standard error.
// Only the extension module has the web-extension headers; other targets that
// list this folder compile the file to nothing.

#include <webkit2/webkit-web-extension.h>

#include <string>
#include <vector>

#include "host/platform/gtk/extension/webext_protocol.hpp"
#include "host/scheme_url.hpp"

namespace {

using namespace quenora::host::gtk;

WebKitWebExtension* g_extension = nullptr;
std::vector<std::string> g_schemes;
bool g_console = false;  // a development build's: console messages go to the UI process

void read_scheme_list(GVariant* list) {
  g_schemes.clear();
  if (!list || !g_variant_is_of_type(list, G_VARIANT_TYPE_STRING_ARRAY)) return;
  GVariantIter iter;
  const char* name = nullptr;
  g_variant_iter_init(&iter, list);
  while (g_variant_iter_next(&iter, "&s", &name)) g_schemes.emplace_back(name);
}

// What a page's top-level load has shown of itself so far.
struct PageLoad {
  // The address a top-level load started at, until its request is seen.
  std::string starting;
  // The request of the top-level load in progress, as it went out.
  std::string request;
};

PageLoad& page_load(WebKitWebPage* page) {
  static const char* const kKey = "quenora-page-load";
  auto* load = static_cast<PageLoad*>(g_object_get_data(G_OBJECT(page), kKey));
  if (!load) {
    load = new PageLoad;
    g_object_set_data_full(G_OBJECT(page), kKey, load,
                           [](gpointer p) { delete static_cast<PageLoad*>(p); });
  }
  return *load;
}

void send_to_view(WebKitWebPage* page, const char* name, GVariant* parameters) {
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(name, parameters), nullptr,
                                       nullptr, nullptr);
}

// The page's address changes when a top-level load starts or is redirected,
// and when the document's address changes. The web view hears of it before
// it hears of the load itself: both go the same way, this first.
void on_page_uri(WebKitWebPage* page, GParamSpec*, gpointer) {
  const char* uri = webkit_web_page_get_uri(page);
  if (!uri || !g_utf8_validate(uri, -1, nullptr)) return;
  page_load(page).starting = uri;
  send_to_view(page, webext::kPageAddress, g_variant_new("(s)", uri));
}

// The first request for the address a top-level load started at is that
// load's own; a redirect of that request is still the load's. The requests
// of frames and of the page's resources are none of these.
gboolean on_send_request(WebKitWebPage* page, WebKitURIRequest* request,
                         WebKitURIResponse* redirected_from, gpointer) {
  const char* uri = webkit_uri_request_get_uri(request);
  if (!uri) return FALSE;
  PageLoad& load = page_load(page);
  std::string from;
  bool top_level = false;
  if (!redirected_from) {
    top_level = !load.starting.empty() && load.starting == uri;
  } else if (const char* source = webkit_uri_response_get_uri(redirected_from)) {
    top_level = !load.request.empty() && load.request == source;
    from = source;
  }
  auto mapped = quenora::host::map_scheme_url(uri, g_schemes);
  if (top_level) {
    load.starting.clear();
    load.request = uri;
    if (mapped && g_utf8_validate(uri, -1, nullptr) && g_utf8_validate(from.c_str(), -1, nullptr)) {
      // Answered at the scheme's URL, the load would be taken for one of
      // another site, which WebKit may carry into another web process and
      // load a second time (or never). The web view starts it at the
      // scheme's URL instead.
      load.request.clear();
      send_to_view(page, webext::kSchemeNavigation, g_variant_new("(ss)", uri, from.c_str()));
      if (redirected_from) return TRUE;  // the load ends here, cancelled
      const std::string held = webext::held_url(mapped->substr(0, mapped->find("://")));
      webkit_uri_request_set_uri(request, held.c_str());
      return FALSE;
    }
  }
  if (mapped) webkit_uri_request_set_uri(request, mapped->c_str());
  return FALSE;
}

// The page's main frame. WebKitGTK 2.40 deprecated the call with no
// replacement, yet only the main frame tells which document is the page's
// top-level one now (by its script context) and that document's URL.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
WebKitFrame* main_frame_of(WebKitWebPage* page) { return webkit_web_page_get_main_frame(page); }
#pragma GCC diagnostic pop

// The address of the document `frame` shows, read in a script world of the
// extension's own: there the page's scripts cannot change what
// `document.URL` answers, as they can in their own world.
std::string document_url_of(WebKitFrame* frame) {
  static WebKitScriptWorld* const own_world = webkit_script_world_new();
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, own_world);
  JSCValue* value = jsc_context_evaluate(context, "document.URL", -1);
  std::string url;
  if (value && jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    url = text;
    g_free(text);
  }
  if (value) g_object_unref(value);
  g_object_unref(context);
  return url;
}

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
  // The document's own address: the frame's may already be that of a load
  // that starts, or of one that was stopped and never replaced the document.
  const std::string url = document_url_of(main_frame);
  if (text && g_utf8_validate(text, -1, nullptr) && g_utf8_validate(url.c_str(), -1, nullptr)) {
    WebKitUserMessage* message =
        webkit_user_message_new(webext::kPostMessage, g_variant_new("(ss)", url.c_str(), text));
    webkit_web_page_send_message_to_view(page, message, nullptr, nullptr, nullptr);
  }
  g_free(text);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  // A new top-level document: its load is over.
  page_load(page) = {};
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

const char* level_word(WebKitConsoleMessageLevel level) {
  switch (level) {
    case WEBKIT_CONSOLE_MESSAGE_LEVEL_INFO:
      return "info";
    case WEBKIT_CONSOLE_MESSAGE_LEVEL_WARNING:
      return "warn";
    case WEBKIT_CONSOLE_MESSAGE_LEVEL_ERROR:
      return "error";
    case WEBKIT_CONSOLE_MESSAGE_LEVEL_DEBUG:
      return "debug";
    case WEBKIT_CONSOLE_MESSAGE_LEVEL_LOG:
      break;
  }
  return "log";
}

const char* valid_text(const char* text) {
  return text && g_utf8_validate(text, -1, nullptr) ? text : "";
}

void on_console_message(WebKitWebPage* page, WebKitConsoleMessage* console, gpointer) {
  WebKitUserMessage* message = webkit_user_message_new(
      webext::kConsoleMessage,
      g_variant_new("(sssu)", level_word(webkit_console_message_get_level(console)),
                    valid_text(webkit_console_message_get_text(console)),
                    valid_text(webkit_console_message_get_source_id(console)),
                    webkit_console_message_get_line(console)));
  webkit_web_page_send_message_to_view(page, message, nullptr, nullptr, nullptr);
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "notify::uri", G_CALLBACK(on_page_uri), nullptr);
  g_signal_connect(page, "send-request", G_CALLBACK(on_send_request), nullptr);
  if (g_console)
    g_signal_connect(page, "console-message-sent", G_CALLBACK(on_console_message), nullptr);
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
    GVariant* console = g_variant_lookup_value(data, webext::kConsoleKey, G_VARIANT_TYPE_BOOLEAN);
    g_console = console && g_variant_get_boolean(console);
    if (console) g_variant_unref(console);
  }
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(extension, "user-message-received", G_CALLBACK(on_extension_message), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
