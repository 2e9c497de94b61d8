// Window controls beyond geometry and flags that the page can drive: size
// limits per side, the cursor over a window, the taskbar button's progress,
// requests for attention, resize drags, the effects behind a window and the
// title bar's style. Plain values, shared by the host seam, the window
// record and the window command group.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace quenora::host {

// The four size limits of a window's client area, each side on its own
// (nullopt: no limit on that side), in logical pixels.
struct SizeLimits {
  std::optional<double> min_width, min_height, max_width, max_height;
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

// Effects behind a window's client area (the window record names them on
// the wire). Each platform draws the ones it has: Windows the last eight
// (mica .. acrylic).
enum class Effect {
  appearance_based,
  light,
  dark,
  medium_light,
  ultra_dark,
  titlebar,
  selection,
  menu,
  popover,
  sidebar,
  header_view,
  sheet,
  window_background,
  hud_window,
  full_screen_ui,
  tooltip,
  content_background,
  under_window_background,
  under_page_background,
  liquid_glass_regular,
  liquid_glass_clear,
  mica,
  mica_dark,
  mica_light,
  tabbed,
  tabbed_dark,
  tabbed_light,
  blur,
  acrylic,
};

enum class EffectState { follows_window_active_state, active, inactive };

// What a page asks for behind a window: effects in the order it prefers them.
struct WindowEffects {
  std::vector<Effect> effects;
  std::optional<EffectState> state;
  std::optional<double> radius;
  std::optional<std::uint32_t> color_rgba;  // 0xRRGGBBAA
  bool interactive = false;
  friend bool operator==(const WindowEffects&, const WindowEffects&) = default;
};

// How a window's title bar lies over its client area.
enum class TitleBarStyle { visible, transparent, overlay };

}  // namespace quenora::host
