// What the Windows host tests share: a host on the test thread and listeners
// that record what they hear.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/win32_host.hpp"

// After windows.h:
#include <commctrl.h>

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

// Watches, from a thread of its own, for the modal dialog `owner` will own,
// reads its title and texts and closes it with OK. For code that shows a
// dialog on the test's thread and returns once it is closed.
class DialogWatcher {
 public:
  // `button`: the one to click (IDOK, or a task dialog's own button).
  explicit DialogWatcher(HWND owner, int button = IDOK)
      : thread_([this, owner, button] {
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
          while (!stop_ && std::chrono::steady_clock::now() < deadline) {
            HWND dialog = find_owned_dialog(owner);
            // Found as soon as it exists: its controls may still be on their way.
            if (dialog && IsWindowVisible(dialog) && has_text(dialog)) {
              wchar_t title[64] = {};
              GetWindowTextW(dialog, title, 64);
              title_ = title;
              EnumChildWindows(dialog, &DialogWatcher::read_child,
                               reinterpret_cast<LPARAM>(&text_));
              EnumChildWindows(dialog, &DialogWatcher::collect_child,
                               reinterpret_cast<LPARAM>(&texts_));
              SendMessageW(dialog, TDM_CLICK_BUTTON, button, 0);
              // A plain message box, where task dialogs are missing, takes IDOK.
              if (IsWindow(dialog)) PostMessageW(dialog, WM_COMMAND, IDOK, 0);
              seen_ = true;
              return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
        }) {}
  ~DialogWatcher() { finish(); }
  // Stops watching; true when a dialog was seen and closed.
  bool finish() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return seen_;
  }
  const std::wstring& title() const { return title_; }
  // The texts of the dialog's controls, one per line.
  const std::wstring& text() const { return text_; }
  // The same texts, one entry per control.
  const std::vector<std::wstring>& texts() const { return texts_; }

 private:
  static bool has_text(HWND dialog) {
    std::wstring text;
    EnumChildWindows(dialog, &DialogWatcher::read_child, reinterpret_cast<LPARAM>(&text));
    return text.find_first_not_of(L'\n') != std::wstring::npos;
  }
  static BOOL CALLBACK read_child(HWND child, LPARAM data) {
    wchar_t text[2048] = {};
    GetWindowTextW(child, text, 2048);
    *reinterpret_cast<std::wstring*>(data) += std::wstring(text) + L"\n";
    return TRUE;
  }
  static BOOL CALLBACK collect_child(HWND child, LPARAM data) {
    wchar_t text[2048] = {};
    GetWindowTextW(child, text, 2048);
    reinterpret_cast<std::vector<std::wstring>*>(data)->push_back(text);
    return TRUE;
  }
  std::atomic<bool> stop_{false};
  bool seen_ = false;
  std::wstring title_, text_;
  std::vector<std::wstring> texts_;
  std::thread thread_;
};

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
