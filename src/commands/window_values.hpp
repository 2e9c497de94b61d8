// The values the window commands take from the page and give back to it.
//
// Taken from the page (each read through json_decode::Decode, which gives
// the error texts the page sees):
//   Size, Position, PixelUnit  {"Physical": ...} or {"Logical": ...}
//   SizeConstraints            four optional pixel-unit limits
//   CursorIcon, UserAttention, ProgressState, ResizeDirection
//   ScreenPoint                the point of set_fullscreen_on_monitor
//   ScreenCoordinate           a coordinate of monitor_from_point
// Reused from the window record: shell::Theme (set_theme), shell::TitleBarStyle
// (set_title_bar_style), shell::WindowEffectsConfig (set_effects), shell::Color.
//
// Given back: JSON text of positions, sizes, the cursor position and
// monitors, with members in the order the page reads them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "host/host.hpp"
#include "host/window_controls.hpp"
#include "shell/window_config.hpp"
#include "support/enum_names.hpp"
#include "support/expected.hpp"
#include "support/json_decode.hpp"
#include "support/json_text.hpp"
#include "support/rgba_image.hpp"

namespace quenora::bridge {
struct JsonStep;
}  // namespace quenora::bridge

namespace quenora::commands {

// ---------------------------------------------------------------------------
// Device ("Physical") and logical ("Logical") pixels.
//
// A Size or Position is an object with exactly one key naming its unit; the
// inner record may also be an array ([width, height], [x, y]). Physical sizes
// are u32, physical positions and pixel units i32, logical values any number.
// Errors, in the order they are checked:
//   neither object nor string  -> invalid type: ..., expected string or map
//   object without exactly one member
//                              -> invalid value: map, expected map with a single key
//   unit name not known        -> unknown variant `x`, expected `Physical` or `Logical`
//   a bare unit name as text   -> invalid type: unit variant, expected newtype variant
//   inner record               -> the record's own errors ("missing field `height`",
//                                 "invalid length 1, expected struct PhysicalSize with
//                                 2 elements", "invalid value: integer `-1`, expected u32")
// ---------------------------------------------------------------------------

struct LogicalSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

struct Size {
  std::variant<host::PhysicalSize, LogicalSize> value;

  static Size physical(std::uint32_t width, std::uint32_t height) {
    return {host::PhysicalSize{width, height}};
  }
  static Size logical(double width, double height) { return {LogicalSize{width, height}}; }
  friend bool operator==(const Size&, const Size&) = default;
};

struct Position {
  std::variant<host::PhysicalPosition, shell::LogicalPosition> value;

  static Position physical(std::int32_t x, std::int32_t y) {
    return {host::PhysicalPosition{x, y}};
  }
  static Position logical(double x, double y) { return {shell::LogicalPosition{x, y}}; }
  friend bool operator==(const Position&, const Position&) = default;
};

// One length: {"Physical": i32} or {"Logical": number}.
struct PixelUnit {
  struct Physical {
    std::int32_t pixels = 0;
    friend bool operator==(const Physical&, const Physical&) = default;
  };
  struct Logical {
    double pixels = 0;
    friend bool operator==(const Logical&, const Logical&) = default;
  };
  std::variant<Physical, Logical> value;

  static PixelUnit physical(std::int32_t pixels) { return {Physical{pixels}}; }
  static PixelUnit logical(double pixels) { return {Logical{pixels}}; }
  friend bool operator==(const PixelUnit&, const PixelUnit&) = default;
};

// Logical values become device pixels with the scale factor of the window
// they are meant for: multiplied, rounded half away from zero as the window
// system rounds (1.5 -> 2, -1.5 -> -2), then clamped to the integer range of
// the result (so huge or negative sizes cannot wrap), NaN giving 0. Physical
// values pass unchanged.
host::PhysicalSize to_physical(const Size& size, double scale_factor);
host::PhysicalPosition to_physical(const Position& position, double scale_factor);
std::int32_t to_physical(const PixelUnit& unit, double scale_factor);
// Device pixels become logical ones divided by the scale factor; logical
// values pass unchanged.
LogicalSize to_logical(const Size& size, double scale_factor);
double to_logical(const PixelUnit& unit, double scale_factor);

// ---------------------------------------------------------------------------
// Size limits of set_size_constraints: {"minWidth", "minHeight", "maxWidth",
// "maxHeight"}, each a pixel unit or null (null or absent: no limit on that
// side); other members are ignored. Or the same four as an array, in that
// order ("invalid length 3, expected struct WindowSizeConstraints with 4
// elements"). A repeated member can only be seen while the page's JSON text
// is read; see UniqueArgumentMembers below.
// ---------------------------------------------------------------------------

struct SizeConstraints {
  std::optional<PixelUnit> min_width;
  std::optional<PixelUnit> min_height;
  std::optional<PixelUnit> max_width;
  std::optional<PixelUnit> max_height;
  friend bool operator==(const SizeConstraints&, const SizeConstraints&) = default;
};
inline constexpr std::array<std::string_view, 4> kSizeConstraintKeys = {"minWidth", "minHeight",
                                                                        "maxWidth", "maxHeight"};

// ---------------------------------------------------------------------------
// Records whose members may each appear only once.
//
// A JSON object read into the page's Json keeps only the last of repeated
// members, so "duplicate field `minWidth`" can only be raised by the reader
// of the page's JSON text (bridge::read_page_json and its UniqueMemberRule).
// A command that takes such a record declares it here: `argument` is the key
// of the named argument that holds the record, `members` the record's
// members. A repeated member that is not one of them keeps its last value.
// ---------------------------------------------------------------------------

struct UniqueArgumentMembers {
  std::string_view argument;
  std::span<const std::string_view> members;
};

// The members of the effects record (shell::WindowEffectsConfig), in its field order.
inline constexpr std::array<std::string_view, 5> kWindowEffectsKeys = {"effects", "state", "radius",
                                                                       "color", "interactive"};

inline constexpr UniqueArgumentMembers kSizeConstraintsOnce{"value", kSizeConstraintKeys};
inline constexpr UniqueArgumentMembers kWindowEffectsOnce{"value", kWindowEffectsKeys};

// Whether `member` of the object at `object_path` must appear only once.
// `object_path` runs from the command's payload (the object of named
// arguments, the empty path) down to the object being read, as a
// UniqueMemberRule receives it once the transport's own steps in front of
// the payload are dropped.
bool must_be_unique(std::span<const UniqueArgumentMembers> records,
                    std::span<const bridge::JsonStep> object_path, std::string_view member);

// ---------------------------------------------------------------------------
// Cursor shapes of set_cursor_icon: a string, lower-cased and looked up among
// the 35 names; a name not in the list (including hyphenated forms such as
// "not-allowed") is the default arrow. A non-string is "invalid type: ...,
// expected a string".
// ---------------------------------------------------------------------------

using CursorIcon = host::CursorIcon;
inline constexpr EnumNames<CursorIcon> kCursorIconNames{
    "default", "crosshair", "hand",       "arrow",       "move",       "text",         "wait",
    "help",    "progress",  "notallowed", "contextmenu", "cell",       "verticaltext", "alias",
    "copy",    "nodrop",    "grab",       "grabbing",    "allscroll",  "zoomin",       "zoomout",
    "eresize", "nresize",   "neresize",   "nwresize",    "sresize",    "seresize",     "swresize",
    "wresize", "ewresize",  "nsresize",   "neswresize",  "nwseresize", "colresize",    "rowresize",
};

// ---------------------------------------------------------------------------
// request_user_attention: {"type": "Critical"} or {"type": "Informational"}
// (case-sensitive; other members ignored); JSON null stops any flashing and
// arrives as an empty AttentionRequest through the std::optional decoder.
//   not an object       -> invalid type: ..., expected internally tagged enum UserAttentionType
//   no "type"           -> missing field `type`
//   "type" not a string -> invalid type: ..., expected variant identifier
//   unknown type        -> unknown variant `x`, expected `Critical` or `Informational`
// ---------------------------------------------------------------------------

using UserAttention = host::UserAttention;
inline constexpr EnumNames<UserAttention> kUserAttentionNames{"Critical", "Informational"};
using AttentionRequest = std::optional<UserAttention>;

// ---------------------------------------------------------------------------
// set_progress_bar: {"status"?, "progress"?}; a missing or null member leaves
// that part of the taskbar indicator unchanged; other members are ignored.
// "status" is one of kProgressStatusNames (exactly), "progress" a u64
// percentage.
// ---------------------------------------------------------------------------

using ProgressStatus = host::ProgressStatus;
inline constexpr EnumNames<ProgressStatus> kProgressStatusNames{"none", "normal", "indeterminate",
                                                                "paused", "error"};

struct ProgressState {
  std::optional<ProgressStatus> status;
  std::optional<std::uint64_t> progress;
  friend bool operator==(const ProgressState&, const ProgressState&) = default;
};

// The percentage the indicator shows: values above 100 show a full bar.
std::uint32_t shown_progress(std::uint64_t progress);

// ---------------------------------------------------------------------------
// start_resize_dragging: the edge or corner, by its exact name.
// ---------------------------------------------------------------------------

using ResizeDirection = host::ResizeDirection;
inline constexpr EnumNames<ResizeDirection> kResizeDirectionNames{
    "East", "North", "NorthEast", "NorthWest", "South", "SouthEast", "SouthWest", "West"};

// ---------------------------------------------------------------------------
// Theme and title bar. set_theme's value decodes as std::optional<host::Theme>
// (lower-cased text: "dark" is dark, any other text light; null or absent
// follows the application theme or the system), set_title_bar_style's as
// shell::TitleBarStyle.
// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// Points on the screen, in device pixels.
// ---------------------------------------------------------------------------

// set_fullscreen_on_monitor's point: {"x": number, "y": number} or [x, y]
// (errors name "struct PhysicalPosition").
struct ScreenPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// The point in whole pixels, rounded and clamped as to_physical does.
host::PhysicalPosition to_pixel(ScreenPoint point);

// A coordinate of monitor_from_point: any JSON value; a number is clamped to
// the i32 range and truncated toward zero, anything else counts as 0. Never
// fails to decode.
struct ScreenCoordinate {
  std::int32_t value = 0;
};

// The first monitor, in the order given, whose rectangle contains `point`
// (left and top edges inside, right and bottom edges outside).
std::optional<std::size_t> monitor_containing(std::span<const host::Monitor> monitors,
                                              host::PhysicalPosition point);

// ---------------------------------------------------------------------------
// Results, as JSON text, with members in the order the page reads them (the
// page's Json type would sort them by name). Positions and sizes alone are
// support/geometry_json.hpp's position_json and size_json.
// ---------------------------------------------------------------------------

JsonText cursor_position_json(const host::CursorPosition& cursor);  // {"x":1.5,"y":2.0}
// {"name":..,"size":..,"position":..,"workArea":{"position":..,"size":..},"scaleFactor":..}
// A name that is not valid UTF-8 has the bad bytes replaced with U+FFFD.
JsonText monitor_json(const host::Monitor& monitor);
JsonText monitor_json(const std::optional<host::Monitor>& monitor);  // null when absent
JsonText monitors_json(std::span<const host::Monitor> monitors);

// ---------------------------------------------------------------------------
// Window and overlay icons: an RGBA image becomes a native icon only when it
// has pixels and exactly width × height × 4 bytes. Fails with "invalid icon:
// ..."; the command reports it as "runtime error: invalid icon: ...".
// ---------------------------------------------------------------------------

Expected<void, std::string> check_icon_pixels(const RgbaImage& image);

}  // namespace quenora::commands

namespace quenora::json_decode {

template <>
struct Decode<commands::Size> {
  static Expected<commands::Size, Error> from(const Json& value);
};
template <>
struct Decode<commands::Position> {
  static Expected<commands::Position, Error> from(const Json& value);
};
template <>
struct Decode<commands::PixelUnit> {
  static Expected<commands::PixelUnit, Error> from(const Json& value);
};
template <>
struct Decode<commands::SizeConstraints> {
  static Expected<commands::SizeConstraints, Error> from(const Json& value);
};
template <>
struct Decode<commands::CursorIcon> {
  static Expected<commands::CursorIcon, Error> from(const Json& value);
};
template <>
struct Decode<commands::UserAttention> {
  static Expected<commands::UserAttention, Error> from(const Json& value);
};
template <>
struct Decode<commands::ProgressStatus> {
  static Expected<commands::ProgressStatus, Error> from(const Json& value);
};
template <>
struct Decode<commands::ProgressState> {
  static Expected<commands::ProgressState, Error> from(const Json& value);
};
template <>
struct Decode<commands::ResizeDirection> {
  static Expected<commands::ResizeDirection, Error> from(const Json& value);
};
template <>
struct Decode<commands::ScreenPoint> {
  static Expected<commands::ScreenPoint, Error> from(const Json& value);
};
template <>
struct Decode<commands::ScreenCoordinate> {
  static Expected<commands::ScreenCoordinate, Error> from(const Json& value);
};

}  // namespace quenora::json_decode
