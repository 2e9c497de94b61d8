// What the Windows host tests share: a host on the test thread and listeners
// that record what they hear.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/platform/win32/win32_host.hpp"

namespace quenora::host::win32::testing {

struct RecordingWindowEvents : WindowEvents {
  std::vector<PhysicalSize> sizes;
  std::vector<PhysicalPosition> moves;
  std::vector<bool> focus;
  int close_requests = 0;
  int destroyed_count = 0;
  std::vector<std::pair<double, PhysicalSize>> scales;
  std::vector<Theme> themes;
  std::vector<DragEvent> drags;
  // What the close handshake answers: a window the listener holds stays.
  NativeWindow* close_with = nullptr;

  void resized(PhysicalSize inner) override { sizes.push_back(inner); }
  void moved(PhysicalPosition outer) override { moves.push_back(outer); }
  void focus_changed(bool focused) override { focus.push_back(focused); }
  void close_requested() override {
    ++close_requests;
    if (close_with) close_with->destroy();
  }
  void destroyed() override { ++destroyed_count; }
  void scale_changed(double scale, PhysicalSize inner) override {
    scales.push_back({scale, inner});
  }
  void theme_changed(Theme theme) override { themes.push_back(theme); }
  void file_drag(const DragEvent& event) override { drags.push_back(event); }
};

// The dialog (class "#32770") that `owner` owns, or null: for tests that
// read and close a modal dialog from another thread.
inline HWND find_owned_dialog(HWND owner) {
  struct Search {
    HWND owner;
    HWND found = nullptr;
  } search{owner};
  EnumWindows(
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto* search = reinterpret_cast<Search*>(data);
        wchar_t class_name[16] = {};
        GetClassNameW(hwnd, class_name, 16);
        if (GetWindow(hwnd, GW_OWNER) != search->owner || lstrcmpW(class_name, L"#32770") != 0) {
          return TRUE;
        }
        search->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

struct RecordingMenuEvents : MenuEvents {
  std::vector<std::string> activations;
  void activated(const std::string& item_id) override { activations.push_back(item_id); }
};

class Win32HostTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host.start_window_system()); }

  std::unique_ptr<Win32Window> make_window(const WindowOptions& options) {
    auto made = host.create_window(options, events);
    if (!made) {
      ADD_FAILURE() << made.error();
      return nullptr;
    }
    return std::unique_ptr<Win32Window>(static_cast<Win32Window*>(made->release()));
  }

  Win32Host host;
  RecordingWindowEvents events;
};

}  // namespace quenora::host::win32::testing
