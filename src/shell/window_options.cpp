/*
 * Copies a window record field by field into the plain structs the host takes, once for the window
 * and once for its web view. Both results start from the host's own defaults, so a field assigned
 * under a condition keeps its default otherwise. The size limits go through their own function,
 * which window_options also calls.
 */
#include "shell/window_options.hpp"

namespace quenora::shell {

host::SizeLimits size_limits(const shell::WindowConfig& record) {
  return {record.min_width, record.min_height, record.max_width, record.max_height};
}

host::WindowOptions window_options(const shell::WindowConfig& record,
                                   std::optional<RgbaImage> icon) {
  host::WindowOptions o;
  o.label = record.label;
  o.title = record.title;
  o.width = record.width;
  o.height = record.height;
  o.limits = size_limits(record);
  // A position counts only as a pair: a record with x = 100 and no y leaves both coordinates at
  // the host's default.
  if (record.x && record.y) {
    o.x = record.x;
    o.y = record.y;
  }
  o.center = record.center;
  o.visible = record.visible;
  o.focus = record.focus;
  o.maximized = record.maximized;
  o.fullscreen = record.fullscreen;
  o.resizable = record.resizable;
  o.maximizable = record.maximizable;
  o.minimizable = record.minimizable;
  o.closable = record.closable;
  o.decorations = record.decorations;
  o.shadow = record.shadow;
  o.always_on_top = record.always_on_top;
  // A window cannot be kept both above and below the others: above wins.
  o.always_on_bottom = record.always_on_bottom && !record.always_on_top;
  o.content_protected = record.content_protected;
  o.skip_taskbar = record.skip_taskbar;
  o.focusable = record.focusable;
  o.visible_on_all_workspaces = record.visible_on_all_workspaces;
  o.transparent = record.transparent;
  o.theme = record.theme;
  // The icon is the one input taken by value, so its pixels can be moved instead of copied.
  o.icon = std::move(icon);
  return o;
}

host::WebViewOptions webview_options(const shell::WindowConfig& record) {
  host::WebViewOptions o;
  o.label = record.label;
  o.use_https_scheme = record.use_https_scheme;
  o.focus = record.focus;
  o.javascript_disabled = record.javascript_disabled;
  o.user_agent = record.user_agent;
  o.zoom_hotkeys = record.zoom_hotkeys_enabled;
  o.drag_drop = record.drag_drop_enabled;
  o.transparent = record.transparent;
  if (record.background_color) {
    const auto& c = *record.background_color;
    // Red lands in the top byte and alpha in the lowest: 0x12, 0x34, 0x56, 0x78 pack to
    // 0x12345678. Widening to unsigned before the shift keeps a red of 0x80 or more out of an
    // int's sign bit.
    o.background_rgba = (std::uint32_t{c.red} << 24) | (std::uint32_t{c.green} << 16) |
                        (std::uint32_t{c.blue} << 8) | std::uint32_t{c.alpha};
  }
  o.incognito = record.incognito;
  o.data_directory = record.data_directory;
  if (record.proxy_url) o.proxy_url = record.proxy_url->serialize();
  o.additional_browser_args = record.additional_browser_args;
  o.browser_extensions = record.browser_extensions_enabled;
  o.overlay_scroll_bars = record.scroll_bar_style == shell::ScrollBarStyle::fluent_overlay;
  o.general_autofill = record.general_autofill_enabled;
  return o;
}

}  // namespace quenora::shell
