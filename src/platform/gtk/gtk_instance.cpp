#include "platform/gtk/gtk_instance.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <utility>

#include "platform/gtk/gtk_schemes.hpp"
#include "platform/posix/single_instance.hpp"

namespace quenora::host::gtk {
namespace {

// How long a second start waits for the running program to answer: long
// enough for one that is itself still starting.
constexpr std::chrono::seconds kAnswerWait{15};

// The window to bring forward: the program's first top-level window that is
// shown (or minimized), not a dialog of another.
GtkWindow* window_to_present() {
  GList* windows = gtk_window_list_toplevels();
  GtkWindow* chosen = nullptr;
  for (GList* item = windows; item; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    if (gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL) continue;
    if (gtk_window_get_transient_for(window) || !gtk_widget_get_visible(GTK_WIDGET(window))) {
      continue;
    }
    chosen = window;  // the list runs from the newest window to the oldest
  }
  g_list_free(windows);
  return chosen;
}

class GtkProfileHold final : public ProfileHold {
 public:
  explicit GtkProfileHold(std::unique_ptr<posix::InstanceLock> lock) : lock_(std::move(lock)) {
    if (lock_->listen_fd() >= 0) {
      watch_ = g_unix_fd_add(lock_->listen_fd(), G_IO_IN, &GtkProfileHold::on_request, this);
    }
  }
  ~GtkProfileHold() override {
    if (watch_) g_source_remove(watch_);
  }

 private:
  static gboolean on_request(gint, GIOCondition, gpointer data) {
    auto* self = static_cast<GtkProfileHold*>(data);
    auto request = self->lock_->take_request();
    if (!request) return G_SOURCE_CONTINUE;
    if (GtkWindow* window = window_to_present()) {
      // The new start's startup id lets the desktop give the window the
      // focus the user asked for by starting the program.
      if (!request->startup_id.empty()) {
        gtk_window_set_startup_id(window, request->startup_id.c_str());
      }
      gtk_window_present(window);
    }
    return G_SOURCE_CONTINUE;
  }

  std::unique_ptr<posix::InstanceLock> lock_;
  guint watch_ = 0;
};

}  // namespace

Expected<ProfileClaim, std::string> claim_application_profile(const std::string& identifier) {
  const char* startup_id = std::getenv("DESKTOP_STARTUP_ID");
  posix::InstanceClaim claim =
      posix::claim_profile(application_profile_folder(identifier), g_get_user_runtime_dir(),
                           startup_id ? startup_id : "", kAnswerWait);
  ProfileClaim out;
  switch (claim.outcome) {
    case posix::InstanceClaim::Outcome::Holder:
      out.hold = std::make_unique<GtkProfileHold>(std::move(claim.lock));
      return out;
    case posix::InstanceClaim::Outcome::HandedOver:
      out.handed_over = true;
      return out;
    case posix::InstanceClaim::Outcome::Failed:
      break;
  }
  return Unexpected(std::move(claim.error));
}

}  // namespace quenora::host::gtk
