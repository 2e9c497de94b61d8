// The Windows loop, monitors, menus and system facts.
#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "support/utf16.hpp"
#include "win32/win32_test_support.hpp"

namespace quenora::host::win32::testing {
namespace {

// ---- loop ----

TEST_F(Win32HostTest, JobsPostedFromAnyThreadRunOnTheMainThreadInOrder) {
  constexpr int kThreads = 4, kJobs = 200;
  // One list for each posting thread: order is promised within a thread, not between threads. The
  // jobs push without a lock because they are expected to run one at a time on the main thread.
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> done{0};
  bool all_on_main = true;
  std::vector<std::thread> threads;
  int code = host.run([&] {
    for (int t = 0; t < kThreads; ++t) {
      // Copies t, since the loop changes it and ends while the thread may still be running.
      threads.emplace_back([&, t] {
        EXPECT_FALSE(host.is_main_thread());
        for (int i = 0; i < kJobs; ++i) {
          host.post([&, t, i] {
            all_on_main = all_on_main && host.is_main_thread();
            seen[t].push_back(i);
            // Only the last of the 4 * 200 = 800 jobs ends the loop, so no list can be cut short
            // by an early exit.
            if (++done == kThreads * kJobs) host.exit(7);
          });
        }
      });
    }
  });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(code, 7);
  EXPECT_TRUE(all_on_main);
  for (const auto& list : seen) {
    ASSERT_EQ(list.size(), static_cast<std::size_t>(kJobs));
    // Each thread posts 0 to 199 in ascending order, so a sorted list means its jobs ran in the
    // order it posted them.
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
  }
}

TEST(Win32Loop, RunEndsWithTheExitCodeOnceTheCurrentJobReturns) {
  for (int wanted : {0, 3, 101}) {
    Win32Host host;
    bool later_job_ran = false, rest_of_job_ran = false;
    int code = host.run([&] {
      // Queued before the exit call and still expected not to run: exit drops waiting jobs instead
      // of draining the queue first.
      host.post([&] { later_job_ran = true; });
      host.exit(wanted);
      host.exit(wanted + 1);  // the first code stands
      rest_of_job_ran = true;
    });
    EXPECT_EQ(code, wanted);
    EXPECT_TRUE(rest_of_job_ran);
    EXPECT_FALSE(later_job_ran);
  }
}

TEST(Win32Loop, JobThatPumpsMessagesRunsLaterJobsInOrder) {
  Win32Host host;
  std::vector<std::string> order;
  int code = host.run([&] {
    host.post([&] {
      order.push_back("a");
      // Waits as a web view being built does: the loop keeps turning.
      EXPECT_TRUE(host.pump_until([&] { return order.size() >= 3; }, 5000));
      order.push_back("a done");
    });
    host.post([&] { order.push_back("b"); });
    host.post([&] { order.push_back("c"); });
    // Calls exit while the first job is still inside pump_until. That wait must still report
    // success, and the first job must finish before run returns.
    host.post([&] {
      order.push_back("d");
      host.exit(0);
    });
  });
  EXPECT_EQ(code, 0);
  // The wait is met at three entries (a, b, c), yet "d" comes before "a done": jobs already queued
  // run before the condition is looked at again.
  EXPECT_THAT(order, ::testing::ElementsAre("a", "b", "c", "d", "a done"));
}

TEST(Win32Loop, ExitFromAnotherThreadWakesTheLoop) {
  Win32Host host;
  // Declared outside the callback so it can be joined after run returns; destroying a thread that
  // is still joinable ends the process.
  std::thread other;
  int code = host.run([&] { other = std::thread([&] { host.exit(42); }); });
  other.join();
  EXPECT_EQ(code, 42);
}

TEST_F(Win32HostTest, StartingTheWindowSystemTwiceIsHarmless) {
  // SetUp has already started it once, so this is the second call.
  EXPECT_TRUE(host.start_window_system());
}

// ---- monitors and cursor ----

TEST_F(Win32HostTest, MonitorsDescribeTheirAreasAndScale) {
  auto monitors = host.monitors();
  ASSERT_FALSE(monitors.empty());
  auto primary = host.primary_monitor();
  ASSERT_TRUE(primary);
  bool primary_listed = false;
  for (const auto& m : monitors) {
    SCOPED_TRACE(m.name.value_or("?"));
    EXPECT_TRUE(m.name && !m.name->empty());
    EXPECT_GT(m.size.width, 0u);
    EXPECT_GT(m.size.height, 0u);
    EXPECT_GT(m.scale_factor, 0.0);
    // The work area lies inside the monitor.
    EXPECT_GE(m.work_area_position.x, m.position.x);
    EXPECT_GE(m.work_area_position.y, m.position.y);
    // The cast keeps the sum signed and wide. A monitor left of the primary one can start at x =
    // -1920; with a width of 1920 its right edge is then 0.
    EXPECT_LE(m.work_area_position.x + static_cast<std::int64_t>(m.work_area_size.width),
              m.position.x + static_cast<std::int64_t>(m.size.width));
    EXPECT_LE(m.work_area_position.y + static_cast<std::int64_t>(m.work_area_size.height),
              m.position.y + static_cast<std::int64_t>(m.size.height));
    primary_listed = primary_listed || m.name == primary->name;
  }
  EXPECT_TRUE(primary_listed);
  // Windows puts the primary monitor's top left corner at the origin of the virtual screen.
  EXPECT_EQ(primary->position, (PhysicalPosition{0, 0}));
  EXPECT_TRUE(host.cursor_position());
}

// ---- menus ----

MenuItemSpec item(std::string id, std::string text, std::optional<MenuAccelerator> accel = {}) {
  MenuItemSpec spec;
  spec.id = std::move(id);
  spec.text = std::move(text);
  spec.accelerator = std::move(accel);
  return spec;
}

// The menu tests rely on this layout. The bar holds the File submenu at 0 and About at 1; the
// submenu holds save, separator, print, wrap and reload at 0 to 4. Changing the order means
// changing their positions too.
MenuSpec file_menu() {
  MenuItemSpec file;
  file.kind = MenuItemSpec::Kind::Submenu;
  file.id = "file";
  file.text = "&File";
  MenuItemSpec separator;
  separator.kind = MenuItemSpec::Kind::Predefined;
  separator.role = PredefinedRole::Separator;
  MenuItemSpec disabled = item("print", "&Print");
  disabled.enabled = false;
  MenuItemSpec check = item("wrap", "Word wrap");
  check.kind = MenuItemSpec::Kind::Check;
  check.checked = true;
  file.children = {item("save", "&Save", MenuAccelerator{true, true, false, false, "KeyS"}),
                   separator, disabled, check,
                   item("reload", "Reload", MenuAccelerator{false, false, false, false, "F5"})};
  MenuItemSpec icon = item("about", "About");
  icon.kind = MenuItemSpec::Kind::Icon;
  // 2 * 2 pixels of 4 bytes each make the 16 bytes.
  icon.icon = RgbaImage{2, 2, std::vector<std::uint8_t>(16, 0xFF)};
  return MenuSpec{"menu-1", {file, icon}};
}

// Looks the entry up by position because a submenu such as File has no command id to ask for. The
// result keeps the "&" and anything after the tab.
std::wstring menu_text(HMENU menu, UINT position) {
  wchar_t text[128] = {};
  GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
  return text;
}

TEST_F(Win32HostTest, MenuSnapshotBecomesANativeMenuBar) {
  RecordingMenuEvents menu_events;
  auto made = host.create_menu(file_menu(), menu_events);
  ASSERT_TRUE(made) << made.error();
  // The menu is still owned by made, so this reference is good only as long as made holds it.
  auto& menu = static_cast<Win32Menu&>(**made);
  HMENU bar = menu.bar();
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(menu_text(bar, 0), L"&File");
  HMENU file = GetSubMenu(bar, 0);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(GetMenuItemCount(file), 5);
  // The part after the tab is only the shortcut's label; the key itself works through the
  // accelerator table checked below.
  EXPECT_EQ(menu_text(file, 0), L"&Save\tCtrl+Shift+S");
  EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
  EXPECT_TRUE(GetMenuState(file, 2, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(file, 3, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_EQ(GetMenuItemID(file, 0), menu.command_id("save"));
  // About sits directly on the bar and opens nothing, so it has a command id there, unlike File.
  EXPECT_EQ(GetMenuItemID(bar, 1), menu.command_id("about"));

  // Accelerators: Ctrl+Shift+S and F5; the disabled item has none.
  ASSERT_EQ(menu.accelerators().size(), 2u);
  const ACCEL& save = menu.accelerators()[0];
  EXPECT_EQ(save.fVirt, FVIRTKEY | FCONTROL | FSHIFT);
  // With FVIRTKEY the key is a virtual-key code, which for letters equals the capital's ASCII
  // code.
  EXPECT_EQ(save.key, 'S');
  EXPECT_EQ(save.cmd, menu.command_id("save"));
  EXPECT_EQ(menu.accelerators()[1].key, VK_F5);
}

TEST_F(Win32HostTest, MenuBarKeepsTheClientSizeAndReportsCommands) {
  auto window = make_window([] {
    WindowOptions options;
    options.width = 400;
    options.height = 300;
    options.focus = false;
    return options;
  }());
  ASSERT_TRUE(window);
  RecordingMenuEvents menu_events;
  auto made = host.create_menu(file_menu(), menu_events);
  ASSERT_TRUE(made);
  auto& menu = static_cast<Win32Menu&>(**made);
  // Both sizes are taken before the menu is attached, to compare with afterwards.
  const PhysicalSize inner = window->inner_size();
  const PhysicalSize outer = window->outer_size();
  window->set_menu(&menu);
  EXPECT_EQ(GetMenu(window->hwnd()), menu.bar());
  EXPECT_EQ(window->inner_size(), inner);
  EXPECT_GT(window->outer_size().height, outer.height);  // the frame grew instead
  ASSERT_NE(window->accelerators(), nullptr);

  // A click on an item and an accelerator both arrive as WM_COMMAND.
  SendMessageW(window->hwnd(), WM_COMMAND, MAKEWPARAM(menu.command_id("save"), 0), 0);
  // A high word of 1 marks the command as coming from an accelerator, and 0 as coming from a menu.
  SendMessageW(window->hwnd(), WM_COMMAND, MAKEWPARAM(menu.command_id("wrap"), 1), 0);
  EXPECT_THAT(menu_events.activations, ::testing::ElementsAre("save", "wrap"));

  // A key press goes through the window's accelerator table in the loop.
  PostMessageW(window->hwnd(), WM_KEYDOWN, VK_F5, 0);
  // Two activations came from the commands above, so the third is the key press.
  ASSERT_TRUE(host.pump_until([&] { return menu_events.activations.size() == 3; }, 5000));
  EXPECT_EQ(menu_events.activations.back(), "reload");

  // Redrawn from a new snapshot: new items, same client area.
  MenuSpec changed{"menu-1", {item("only", "Only")}};
  // The bar is asked for again after the update, so the checks don't depend on the handle staying
  // the same.
  menu.update(changed);
  EXPECT_EQ(GetMenu(window->hwnd()), menu.bar());
  EXPECT_EQ(GetMenuItemCount(menu.bar()), 1);
  EXPECT_EQ(window->inner_size(), inner);
  SendMessageW(window->hwnd(), WM_COMMAND, MAKEWPARAM(menu.command_id("only"), 0), 0);
  EXPECT_EQ(menu_events.activations.back(), "only");
  // The new snapshot has no shortcuts, which gives a null table and not an empty one.
  EXPECT_EQ(window->accelerators(), nullptr);

  window->set_menu(nullptr);
  EXPECT_EQ(GetMenu(window->hwnd()), nullptr);
  EXPECT_EQ(window->inner_size(), inner);
}

TEST_F(Win32HostTest, DroppingAMenuTakesItOffItsWindow) {
  WindowOptions options;
  options.focus = false;
  auto window = make_window(options);
  ASSERT_TRUE(window);
  RecordingMenuEvents menu_events;
  auto made = host.create_menu(file_menu(), menu_events);
  ASSERT_TRUE(made);
  window->set_menu(made->get());
  // Destroys the menu while the window still has it, with no set_menu(nullptr) first. The window
  // must be left with neither the bar nor the accelerator table.
  made->reset();
  EXPECT_EQ(GetMenu(window->hwnd()), nullptr);
  EXPECT_EQ(window->accelerators(), nullptr);
  // An unknown command is ignored.
  SendMessageW(window->hwnd(), WM_COMMAND, MAKEWPARAM(1, 0), 0);
  EXPECT_TRUE(menu_events.activations.empty());
}

// ---- system facts ----

TEST_F(Win32HostTest, KnownFoldersAreAbsoluteWindowsPaths) {
  const KnownFolder folders[] = {
      KnownFolder::Audio,     KnownFolder::LocalAppData, KnownFolder::RoamingAppData,
      KnownFolder::Documents, KnownFolder::Downloads,    KnownFolder::Pictures,
      KnownFolder::Public,    KnownFolder::Videos,       KnownFolder::Desktop,
      KnownFolder::Profile,   KnownFolder::Templates,
  };
  auto profile = host.known_folder(KnownFolder::Profile);
  ASSERT_TRUE(profile);
  for (KnownFolder folder : folders) {
    SCOPED_TRACE(static_cast<int>(folder));
    auto path = host.known_folder(folder);
    ASSERT_TRUE(path);
    // Three characters are the shortest absolute drive path, and they keep the substr below in
    // range: "C:\\Users" gives ":\\".
    ASSERT_GE(path->size(), 3u);
    EXPECT_EQ(path->substr(1, 2), ":\\");
    EXPECT_NE(path->back(), '\\');
  }
  auto local = host.known_folder(KnownFolder::LocalAppData);
  // rfind with position 0 can only match at the start, so 0 means the profile path is a prefix.
  EXPECT_EQ(local->rfind(*profile, 0), 0u) << *local;  // below the profile
}

TEST_F(Win32HostTest, PathsRoundTripThroughUtf16) {
  std::string temp = host.temp_directory();
  ASSERT_FALSE(temp.empty());
  // The folder name below is appended directly, so it needs this trailing backslash.
  EXPECT_EQ(temp.back(), '\\');
  EXPECT_NE(GetFileAttributesW(wide_from_utf8(temp).c_str()), INVALID_FILE_ATTRIBUTES);

  const std::string folder = temp + "quenora-ñandú-漢字";
  // The result is not checked, as a folder left by an earlier run serves just as well;
  // SetCurrentDirectoryW below fails if there is none.
  CreateDirectoryW(wide_from_utf8(folder).c_str(), nullptr);
  auto before = host.current_directory();
  ASSERT_TRUE(before);
  ASSERT_TRUE(SetCurrentDirectoryW(wide_from_utf8(folder).c_str()));
  auto now = host.current_directory();
  // The current directory belongs to the whole process, and Windows won't remove a folder while it
  // is current. So it is restored before the removal, and both come before the assertions that
  // could end the test.
  SetCurrentDirectoryW(wide_from_utf8(*before).c_str());
  RemoveDirectoryW(wide_from_utf8(folder).c_str());
  ASSERT_TRUE(now);
  EXPECT_EQ(*now, folder);

  auto program = host.program_path();
  ASSERT_TRUE(program);
  EXPECT_THAT(*program, ::testing::EndsWith("quenora_win32_tests.exe"));
  auto arguments = host.arguments();
  ASSERT_FALSE(arguments.empty());
  EXPECT_THAT(arguments.front(), ::testing::EndsWith("quenora_win32_tests.exe"));
}

TEST_F(Win32HostTest, RandomBytesFillTheWholeBuffer) {
  std::vector<std::uint8_t> a(4096), b(4096);
  host.random_bytes(a);
  host.random_bytes(b);
  // Two equal fills of 4096 random bytes are practically impossible, while two untouched buffers
  // would be equal.
  EXPECT_NE(a, b);
  // The tail is filled too: 512 zero bytes in a row would be a failed fill.
  EXPECT_FALSE(std::all_of(a.end() - 512, a.end(), [](std::uint8_t x) { return x == 0; }));
  host.random_bytes({});  // an empty span is fine
}

// ---- icons ----

TEST(Win32Icons, RgbaSurvivesTheTripThroughAnIcon) {
  RgbaImage image{4, 3, {}};
  for (std::uint32_t i = 0; i < 12; ++i) {
    // Opaque and fully transparent pixels (partial alpha is premultiplied by
    // some systems when the icon is drawn, so it is not compared exactly).
    std::uint8_t alpha = i % 3 == 0 ? 0 : 255;
    // Red rises by 20 a pixel while blue falls by 1, so swapped channels show up: pixel 1 is 20,
    // 0x40, 254. The largest red, 11 * 20 = 220, still fits a byte.
    image.rgba.insert(image.rgba.end(), {static_cast<std::uint8_t>(i * 20), 0x40,
                                         static_cast<std::uint8_t>(255 - i), alpha});
  }
  HICON icon = icon_from_rgba(image);
  ASSERT_NE(icon, nullptr);
  auto back = rgba_from_icon(icon, 4, 3);
  // Released before the assertion, so a failed read doesn't leak the icon.
  DestroyIcon(icon);
  ASSERT_TRUE(back);
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    SCOPED_TRACE(i / 4);
    EXPECT_EQ(back->rgba[i + 3], image.rgba[i + 3]);
    // Colour is compared only where the pixel is opaque; under zero alpha it can't be seen and
    // need not survive.
    if (image.rgba[i + 3] == 255) {
      EXPECT_EQ(back->rgba[i], image.rgba[i]);
      EXPECT_EQ(back->rgba[i + 1], image.rgba[i + 1]);
      EXPECT_EQ(back->rgba[i + 2], image.rgba[i + 2]);
    }
  }
}

TEST(Win32Icons, BrokenImagesMakeNoIcon) {
  EXPECT_EQ(icon_from_rgba(RgbaImage{}), nullptr);
  // 4 * 4 pixels need 64 bytes, so this buffer is one short.
  EXPECT_EQ(icon_from_rgba(RgbaImage{4, 4, std::vector<std::uint8_t>(63)}), nullptr);
  // A width of 65536 calls for 262144 bytes of pixels, and there are none.
  EXPECT_EQ(icon_from_rgba(RgbaImage{0x10000, 1, {}}), nullptr);
}

TEST(Win32Icons, ProgramIconGroupIsReadAtTheRequestedSize) {
  // Loaded as data for its resources only: none of the program's code runs.
  HMODULE program = LoadLibraryExW(wide_from_utf8(QUENORA_PROGRAM_FILE).c_str(), nullptr,
                                   LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr) << QUENORA_PROGRAM_FILE;
  for (std::uint32_t size : {16u, 32u, 48u}) {
    SCOPED_TRACE(size);
    auto icon = read_icon_resource(program, 32512, size, size);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, size);
    EXPECT_EQ(icon->rgba.size(), size * size * 4);
    bool any_visible = false;
    // Starts at 3 and steps by 4 to look at alpha alone. A fully transparent image would have the
    // right size and still show nothing.
    for (std::size_t i = 3; i < icon->rgba.size(); i += 4) any_visible |= icon->rgba[i] != 0;
    EXPECT_TRUE(any_visible);
  }
  // An id the program has no icon group for gives an empty result.
  EXPECT_FALSE(read_icon_resource(program, 4242, 32, 32));
  FreeLibrary(program);
  // The test program has no icon group of its own.
  Win32Host host;
  EXPECT_FALSE(host.program_icon(32, 32));
  auto [w, h] = host.standard_icon_size();
  EXPECT_GE(w, 16);
  EXPECT_GE(h, 16);
}

}  // namespace
}  // namespace quenora::host::win32::testing
