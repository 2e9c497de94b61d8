#include "platform/gtk/gtk_downloads.hpp"

#include <errno.h>
#include <fcntl.h>
#include <glib/gstdio.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>

#include "host/download_names.hpp"
#include "platform/gtk/gtk_notice.hpp"
#include "platform/gtk/gtk_util.hpp"

namespace quenora::host::gtk {
namespace {

constexpr const char* kDownloadKey = "quenora-download";

std::string join(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string quoted(const std::string& name) { return "\u201C" + name + "\u201D"; }

// One download from its start to its end.
struct Download {
  std::string folder;
  std::string name;     // the safe name it is saved under, before numbering
  std::string partial;  // our own temporary file; empty when there is none
  bool failed = false;
};

// Makes a temporary file of our own in `folder`, never replacing one.
std::string make_partial_file(const std::string& folder, std::string* error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", g_random_int());
    std::string path = join(folder, std::string(".quenora-") + suffix + ".part");
    // The user's umask decides the final file's permissions, as for any file.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) {
      *error = std::strerror(errno);
      return {};
    }
  }
  *error = "no free temporary name";
  return {};
}

// Gives the complete file at `partial` the name `candidate` in its folder,
// without replacing a file of that name.
NameClaim claim(const std::string& partial, const std::string& target, std::string* error) {
  if (::link(partial.c_str(), target.c_str()) == 0) return NameClaim::Claimed;
  if (errno == EEXIST) return NameClaim::Taken;
  // File systems without hard links: a rename that refuses an existing name.
  if (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK || errno == ENOSYS) {
    if (::renameat2(AT_FDCWD, partial.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      return NameClaim::Claimed;
    }
    if (errno == EEXIST) return NameClaim::Taken;
  }
  *error = std::strerror(errno);
  return NameClaim::Failed;
}

GtkOverlay* overlay_of(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (!view) return nullptr;
  GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(view));
  return parent && GTK_IS_OVERLAY(parent) ? GTK_OVERLAY(parent) : nullptr;
}

void tell(WebKitDownload* download, const std::string& text) {
  if (GtkOverlay* overlay = overlay_of(download)) show_window_notice(overlay, text);
}

void fail(WebKitDownload* download, Download& state, const std::string& reason) {
  state.failed = true;
  if (!state.partial.empty()) {
    ::unlink(state.partial.c_str());
    state.partial.clear();
  }
  tell(download, "No se pudo descargar " + quoted(state.name) + ": " + reason);
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto& state = *static_cast<Download*>(data);
  state.folder = download_folder();
  state.name = safe_download_name(suggested ? suggested : "");
  if (g_mkdir_with_parents(state.folder.c_str(), 0755) != 0) {
    std::string reason = std::strerror(errno);
    fail(download, state, reason);
    webkit_download_cancel(download);
    return TRUE;
  }
  std::string error;
  state.partial = make_partial_file(state.folder, &error);
  if (state.partial.empty()) {
    fail(download, state, error);
    webkit_download_cancel(download);
    return TRUE;
  }
  // The temporary file is ours (made just now, exclusively): the engine
  // writes over it.
  webkit_download_set_allow_overwrite(download, TRUE);
  gchar* uri = g_filename_to_uri(state.partial.c_str(), nullptr, nullptr);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void on_failed(WebKitDownload* download, GError* error, gpointer data) {
  auto& state = *static_cast<Download*>(data);
  if (state.failed) return;
  fail(download, state, error && error->message ? error->message : "error");
}

void on_finished(WebKitDownload* download, gpointer data) {
  auto& state = *static_cast<Download*>(data);
  // The engine reports the end of a failed download too.
  if (state.failed || state.partial.empty()) return;
  std::string error;
  auto name = claim_download_name(state.name, [&](const std::string& candidate) {
    return claim(state.partial, join(state.folder, candidate), &error);
  });
  if (!name) {
    // The data is complete: it stays under its temporary name rather than
    // being thrown away.
    state.failed = true;
    tell(download, "No se pudo guardar " + quoted(state.name) + " en " + state.folder + ": " +
                       (error.empty() ? std::string("no free name") : error) + " (queda en " +
                       state.partial + ")");
    return;
  }
  ::unlink(state.partial.c_str());  // a second name of the saved file, or gone after a rename
  state.partial.clear();
  tell(download, quoted(*name) + " se guard\u00F3 en " + state.folder);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  auto* state = new Download;
  g_object_set_data_full(G_OBJECT(download), kDownloadKey, state,
                         [](gpointer data) { delete static_cast<Download*>(data); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), state);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), state);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), state);
}

std::string& folder_override() {
  static auto* folder = new std::string;
  return *folder;
}

}  // namespace

void handle_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

void use_download_folder(std::string folder) { folder_override() = std::move(folder); }

std::string download_folder() {
  if (!folder_override().empty()) return folder_override();
  const char* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (xdg && *xdg) return xdg;
  return join(g_get_home_dir(), "Downloads");
}

}  // namespace quenora::host::gtk
