// Plain values that cross the host seam: geometry in device pixels,
// monitors, themes, window flags, file drags, known folders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quenora::host {

struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const PhysicalPosition&, const PhysicalPosition&) = default;
};

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};

struct CursorPosition {
  double x = 0;
  double y = 0;
};

struct Monitor {
  std::optional<std::string> name;
  PhysicalSize size;
  PhysicalPosition position;
  PhysicalPosition work_area_position;
  PhysicalSize work_area_size;
  double scale_factor = 1.0;
};

// The one theme type of the system: windows, the application and the pages
// all speak of light and dark.
enum class Theme { Light, Dark };

struct WebViewBounds {
  PhysicalPosition position;
  PhysicalSize size;
  friend bool operator==(const WebViewBounds&, const WebViewBounds&) = default;
};

// Boolean window properties, read with `NativeWindow::flag` and changed with
// `NativeWindow::set_flag`.
enum class WindowFlag {
  Visible,
  Focused,  // set: bring to the foreground and focus
  Maximized,
  Minimized,
  Fullscreen,
  Resizable,
  Maximizable,
  Minimizable,
  Closable,
  Decorated,
  Shadow,
  AlwaysOnTop,
  AlwaysOnBottom,
  ContentProtected,
  SkipTaskbar,
  Focusable,
  Enabled,
  CursorGrab,
  CursorVisible,
  IgnoreCursorEvents,
  VisibleOnAllWorkspaces,
};
inline constexpr int kWindowFlagCount = 21;

// A file drag from the system over a web view.
struct DragEvent {
  enum class Kind { Enter, Over, Drop, Leave } kind = Kind::Enter;
  std::vector<std::string> paths;  // enter and drop only
  double x = 0;                    // cursor in physical pixels, client coordinates
  double y = 0;
};

enum class KnownFolder {
  Audio,
  LocalAppData,
  RoamingAppData,
  Documents,
  Downloads,
  Pictures,
  Public,
  Videos,
  Desktop,
  Profile,
  Templates,
};

}  // namespace quenora::host
