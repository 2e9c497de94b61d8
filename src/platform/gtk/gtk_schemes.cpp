#include "platform/gtk/gtk_schemes.hpp"

#include <glib/gstdio.h>
#include <libsoup/soup.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/gtk/extension/webext_protocol.hpp"
#include "platform/gtk/gtk_downloads.hpp"
#include "platform/gtk/gtk_main_queue.hpp"
#include "platform/gtk/gtk_system.hpp"
#include "platform/gtk/gtk_util.hpp"
#include "platform/gtk/gtk_webview.hpp"

namespace quenora::host::gtk {
namespace {

constexpr const char* kModuleFile = "quenora-webext.so";

struct Profile {
  WebKitWebContext* context = nullptr;  // owned, never released
  std::set<std::string> schemes;
  bool processes_started = false;
  bool console = false;  // the extension forwards console messages
};

std::map<std::string, Profile>& profiles() {
  static auto* map = new std::map<std::string, Profile>;
  return *map;
}

std::string join_path(const std::string& a, const std::string& b) {
  return take_string(g_build_filename(a.c_str(), b.c_str(), nullptr));
}

GVariant* scheme_list(const Profile& profile) {
  GVariantBuilder names;
  g_variant_builder_init(&names, G_VARIANT_TYPE_STRING_ARRAY);
  for (const auto& name : profile.schemes) g_variant_builder_add(&names, "s", name.c_str());
  return g_variant_builder_end(&names);
}

// The folders the web-process extension may be in, in the order they are
// tried: webext/ beside the program (a build folder), then the installed
// place relative to the program (bin/../lib/<triplet>/quenora, where the
// Debian package puts it).
std::vector<std::string> module_directories() {
  const std::string program = program_directory();
  return {join_path(program, std::string(webext::kModuleDirectory)),
          take_string(g_canonicalize_filename(QUENORA_WEBEXT_INSTALL_DIR, program.c_str()))};
}

// The first of those folders that holds the module, or empty.
std::string module_directory() {
  for (const auto& directory : module_directories()) {
    std::string module = join_path(directory, kModuleFile);
    struct stat info {};
    if (stat(module.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return directory;
  }
  return {};
}

void on_initialize_extensions(WebKitWebContext* context, gpointer data) {
  auto* profile = static_cast<Profile*>(data);
  profile->processes_started = true;
  std::string directory = module_directory();
  webkit_web_context_set_web_extensions_directory(context, directory.c_str());
  GVariantBuilder dict;
  g_variant_builder_init(&dict, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&dict, "{sv}", webext::kSchemesKey, scheme_list(*profile));
  if (profile->console) {
    g_variant_builder_add(&dict, "{sv}", webext::kConsoleKey, g_variant_new_boolean(TRUE));
  }
  webkit_web_context_set_web_extensions_initialization_user_data(context,
                                                                 g_variant_builder_end(&dict));
}

// Reads a request body that WebKit hands over as a stream, without blocking
// the main thread on anything but memory.
struct BodyRead {
  Ref<WebKitURISchemeRequest> request;
  Ref<GInputStream> stream;
  HttpRequest http;
  std::string scheme;
  bool sized = false;  // the body's buffer was reserved from Content-Length
};

void dispatch(std::unique_ptr<BodyRead> read);

// So much of a body is read on the main thread when the stream has it at
// hand; the rest of a larger one is read on a worker.
constexpr std::size_t kReadHereLimit = 256 * 1024;

void finish_too_large(WebKitURISchemeRequest* request) {
  HttpResponse response;
  response.status = kBodyTooLargeStatus;
  response.headers.set("Content-Type", "text/plain");
  response.headers.set("Access-Control-Allow-Origin", "*");
  response.body = kBodyTooLargeText;
  finish_scheme_request(request, std::move(response));
}

// The body is read into one buffer, sized once from Content-Length when the
// page sent one (within the limit), so it is never copied while it grows.
void reserve_body(BodyRead& read) {
  const std::string* length = read.http.headers.find("Content-Length");
  if (length == nullptr) return;
  char* end = nullptr;
  unsigned long long n = std::strtoull(length->c_str(), &end, 10);
  if (end != length->c_str() && n <= kMaxRequestBody) {
    read.http.body.reserve(n);
    read.sized = true;
  }
}

// How reading a body ended (an error is reported beside it).
// `Later`: the stream would wait, or `stop_at` bytes are in; the rest is read
// elsewhere.
enum class BodyEnd : gssize { Complete = 1, TooLarge = 2, Later = 3, Failed = 4 };

// Reads the rest of the body straight into the request's one buffer, in
// large reads: into the room Content-Length reserved (`sized`), else into
// room that doubles. `read_some(buffer, size, error)` is one read of the
// stream.
template <class ReadSome>
BodyEnd fill_body(std::string& body, bool sized, std::size_t stop_at, ReadSome read_some,
                  GError** error) {
  for (;;) {
    const std::size_t size = body.size();
    if (size >= stop_at) return BodyEnd::Later;
    gssize n = 0;
    if (sized && body.capacity() == size) {
      // The reserve is full: most likely the body is complete. A small read
      // finds out without growing the buffer.
      char probe[4096];
      n = read_some(probe, sizeof probe, error);
      if (n > 0) body.append(probe, static_cast<std::size_t>(n));
    } else {
      // Doubling room costs at most one more copy of the body in all.
      std::size_t room = sized && body.capacity() > size ? body.capacity() - size
                                                         : std::max<std::size_t>(16 * 1024, size);
      room = std::min(room, kMaxRequestBody + 1 - size);
      body.resize(size + room);
      n = read_some(body.data() + size, room, error);
      body.resize(size + static_cast<std::size_t>(std::max<gssize>(n, 0)));
    }
    if (n < 0) {
      if (!g_error_matches(*error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) return BodyEnd::Failed;
      g_clear_error(error);
      return BodyEnd::Later;
    }
    if (n == 0) return BodyEnd::Complete;
    if (body.size() > kMaxRequestBody) {
      // Nothing more of it is read or kept: the page is told the body is too large.
      body.clear();
      body.shrink_to_fit();
      return BodyEnd::TooLarge;
    }
  }
}

// Reads the rest of the body with blocking reads on a worker of GIO's pool,
// the way GIO itself reads such a stream asynchronously; nothing else
// touches the stream meanwhile.
void read_body_on_worker(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* read = static_cast<BodyRead*>(data);
  GInputStream* stream = read->stream.get();
  GError* error = nullptr;
  const BodyEnd end = fill_body(
      read->http.body, read->sized, kMaxRequestBody + 1,
      [stream](char* buffer, std::size_t size, GError** e) {
        return g_input_stream_read(stream, buffer, size, nullptr, e);
      },
      &error);
  if (end == BodyEnd::Failed) return g_task_return_error(task, error);
  g_task_return_int(task, static_cast<gssize>(end));
}

// Back on the main thread, once, with the whole body.
void on_body_read(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<BodyRead> read(static_cast<BodyRead*>(data));
  GError* error = nullptr;
  const gssize end = g_task_propagate_int(G_TASK(result), &error);
  if (error != nullptr) {
    webkit_uri_scheme_request_finish_error(read->request.get(), error);
    g_error_free(error);
  } else if (end == static_cast<gssize>(BodyEnd::TooLarge)) {
    finish_too_large(read->request.get());
  } else {
    dispatch(std::move(read));
  }
}

// Answers a request whose web view has no native side (closed, or not ours).
void finish_gone(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CLOSED, "the web view is closed");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Answers the request at most once. A responder dropped without an answer
// (a call the bridge refuses to answer, such as one with a wrong invoke key)
// ends the engine's request with a network error at once: nothing of it is
// kept, whatever a frame sends, and the page reads no answer.
class PendingAnswer {
 public:
  explicit PendingAnswer(Ref<WebKitURISchemeRequest> request) : request_(std::move(request)) {}
  ~PendingAnswer() {
    if (!request_) return;
    post_to_main([request = std::move(request_)]() mutable {
      GError* error =
          g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "the request was not answered");
      webkit_uri_scheme_request_finish_error(request.get(), error);
      g_error_free(error);
    });
  }
  void answer(HttpResponse response) {
    std::unique_lock lock(mutex_);
    if (!request_) return;
    Ref<WebKitURISchemeRequest> request = std::move(request_);
    lock.unlock();
    if (is_main_thread()) {
      finish_scheme_request(request.get(), std::move(response));
    } else {
      post_to_main([request = std::move(request), response = std::move(response)]() mutable {
        finish_scheme_request(request.get(), std::move(response));
      });
    }
  }

 private:
  std::mutex mutex_;
  Ref<WebKitURISchemeRequest> request_;
};

void dispatch(std::unique_ptr<BodyRead> read) {
  auto* view = webkit_uri_scheme_request_get_web_view(read->request.get());
  GtkNativeWebView* target = view ? GtkNativeWebView::from_widget(view) : nullptr;
  if (!target) {
    finish_gone(read->request.get());
    return;
  }
  auto pending = std::make_shared<PendingAnswer>(std::move(read->request));
  target->deliver_scheme_request(
      std::move(read->scheme), std::move(read->http),
      [pending](HttpResponse response) { pending->answer(std::move(response)); });
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (uri && webext::is_held_url(uri)) {
    // The first request of a top-level load the web process held back; the
    // web view starts that load again itself. Ended as cancelled, so that
    // WebKit shows no error page for it.
    GError* error = g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED,
                                        "the load starts again at this URL");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto read = std::make_unique<BodyRead>();
  read->request = Ref<WebKitURISchemeRequest>::share(request);
  read->scheme = webkit_uri_scheme_request_get_scheme(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  read->http.method = method ? method : "GET";
  read->http.url = webkit_uri_scheme_request_get_uri(request);
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer out) {
          static_cast<Headers*>(out)->add(name, value);
        },
        &read->http.headers);
  }

  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  if (!body) {
    dispatch(std::move(read));
    return;
  }
  read->stream = Ref<GInputStream>::adopt(body);
  reserve_body(*read);
  // What the stream has at hand (WebKit's form data: the page's body, in
  // memory) is read right here: a small body costs no thread hop and no
  // main-loop turn. The rest of a large body, and a stream that would wait,
  // are read on a worker.
  if (G_IS_POLLABLE_INPUT_STREAM(body) &&
      g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(body))) {
    auto* pollable = G_POLLABLE_INPUT_STREAM(body);
    GError* error = nullptr;
    const BodyEnd end = fill_body(
        read->http.body, read->sized, kReadHereLimit,
        [pollable](char* buffer, std::size_t size, GError** e) {
          return g_pollable_input_stream_read_nonblocking(pollable, buffer, size, nullptr, e);
        },
        &error);
    switch (end) {
      case BodyEnd::Complete:
        return dispatch(std::move(read));
      case BodyEnd::TooLarge:
        return finish_too_large(read->request.get());
      case BodyEnd::Failed:
        webkit_uri_scheme_request_finish_error(read->request.get(), error);
        g_error_free(error);
        return;
      case BodyEnd::Later:
        break;
    }
  }
  // The rest is read off the main thread, and the request comes back once.
  GTask* task = g_task_new(nullptr, nullptr, on_body_read, read.get());
  g_task_set_task_data(task, read.release(), nullptr);
  g_task_run_in_thread(task, read_body_on_worker);
  g_object_unref(task);
}

// Cookies outlive the run with the profile's other site data: in an SQLite
// file inside its data folder. Without it WebKit keeps them in memory only
// and the user signs in again at every start.
void keep_cookies(WebKitWebsiteDataManager* manager, const std::string& data_directory) {
  g_mkdir_with_parents(data_directory.c_str(), 0700);
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(manager),
      join_path(data_directory, kCookieFile).c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

bool header_text_ok(const std::string& text) {
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

}  // namespace

bool valid_custom_scheme(const std::string& name) {
  static const std::set<std::string> reserved = {"http", "https", "file", "data",       "about",
                                                 "blob", "ws",    "wss",  "javascript", "ftp"};
  if (name.empty() || !g_ascii_isalpha(name[0]) || reserved.count(name)) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (g_ascii_isalnum(c) && !g_ascii_isupper(c)) || c == '+' || c == '-' || c == '.';
  });
}

std::string application_profile_folder(const std::string& identifier) {
  return join_path(g_get_user_data_dir(), identifier);
}

Expected<WebKitWebContext*, std::string> web_context_for(const WebViewOptions& options) {
  if (module_directory().empty()) {
    const auto places = module_directories();
    return Unexpected("the web extension " + std::string(kModuleFile) + " is missing from " +
                      places[0] + " and " + places[1]);
  }
  const bool ephemeral = options.incognito;
  std::string data_directory;
  std::string cache_directory;
  if (!ephemeral) {
    if (options.data_directory && !options.data_directory->empty()) {
      const std::string& named = *options.data_directory;
      data_directory =
          g_path_is_absolute(named.c_str()) ? named : join_path(g_get_user_data_dir(), named);
      cache_directory = join_path(data_directory, "cache");
    } else {
      const std::string& identifier = options.application_identifier;
      // Without a name the profile would be the user's data folder itself.
      if (identifier.empty()) return Unexpected("no application identifier names the profile");
      data_directory = application_profile_folder(identifier);
      cache_directory = join_path(g_get_user_cache_dir(), identifier);
    }
  }
  // "\n" cannot start a path: the ephemeral profile's key never meets a folder.
  std::string key = ephemeral ? "\nephemeral" : data_directory;

  auto [it, inserted] = profiles().try_emplace(key);
  Profile& profile = it->second;
  if (inserted) {
    WebKitWebsiteDataManager* manager =
        ephemeral ? webkit_website_data_manager_new_ephemeral()
                  : webkit_website_data_manager_new("base-data-directory", data_directory.c_str(),
                                                    "base-cache-directory", cache_directory.c_str(),
                                                    nullptr);
    if (!ephemeral) keep_cookies(manager, data_directory);
    profile.context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    g_signal_connect(profile.context, "initialize-web-extensions",
                     G_CALLBACK(on_initialize_extensions), &profile);
    handle_downloads(profile.context);
  }
  // A development build's console: asked for before the first web view of
  // the run loads, so before the profile's web processes start.
  if (options.developer_tools.console) profile.console = true;
  // A development build's certificate, for its one host.
  if (const auto& trusted = options.developer_tools.certificate) {
    GError* error = nullptr;
    GTlsCertificate* certificate = g_tls_certificate_new_from_pem(trusted->pem.c_str(), -1, &error);
    if (certificate) {
      webkit_web_context_allow_tls_certificate_for_host(profile.context, certificate,
                                                        trusted->host.c_str());
      g_object_unref(certificate);
    } else {
      g_printerr("quenora: the certificate to trust does not load: %s\n", error->message);
      g_error_free(error);
    }
  }
  if (options.proxy_url) {
    // A proxy applies to the whole profile, as browser arguments do.
    const std::string& proxy = *options.proxy_url;
    WebKitNetworkProxySettings* settings =
        webkit_network_proxy_settings_new(proxy.c_str(), nullptr);
    webkit_website_data_manager_set_network_proxy_settings(
        webkit_web_context_get_website_data_manager(profile.context),
        WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
    webkit_network_proxy_settings_free(settings);
  }
  return profile.context;
}

Expected<void, std::string> register_custom_schemes(WebKitWebContext* context,
                                                    const std::vector<std::string>& schemes) {
  Profile* profile = nullptr;
  for (auto& [key, entry] : profiles()) {
    if (entry.context == context) profile = &entry;
  }
  if (!profile) return Unexpected(std::string("unknown web context"));
  for (const auto& name : schemes) {
    if (!valid_custom_scheme(name)) return Unexpected("invalid custom scheme name: " + name);
  }
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  bool added = false;
  for (const auto& name : schemes) {
    if (!profile->schemes.insert(name).second) continue;
    added = true;
    webkit_web_context_register_uri_scheme(context, name.c_str(), on_scheme_request, nullptr,
                                           nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
  }
  if (added && profile->processes_started) {
    webkit_web_context_send_message_to_all_extensions(
        context, webkit_user_message_new(webext::kSchemesMessage,
                                         g_variant_new("(@as)", scheme_list(*profile))));
  }
  return {};
}

void finish_scheme_request(WebKitURISchemeRequest* request, HttpResponse response) {
  auto* body = new std::string(std::move(response.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* answer =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response.status), nullptr);
  if (const std::string* type = response.headers.find("Content-Type")) {
    if (header_text_ok(*type)) webkit_uri_scheme_response_set_content_type(answer, type->c_str());
  }
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) {
    if (!name.empty() && header_text_ok(name) && header_text_ok(value)) {
      soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
  }
  webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace quenora::host::gtk
