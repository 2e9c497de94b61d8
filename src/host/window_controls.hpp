// Window controls beyond geometry and flags that the page can drive: size
// limits per side, the cursor over a window, the taskbar button's progress
// and overlay, requests for attention, backdrops and resize drags. Plain
// values, shared by the host seam and the window command group.
#pragma once

#include <cstdint>
#include <optional>

namespace quenora::host {

// The four size limits of a window's client area, each side on its own
// (nullopt: no limit on that side), in device pixels.
struct SizeLimits {
  std::optional<std::uint32_t> min_width, min_height, max_width, max_height;
  friend bool operator==(const SizeLimits&, const SizeLimits&) = default;
};

// The system cursor shapes a window can show, in their fixed order.
enum class CursorIcon {
  default_icon,
  crosshair,
  hand,
  arrow,
  move,
  text,
  wait,
  help,
  progress,
  not_allowed,
  context_menu,
  cell,
  vertical_text,
  alias,
  copy,
  no_drop,
  grab,
  grabbing,
  all_scroll,
  zoom_in,
  zoom_out,
  e_resize,
  n_resize,
  ne_resize,
  nw_resize,
  s_resize,
  se_resize,
  sw_resize,
  w_resize,
  ew_resize,
  ns_resize,
  nesw_resize,
  nwse_resize,
  col_resize,
  row_resize,
};

// The state of the progress indicator on a window's taskbar button.
enum class ProgressStatus { none, normal, indeterminate, paused, error };

// What the taskbar indicator shows; a missing part stays as it was.
struct ProgressBar {
  std::optional<ProgressStatus> status;
  std::optional<std::uint32_t> percent;  // 0..100
  friend bool operator==(const ProgressBar&, const ProgressBar&) = default;
};

// How hard a window asks for the user's attention.
enum class UserAttention { critical, informational };

// The edge or corner a resize drag starts from.
enum class ResizeDirection {
  east,
  north,
  north_east,
  north_west,
  south,
  south_east,
  south_west,
  west
};

// A backdrop behind a window's client area, optionally tinted.
struct Backdrop {
  enum class Kind { mica, mica_dark, mica_light, tabbed, tabbed_dark, tabbed_light, blur, acrylic };
  Kind kind = Kind::mica;
  std::optional<std::uint32_t> tint_rgba;  // 0xRRGGBBAA
  friend bool operator==(const Backdrop&, const Backdrop&) = default;
};

}  // namespace quenora::host
