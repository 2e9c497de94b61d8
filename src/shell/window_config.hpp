// The window record: how one top-level window and its web view are made.
// The compiled-in configuration lists the main window with it, and the page
// sends the same shape (same keys, same defaults) when it asks for a new
// window. Each key also has a hyphenated alternative form that means the same.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/host_types.hpp"
#include "host/window_controls.hpp"
#include "shell/color.hpp"
#include "support/enum_names.hpp"
#include "support/expected.hpp"
#include "support/json_decode.hpp"
#include "support/url.hpp"

namespace quenora::shell {

// Where a web view loads from: a path inside the application (resolved
// against the frontend location; "index.html" stands for the base itself) or
// an external absolute URL. From JSON: a text that parses as an absolute URL
// is external, any other text is an application path; a non-string fails with
// "data did not match any variant of untagged enum WebviewUrl".
struct WebviewUrl {
  enum class Kind { app, external };
  Kind kind = Kind::app;
  std::string path = "index.html";  // Kind::app
  Url url;                          // Kind::external

  static WebviewUrl app_path(std::string path);
  static WebviewUrl external(Url url);
  friend bool operator==(const WebviewUrl&, const WebviewUrl&) = default;
};

// Margin kept between the window and the monitor's work area, device pixels.
// From JSON: {"width": u32, "height": u32} or [width, height].
struct PreventOverflowMargin {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PreventOverflowMargin&, const PreventOverflowMargin&) = default;
};
// Keep the window inside its monitor: true/false, or a margin. Anything else
// fails with "data did not match any variant of untagged enum PreventOverflow".
using PreventOverflow = std::variant<bool, PreventOverflowMargin>;

// From JSON: a string, lower-cased; "dark" is dark, any other text light
// (null, in an optional field, means none). A non-string is "invalid type".
using Theme = host::Theme;
// From JSON: a string, lower-cased; "transparent", "overlay", anything else visible.
using TitleBarStyle = host::TitleBarStyle;

// From JSON: {"x": number, "y": number} or [x, y], logical pixels.
struct LogicalPosition {
  double x = 0;
  double y = 0;
  friend bool operator==(const LogicalPosition&, const LogicalPosition&) = default;
};

// Backdrop effects, by their names on the wire.
using Effect = host::Effect;
inline constexpr EnumNames<Effect> kEffectNames{
    "appearanceBased",
    "light",
    "dark",
    "mediumLight",
    "ultraDark",
    "titlebar",
    "selection",
    "menu",
    "popover",
    "sidebar",
    "headerView",
    "sheet",
    "windowBackground",
    "hudWindow",
    "fullScreenUI",
    "tooltip",
    "contentBackground",
    "underWindowBackground",
    "underPageBackground",
    "liquidGlassRegular",
    "liquidGlassClear",
    "mica",
    "micaDark",
    "micaLight",
    "tabbed",
    "tabbedDark",
    "tabbedLight",
    "blur",
    "acrylic",
};

using EffectState = host::EffectState;
inline constexpr EnumNames<EffectState> kEffectStateNames{"followsWindowActiveState", "active",
                                                          "inactive"};

// From JSON: {"effects": [names] (required), "state"?, "radius"?, "color"?,
// "interactive"?}; other keys are refused ("expected struct WindowEffectsConfig").
struct WindowEffectsConfig {
  std::vector<Effect> effects;
  std::optional<EffectState> state;
  std::optional<double> radius;
  std::optional<Color> color;
  bool interactive = false;
  friend bool operator==(const WindowEffectsConfig&, const WindowEffectsConfig&) = default;
};

// How the web view treats timers and rendering while it is hidden.
// From JSON: exactly "disabled", "suspend" or "throttle".
enum class BackgroundThrottling { disabled, suspend, throttle };
inline constexpr EnumNames<BackgroundThrottling> kBackgroundThrottlingNames{"disabled", "suspend",
                                                                            "throttle"};

// From JSON: exactly "default" or "fluentOverlay".
enum class ScrollBarStyle { standard, fluent_overlay };
inline constexpr EnumNames<ScrollBarStyle> kScrollBarStyleNames{"default", "fluentOverlay"};

// From JSON: an array of 16 integers 0..255.
using DataStoreIdentifier = std::array<std::uint8_t, 16>;

// The 63 fields, in wire order; comments give the key when it is not the
// plain camel-case form of the member name. Sizes and positions are logical
// pixels. Several fields only mean something on other systems; they are kept
// so that the record and the page's window options have one shape.
struct WindowConfig {
  std::string label = "main";
  bool create = true;
  WebviewUrl url;
  std::optional<std::string> user_agent;
  bool drag_drop_enabled = true;
  bool center = false;
  std::optional<double> x;
  std::optional<double> y;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<PreventOverflow> prevent_overflow;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title = "Kavra App";
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_bottom = false;
  bool always_on_top = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  std::optional<std::string> window_classname;  // "windowClassname", no alternative
  bool no_redirection_bitmap = false;
  std::optional<Theme> theme;  // none: follow the application theme or the system
  TitleBarStyle title_bar_style = TitleBarStyle::visible;
  std::optional<LogicalPosition> traffic_light_position;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  std::optional<std::string> tabbing_identifier;
  std::optional<std::string> additional_browser_args;
  bool shadow = true;
  std::optional<WindowEffectsConfig> window_effects;
  bool incognito = false;
  std::optional<std::string> parent;  // label of the parent window
  std::optional<Url> proxy_url;       // http:// or socks5:// proxy
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
  std::optional<bool> devtools;
  std::optional<Color> background_color;
  std::optional<BackgroundThrottling> background_throttling;
  bool javascript_disabled = false;
  bool allow_link_preview = true;
  bool disable_input_accessory_view = false;  // also "disable_input_accessory_view"
  std::optional<std::string> data_directory;  // folder for the web view's data
  std::optional<DataStoreIdentifier> data_store_identifier;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::standard;
  bool limit_navigations_to_app_bound_domains = false;
  std::optional<std::string> activity_name;
  std::optional<std::string> created_by_activity_name;
  std::optional<std::string> requested_by_scene_identifier;
  bool general_autofill_enabled = true;

  friend bool operator==(const WindowConfig&, const WindowConfig&) = default;
};

// Every key the page may use in a window record, main names and alternative
// forms in field order (the expected list of "unknown field").
std::vector<std::string_view> window_config_keys();

// The compiled-in main window: a default record titled "Quenora", 1280 x 800,
// never smaller than 360 x 560, centred.
WindowConfig main_window_config();

}  // namespace quenora::shell

namespace quenora::json_decode {

// Window records from the page: every key optional with the defaults above;
// unknown keys, a key given in both forms and non-objects are refused
// ("expected struct WindowConfig").
template <>
struct Decode<shell::WindowConfig> {
  static Expected<shell::WindowConfig, Error> from(const Json& value);
};
template <>
struct Decode<shell::WebviewUrl> {
  static Expected<shell::WebviewUrl, Error> from(const Json& value);
};
template <>
struct Decode<shell::PreventOverflow> {
  static Expected<shell::PreventOverflow, Error> from(const Json& value);
};
template <>
struct Decode<shell::PreventOverflowMargin> {
  static Expected<shell::PreventOverflowMargin, Error> from(const Json& value);
};
template <>
struct Decode<shell::Theme> {
  static Expected<shell::Theme, Error> from(const Json& value);
};
template <>
struct Decode<shell::TitleBarStyle> {
  static Expected<shell::TitleBarStyle, Error> from(const Json& value);
};
template <>
struct Decode<shell::LogicalPosition> {
  static Expected<shell::LogicalPosition, Error> from(const Json& value);
};
template <>
struct Decode<shell::Effect> {
  static Expected<shell::Effect, Error> from(const Json& value);
};
template <>
struct Decode<shell::EffectState> {
  static Expected<shell::EffectState, Error> from(const Json& value);
};
template <>
struct Decode<shell::WindowEffectsConfig> {
  static Expected<shell::WindowEffectsConfig, Error> from(const Json& value);
};
template <>
struct Decode<shell::BackgroundThrottling> {
  static Expected<shell::BackgroundThrottling, Error> from(const Json& value);
};
template <>
struct Decode<shell::ScrollBarStyle> {
  static Expected<shell::ScrollBarStyle, Error> from(const Json& value);
};

}  // namespace quenora::json_decode
