// The core library's source list reaches into this folder; there, without the
// GTK headers, this file compiles to nothing.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/default_icon.hpp"
#include "platform/gtk/extension/webext_protocol.hpp"
#include "platform/gtk/gtk_images.hpp"
#include "platform/gtk/gtk_keys.hpp"
#include "platform/gtk/gtk_main_queue.hpp"
#include "platform/gtk/gtk_schemes.hpp"
#include "platform/gtk/gtk_system.hpp"
#include "platform/gtk/gtk_theme.hpp"
#include "platform/gtk/gtk_util.hpp"

namespace quenora::host::gtk {
namespace {

// Each code goes through Key::from_code and the resulting key through keysym_name, so a row covers
// both tables at once. Digit5 and Numpad0 give different keysyms, 5 and KP_0, because X tells the
// keypad's keys from the main block's.
TEST(GtkKeys, MapsKeysToTheirXKeysyms) {
  struct Case {
    std::string code;
    std::string keysym;
  };
  const Case cases[] = {
      {"KeyS", "s"},
      {"Digit5", "5"},
      {"F4", "F4"},
      {"F25", "F25"},
      {"Delete", "Delete"},
      {"PageDown", "Page_Down"},
      {"Enter", "Return"},
      {"Backspace", "BackSpace"},
      {"NumpadAdd", "KP_Add"},
      {"Numpad0", "KP_0"},
      {"NumpadEnter", "KP_Enter"},
      {"Equal", "equal"},
      {"Slash", "slash"},
      {"Backquote", "grave"},
      {"ContextMenu", "Menu"},
      {"AudioVolumeUp", "XF86AudioRaiseVolume"},
      {"MediaPlayPause", "XF86AudioPlay"},
      {"BrowserBack", "XF86Back"},
      {"Copy", "XF86Copy"},
      // X has no keysym for the Fn key: such an item shows no shortcut.
      {"Fn", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto key = Key::from_code(c.code);
    // The key is dereferenced below, so a code that doesn't parse ends the test here. SCOPED_TRACE
    // names the row in the message.
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(keysym_name(*key), c.keysym);
  }
}

// The held URL stands for a top-level load the web process holds back; the
// UI process ends every request for it, and no other address may look like it.
TEST(HeldLoads, OnlyHeldUrlsAreTakenForHeldLoads) {
  // Two scheme names are tried because the reserved host marks a held URL, whatever the scheme in
  // front of it.
  EXPECT_TRUE(webext::is_held_url(webext::held_url("kavra")));
  EXPECT_TRUE(webext::is_held_url(webext::held_url("other")));
  EXPECT_TRUE(webext::is_held_url("kavra://quenora-held.invalid/any/path?q"));
  // Near misses: the reserved name in the path, with a letter added at either end, without the
  // closing slash, or without a scheme. A plain substring or prefix search would take several of
  // them for held loads.
  for (const char* url :
       {"kavra://localhost/", "kavra://localhost/quenora-held.invalid/",
        "kavra://quenora-held.invalidx/", "kavra://quenora-held.invalid",
        "kavra://xquenora-held.invalid/", "http://kavra.localhost/quenora-held.invalid/",
        "quenora-held.invalid/", ""}) {
    EXPECT_FALSE(webext::is_held_url(url)) << url;
  }
}

TEST(CustomSchemeNames, RefusesWebSchemesAndMalformedNames) {
  EXPECT_TRUE(valid_custom_scheme("ipc"));
  EXPECT_TRUE(valid_custom_scheme("kavra"));
  EXPECT_TRUE(valid_custom_scheme("my-app.v2+x"));
  // Beside the web's own schemes, these break the form of a name: empty, a capital, a leading
  // digit, a space, a colon. Digits, dots, pluses and hyphens are fine after the first letter, as
  // my-app.v2+x shows above.
  for (const char* name :
       {"", "http", "https", "file", "data", "blob", "about", "Ipc", "1ipc", "ip c", "ipc:"}) {
    EXPECT_FALSE(valid_custom_scheme(name)) << name;
  }
}

// The preference alone is enough for Dark. Without it the name decides: a dark ending after a
// hyphen or colon counts in either case, while Darkling stays Light because the word merely begins
// the name.
TEST(Theme, DarkWhenPreferredOrWhenTheThemeIsADarkVariant) {
  EXPECT_EQ(theme_from_settings(true, "Adwaita"), Theme::Dark);
  EXPECT_EQ(theme_from_settings(false, "Adwaita-dark"), Theme::Dark);
  EXPECT_EQ(theme_from_settings(false, "Yaru-Dark"), Theme::Dark);
  EXPECT_EQ(theme_from_settings(false, "Adwaita:dark"), Theme::Dark);
  EXPECT_EQ(theme_from_settings(false, "HighContrastInverse"), Theme::Dark);
  EXPECT_EQ(theme_from_settings(false, "Adwaita"), Theme::Light);
  EXPECT_EQ(theme_from_settings(false, "Darkling"), Theme::Light);
  EXPECT_EQ(theme_from_settings(false, ""), Theme::Light);
}

TEST(Units, HugeDevicePixelsClampInsteadOfWrapping) {
  // 4000000000 is beyond INT_MAX, 2147483647, and a bare cast to int would be undefined. The
  // result stops at INT_MAX / 4, which is 536870911.
  EXPECT_EQ(to_logical(4000000000.0, 1), INT_MAX / 4);
  // Halved, this is -2000000000, which would still fit in an int; the clamp applies all the same,
  // so the limit is a quarter of the range on both sides.
  EXPECT_EQ(to_logical(-4000000000.0, 2), -(INT_MAX / 4));
  EXPECT_EQ(to_logical(1281, 2), 641);  // half rounds away from zero
}

TEST(Images, RgbaSurvivesAPixbufRoundTrip) {
  RgbaImage image{3, 2, {}};
  // The 24 bytes run from 0 to 23 * 11 = 253, so none wraps and all differ, and a swapped channel
  // or row would show. The alpha bytes vary from 33 to 253, which also catches a conversion that
  // forces or drops alpha.
  for (int i = 0; i < 3 * 2 * 4; ++i) image.rgba.push_back(static_cast<std::uint8_t>(i * 11));
  Ref<GdkPixbuf> pixbuf = pixbuf_from_rgba(image);
  ASSERT_TRUE(pixbuf);
  EXPECT_EQ(gdk_pixbuf_get_width(pixbuf.get()), 3);
  EXPECT_EQ(gdk_pixbuf_get_height(pixbuf.get()), 2);
  EXPECT_EQ(rgba_from_pixbuf(pixbuf.get()), image);
}

TEST(Images, MalformedImagesMakeNoPixbuf) {
  // Two by two pixels need 16 bytes, so 15 is one short. The empty image below has a buffer that
  // matches its size, yet is refused for having no pixels.
  EXPECT_FALSE(pixbuf_from_rgba(RgbaImage{2, 2, std::vector<std::uint8_t>(15)}));
  EXPECT_FALSE(pixbuf_from_rgba(RgbaImage{0, 0, {}}));
}

TEST(Images, OpaquePixbufsGainFullAlpha) {
  Ref<GdkPixbuf> rgb = Ref<GdkPixbuf>::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 2, 1));
  // The fill colour is read as RRGGBBAA. This pixbuf has no alpha channel, so the trailing 00 is
  // ignored and the 255 expected below must come from the conversion.
  gdk_pixbuf_fill(rgb.get(), 0x10203000);
  auto image = rgba_from_pixbuf(rgb.get());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->rgba, (std::vector<std::uint8_t>{0x10, 0x20, 0x30, 255, 0x10, 0x20, 0x30, 255}));
}

TEST(ProgramIcon, ComesAtItsOwnSizeUnchangedAndScaledOtherwise) {
  const RgbaImage icon = app::embedded_window_icon();
  // The byte comparison holds because the embedded icon is itself 32 by 32; an icon of another
  // size needs other numbers here.
  auto own = scaled_icon(icon, 32, 32);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->rgba, icon.rgba);

  // The two sides differ on purpose: the result takes exactly the size asked for, without keeping
  // the icon's proportions.
  auto large = scaled_icon(icon, 64, 48);
  ASSERT_TRUE(large);
  EXPECT_EQ(large->width, 64u);
  EXPECT_EQ(large->height, 48u);
  EXPECT_EQ(large->rgba.size(), 64u * 48u * 4u);
  EXPECT_FALSE(scaled_icon(icon, 0, 16));
}

TEST(System, RandomBytesFillTheWholeBuffer) {
  // Both buffers start out equal, so a fill that did nothing would fail the comparison.
  std::vector<std::uint8_t> a(4096, 0), b(4096, 0);
  fill_random(a);
  fill_random(b);
  EXPECT_NE(a, b);
  // 4096 bytes from a real source all but surely use most byte values.
  EXPECT_GT(std::set<std::uint8_t>(a.begin(), a.end()).size(), 200u);
}

TEST(System, PathsOfTheProgramAndTheTemporaryFolder) {
  auto program = read_program_path();
  ASSERT_TRUE(program);
  EXPECT_EQ(program->front(), '/');
  // With a program at /usr/bin/app the directory is /usr/bin, and its 8 characters plus the slash
  // must equal the path's first 9. The directory therefore carries no closing slash, unlike the
  // temporary folder below.
  EXPECT_EQ(program_directory() + "/", program->substr(0, program_directory().size() + 1));
  EXPECT_EQ(temp_folder().back(), '/');
  auto cwd = read_current_directory();
  ASSERT_TRUE(cwd);
  EXPECT_EQ(cwd->front(), '/');
}

// With QUENORA_PRINT_FOLDERS set, this program prints the folders the host
// finds in the environment it was started with, one "name=path" line each
// ("name absent" when there is none), and ends before any test runs: glib
// reads the folders once per process, so each environment a test tries is a
// process of its own.
const bool printing_folders = [] {
  if (std::getenv("QUENORA_PRINT_FOLDERS") == nullptr) return false;
  const std::pair<const char*, KnownFolder> folders[] = {
      {"LocalAppData", KnownFolder::LocalAppData},
      {"RoamingAppData", KnownFolder::RoamingAppData},
      {"Profile", KnownFolder::Profile},
      {"Desktop", KnownFolder::Desktop},
      {"Documents", KnownFolder::Documents},
      {"Downloads", KnownFolder::Downloads},
      {"Audio", KnownFolder::Audio},
      {"Pictures", KnownFolder::Pictures},
      {"Videos", KnownFolder::Videos},
      {"Public", KnownFolder::Public},
      {"Templates", KnownFolder::Templates},
  };
  for (const auto& [name, folder] : folders) {
    auto path = user_folder(folder);
    std::printf(path ? "%s=%s\n" : "%s absent\n", name, path ? path->c_str() : "");
  }
  std::fflush(stdout);
  std::_Exit(0);
}();

// The folders this program finds when started with exactly `environment`.
std::string folders_in(const std::vector<std::string>& environment) {
  std::vector<const char*> envp = {"QUENORA_PRINT_FOLDERS=1"};
  for (const auto& entry : environment) envp.push_back(entry.c_str());
  envp.push_back(nullptr);
  const char* argv[] = {"/proc/self/exe", nullptr};
  char* out = nullptr;
  char* err = nullptr;
  int status = 0;
  GError* error = nullptr;
  if (!g_spawn_sync(nullptr, const_cast<char**>(argv), const_cast<char**>(envp.data()),
                    G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &status, &error)) {
    std::string message = error->message;
    g_error_free(error);
    return "could not start: " + message;
  }
  std::string text = out ? out : "";
  if (!g_spawn_check_wait_status(status, nullptr)) text += "(failed: " + std::string(err) + ")";
  g_free(out);
  g_free(err);
  return text;
}

TEST(System, ApplicationFoldersFollowTheXdgFolders) {
  const std::string config = std::string(::testing::TempDir()) + "quenora-folders-config";
  g_mkdir_with_parents(config.c_str(), 0700);
  // The user folders file: "$HOME/" at the start stands for the home folder;
  // Templates is left out.
  ASSERT_TRUE(g_file_set_contents((config + "/user-dirs.dirs").c_str(),
                                  "# written by a test\n"
                                  "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n"
                                  "XDG_DOCUMENTS_DIR=\"/srv/documentos\"\n"
                                  "XDG_DOWNLOAD_DIR=\"$HOME/Descargas\"\n"
                                  "XDG_MUSIC_DIR=\"$HOME/Música\"\n"
                                  "XDG_PICTURES_DIR=\"$HOME/Imágenes\"\n"
                                  "XDG_VIDEOS_DIR=\"$HOME/Vídeos\"\n"
                                  "XDG_PUBLICSHARE_DIR=\"$HOME/Público\"\n",
                                  -1, nullptr));
  EXPECT_EQ(folders_in({"HOME=/home/ana", "XDG_DATA_HOME=/srv/datos", "XDG_CONFIG_HOME=" + config}),
            "LocalAppData=/srv/datos\n"
            "RoamingAppData=" +
                config +
                "\n"
                "Profile=/home/ana\n"
                "Desktop=/home/ana/Escritorio\n"
                "Documents=/srv/documentos\n"
                "Downloads=/home/ana/Descargas\n"
                "Audio=/home/ana/Música\n"
                "Pictures=/home/ana/Imágenes\n"
                "Videos=/home/ana/Vídeos\n"
                "Public=/home/ana/Público\n"
                "Templates absent\n");
  // Without the XDG variables and the file: the XDG defaults under the home
  // folder, the desktop there too, and no other user folder.
  EXPECT_EQ(folders_in({"HOME=/home/luis"}),
            "LocalAppData=/home/luis/.local/share\n"
            "RoamingAppData=/home/luis/.config\n"
            "Profile=/home/luis\n"
            "Desktop=/home/luis/Desktop\n"
            "Documents absent\n"
            "Downloads absent\n"
            "Audio absent\n"
            "Pictures absent\n"
            "Videos absent\n"
            "Public absent\n"
            "Templates absent\n");
}

// Runs the main context until `done` holds or `limit` has passed; false
// when the time ran out. A timer wakes an iteration that would block.
bool iterate_until(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  bool expired = false;
  const guint timer = g_timeout_add(
      static_cast<guint>(limit.count()),
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired);
  while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
  if (!expired) g_source_remove(timer);
  return done();
}

// Runs the main context until a job of the lowest priority, attached now,
// has run: whatever the context had ready at a higher priority before it has
// run by then. False when it has not run within `limit`.
bool run_ready_sources(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  bool ran = false;
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &ran, nullptr);
  return iterate_until([&] { return ran; }, limit);
}

TEST(MainQueue, JobsFromManyThreadsRunOnTheMainContextInTheirThreadsOrder) {
  mark_main_thread();
  resume_main_jobs();
  constexpr int kThreads = 4;
  constexpr int kJobs = 500;
  std::mutex mutex;
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> done{0};
  std::atomic<bool> off_main{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kJobs; ++i) {
        post_to_main([&, t, i] {
          if (!is_main_thread()) off_main = true;
          std::lock_guard lock(mutex);
          seen[t].push_back(i);
          ++done;
        });
      }
    });
  }
  for (auto& thread : threads) thread.join();
  ASSERT_TRUE(iterate_until([&] { return done == kThreads * kJobs; }))
      << done << " of " << kThreads * kJobs << " jobs ran";
  EXPECT_FALSE(off_main);
  for (const auto& order : seen) {
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kJobs));
    for (int i = 0; i < kJobs; ++i) EXPECT_EQ(order[i], i);
  }
}

TEST(MainQueue, PausedJobsWaitAndAJobPostedFromAJobRunsLater) {
  mark_main_thread();
  resume_main_jobs();
  std::vector<int> order;
  pause_main_jobs();
  post_to_main([&] {
    order.push_back(1);
    post_to_main([&] { order.push_back(3); });
  });
  post_to_main([&] { order.push_back(2); });
  ASSERT_TRUE(run_ready_sources()) << "the main context did not come round";
  EXPECT_TRUE(order.empty());
  resume_main_jobs();
  ASSERT_TRUE(iterate_until([&] { return order.size() == 3; })) << order.size() << " of 3 jobs ran";
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace quenora::host::gtk
