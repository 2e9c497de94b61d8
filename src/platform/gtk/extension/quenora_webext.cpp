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
//    process, which writes them to standard error, every argument of the
//    page's console calls summarised (console_script.hpp).
// Only the extension module has the web-extension headers; other targets that
// list this folder compile the file to nothing.

#include <webkit2/webkit-web-extension.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "host/scheme_url.hpp"
#include "platform/gtk/extension/console_script.hpp"
#include "platform/gtk/extension/webext_protocol.hpp"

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

// ---------------------------------------------------------------- console

// The lines of the page's console calls that WebKit has yet to report, by
// page, oldest first. WebKit reports a call's message while the call runs.
std::map<guint64, std::deque<std::vector<std::string>>> g_console_lines;

// One console method of one document, in front of the page's own.
struct ConsoleHook {
  guint64 page_id;
  JSCWeakValue* summarise;
  JSCWeakValue* original;
};

void free_console_hook(gpointer data) {
  auto* hook = static_cast<ConsoleHook*>(data);
  g_object_unref(hook->summarise);
  g_object_unref(hook->original);
  delete hook;
}

std::vector<std::string> string_list(JSCValue* array) {
  std::vector<std::string> out;
  if (!array || !jsc_value_is_array(array)) return out;
  JSCValue* length = jsc_value_object_get_property(array, "length");
  const gint32 count = jsc_value_to_int32(length);
  g_object_unref(length);
  for (gint32 i = 0; i < count; ++i) {
    JSCValue* item = jsc_value_object_get_property_at_index(array, static_cast<guint>(i));
    if (jsc_value_is_string(item)) {
      char* text = jsc_value_to_string(item);
      out.emplace_back(text && g_utf8_validate(text, -1, nullptr) ? text : "");
      g_free(text);
    }
    g_object_unref(item);
  }
  return out;
}

// console.log and its kin: the arguments summarised, then the page's own
// method with the same arguments. The function is native, so the message's
// place is the page's call, as without it.
void console_hook(GPtrArray* args, gpointer data) {
  auto* hook = static_cast<ConsoleHook*>(data);
  auto** values = reinterpret_cast<JSCValue**>(args->pdata);
  // Looked up again after each call into the page's world, which may run
  // console calls of its own (a proxy's traps).
  const std::size_t before = g_console_lines[hook->page_id].size();
  bool queued = false;
  if (JSCValue* summarise = jsc_weak_value_get_value(hook->summarise)) {
    JSCValue* lines = jsc_value_function_callv(summarise, args->len, values);
    auto list = string_list(lines);
    if (!list.empty()) {
      g_console_lines[hook->page_id].push_back(std::move(list));
      queued = true;
    }
    if (lines) g_object_unref(lines);
    g_object_unref(summarise);
  }
  if (JSCValue* original = jsc_weak_value_get_value(hook->original)) {
    if (JSCValue* done = jsc_value_function_callv(original, args->len, values))
      g_object_unref(done);
    g_object_unref(original);
  }
  // A call WebKit did not report (a console the page silenced) leaves
  // nothing for a later message.
  auto& pending = g_console_lines[hook->page_id];
  if (queued && pending.size() > before) pending.pop_back();
}

void hook_console(WebKitWebPage* page, JSCContext* context) {
  JSCValue* made = jsc_context_evaluate_with_source_uri(context, webext::kConsoleScript, -1,
                                                        "quenora://console", 1);
  JSCValue* summarise = jsc_value_object_get_property_at_index(made, 0);
  JSCValue* keep = jsc_value_object_get_property_at_index(made, 1);
  JSCValue* console = jsc_context_get_value(context, "console");
  if (jsc_value_is_function(summarise) && jsc_value_is_function(keep) &&
      jsc_value_is_object(console)) {
    GPtrArray* kept = g_ptr_array_new_with_free_func(g_object_unref);
    g_ptr_array_add(kept, g_object_ref(summarise));
    for (const char* name : {"log", "info", "warn", "error", "debug", "dir", "dirxml"}) {
      JSCValue* original = jsc_value_object_get_property(console, name);
      if (jsc_value_is_function(original)) {
        auto* hook = new ConsoleHook{webkit_web_page_get_id(page), jsc_weak_value_new(summarise),
                                     jsc_weak_value_new(original)};
        JSCValue* function = jsc_value_new_function_variadic(
            context, name, G_CALLBACK(console_hook), hook, free_console_hook, G_TYPE_NONE);
        jsc_value_object_set_property(console, name, function);
        g_object_unref(function);
        g_ptr_array_add(kept, g_object_ref(original));
      }
      g_object_unref(original);
    }
    // The document holds what the hooks need (they hold it weakly).
    JSCValue* list = jsc_value_new_array_from_garray(context, kept);
    JSCValue* done =
        jsc_value_function_call(keep, JSC_TYPE_VALUE, console, JSC_TYPE_VALUE, list, G_TYPE_NONE);
    if (done) g_object_unref(done);
    g_object_unref(list);
    g_ptr_array_unref(kept);
  }
  g_object_unref(console);
  g_object_unref(keep);
  g_object_unref(summarise);
  g_object_unref(made);
  jsc_context_clear_exception(context);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  if (g_console) {
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    hook_console(page, context);
    g_object_unref(context);
  }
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
  // A console call of the page's comes with its summarised lines; the
  // engine's own messages (network, security, uncaught errors) with their text.
  std::vector<std::string> lines;
  auto pending = g_console_lines.find(webkit_web_page_get_id(page));
  if (webkit_console_message_get_source(console) == WEBKIT_CONSOLE_MESSAGE_SOURCE_CONSOLE_API &&
      pending != g_console_lines.end() && !pending->second.empty()) {
    lines = std::move(pending->second.front());
    pending->second.pop_front();
  } else {
    lines.emplace_back(valid_text(webkit_console_message_get_text(console)));
  }
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE_STRING_ARRAY);
  for (const auto& line : lines) g_variant_builder_add(&list, "s", line.c_str());
  WebKitUserMessage* message = webkit_user_message_new(
      webext::kConsoleMessage,
      g_variant_new("(sassu)", level_word(webkit_console_message_get_level(console)), &list,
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
