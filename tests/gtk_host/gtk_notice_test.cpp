// The GTK window's notice in a real window: a download of the page says in
// it where the file went, beside a file of the same name that stays.

#include "platform/gtk/gtk_notice.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gtk/gtk_downloads.hpp"
#include "platform/gtk/gtk_host.hpp"
#include "shell/window_config.hpp"
#include "shell/window_options.hpp"

namespace quenora::host::gtk {
namespace {

namespace fs = std::filesystem;

// Built on the first call and kept by a function-local static, so later calls return the same host
// and callers never own it. The name is a writable array because argv takes char*.
Host* notice_test_host() {
  static std::unique_ptr<Host> host = [] {
    static char name[] = "quenora_gtk_tests";
    char* argv[] = {name, nullptr};
    return make_gtk_host(1, argv, RgbaImage{});
  }();
  return host.get();
}

// Ignores every event. create_window takes it by reference, so the test declares it before the
// window and it is destroyed after.
struct QuietWindow : WindowEvents {
  void resized(PhysicalSize) override {}
  void moved(PhysicalPosition) override {}
  void focus_changed(bool) override {}
  void close_requested() override {}
  void destroyed() override {}
  void scale_changed(double, PhysicalSize) override {}
  void theme_changed(Theme) override {}
  void file_drag(const DragEvent&) override {}
};

// Serves one page from the "kavra" scheme.
struct OnePage : WebViewEvents {
  std::string html;
  void message_posted(std::string, std::string) override {}
  // Whatever address is asked for, the answer is the same html, given before the call returns;
  // html must therefore be set before the view is created.
  void scheme_request(std::string, HttpRequest, HttpResponder respond) override {
    HttpResponse response;
    response.status = 200;
    response.headers.add("Content-Type", "text/html");
    response.body = html;
    respond(std::move(response));
  }
  bool navigation_starting(const std::string&) override { return true; }
  void document_started(const std::string&) override {}
  void process_failed(const std::string&) override {}
  void closed_by_script() override {}
  void fullscreen_element_changed(bool) override {}
};

// Searches depth first and returns the first overlay at or below the widget, or null. The pointer
// is borrowed from the widget tree.
GtkOverlay* find_overlay(GtkWidget* widget) {
  if (GTK_IS_OVERLAY(widget)) return GTK_OVERLAY(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkOverlay* found = nullptr;
  for (GList* child = children; child && !found; child = child->next) {
    found = find_overlay(GTK_WIDGET(child->data));
  }
  // The caller owns the list but not the widgets in it, so only the list is freed.
  g_list_free(children);
  return found;
}

// A file that cannot be opened reads as an empty string, which then fails the comparison with the
// expected text.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(GtkWindowNotice, APageDownloadIsSavedBesideTheFileOfItsNameAndTheNoticeSaysWhere) {
  if (!std::getenv("DISPLAY")) {
    if (std::getenv("QUENORA_REQUIRE_DISPLAY"))
      FAIL() << "QUENORA_REQUIRE_DISPLAY is set but DISPLAY is not";
    GTEST_SKIP() << "needs an X server (DISPLAY)";
  }
  Host* host = notice_test_host();
  ASSERT_NE(host, nullptr);
  // mkdtemp replaces the X's in place, so the folder is taken from pattern only after the call.
  std::string pattern = (fs::temp_directory_path() / "quenora-notice-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // page downloads one of the same name.
  std::ofstream(folder / "notas.txt") << "mis notas\n";
  use_download_folder(folder.string());

  OnePage page;
  page.html = R"(<!doctype html><a id="a" download="notas.txt">x</a><script>
    const a = document.getElementById('a');
    a.href = URL.createObjectURL(new Blob(['de la p\u00e1gina\n'], {type: 'text/plain'}));
    a.click();
  </script>)";
  QuietWindow window_events;
  std::unique_ptr<NativeWindow> window;
  std::unique_ptr<NativeWebView> view;
  GtkOverlay* overlay = nullptr;
  std::string notice;
  bool timed_out = false;
  // This timer only sets the flag; the poll below sees it and ends the loop.
  guint limit = g_timeout_add_seconds(
      60,
      [](gpointer data) -> gboolean {
        *static_cast<bool*>(data) = true;
        return G_SOURCE_REMOVE;
      },
      &timed_out);
  guint poll = 0;
  struct Poll {
    Host* host;
    GtkOverlay** overlay;
    std::string* notice;
    bool* timed_out;
  } state{host, &overlay, &notice, &timed_out};
  int code = host->run([&] {
    shell::WindowConfig record = shell::main_window_config();
    auto made = host->create_window(shell::window_options(record, std::nullopt), window_events);
    ASSERT_TRUE(made);
    window = std::move(*made);
    WebViewOptions spec = shell::webview_options(record);
    spec.url = "http://kavra.localhost/index.html";
    spec.custom_schemes = {"ipc", "kavra"};
    spec.application_identifier = "quenora.gtk-notice-test";
    auto v = window->create_webview(spec, page);
    ASSERT_TRUE(v) << v.error();
    view = std::move(*v);
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* w = toplevels; w && !overlay; w = w->next)
      overlay = find_overlay(GTK_WIDGET(w->data));
    g_list_free(toplevels);
    poll = g_timeout_add(
        20,
        [](gpointer data) -> gboolean {
          auto* s = static_cast<Poll*>(data);
          if (*s->overlay) *s->notice = window_notice_text(*s->overlay);
          // Polling goes on while there is no text and time remains. If both the text and the
          // timeout are there on one tick, the timeout wins and the exit code is 99.
          if (s->notice->empty() && !*s->timed_out) return G_SOURCE_CONTINUE;
          s->host->exit(*s->timed_out ? 99 : 0);
          return G_SOURCE_REMOVE;
        },
        &state);
  });
  // A timer that has fired removed itself; one still pending points at a local of this test and
  // must go before the test returns.
  if (!timed_out) g_source_remove(limit);
  view.reset();
  window.reset();
  use_download_folder({});
  const fs::path saved = folder / "notas (1).txt";
  EXPECT_EQ(code, 0) << "no notice came";
  EXPECT_EQ(notice, "\u201Cnotas (1).txt\u201D se guard\u00F3 en " + folder.string());
  EXPECT_EQ(read_file(folder / "notas.txt"), "mis notas\n");
  EXPECT_EQ(read_file(saved), "de la p\u00E1gina\n");
  // Directory order is unspecified, hence the sort: the space in "notas (1).txt" (0x20) comes
  // before the dot in "notas.txt" (0x2E). Comparing the whole list also shows that no partial file
  // stayed behind.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"notas (1).txt", "notas.txt"}));
  fs::remove_all(folder);
  (void)poll;
}

}  // namespace
}  // namespace quenora::host::gtk
