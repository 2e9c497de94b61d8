/*
 * Answers a page's questions about a window, the monitors and the cursor, and carries out changes
 * to the window. A call is matched by name in the static command table, its arguments are decoded,
 * and a small handler runs. Handlers reach the window in two ways: flags, size limits, the theme
 * setting and close requests go through the shell's window object, while most other work goes
 * straight to the native window beneath it. Sizes and positions from the page are converted with
 * the window's current scale factor on the way. Window creation stands apart: it is handed to the
 * main thread and is shared with the webview group.
 */
#include "commands/window_commands.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge/init_scripts.hpp"
#include "commands/image_value.hpp"
#include "commands/resource_table.hpp"
#include "commands/window_values.hpp"
#include "shell/shell.hpp"
#include "shell/window_config.hpp"
#include "support/geometry_json.hpp"

namespace quenora::commands {

namespace {

using bridge::Call;
using bridge::command;
using bridge::Optional;
using bridge::Reply;
using bridge::Required;
using bridge::RunsOn;
using host::WindowFlag;

constexpr std::string_view kNoCursor = "runtime error: failed to get cursor position";

// Dereferences call.window, so it is for handlers registered with RunsOn::Window; the two
// registered for Pool, get_all_windows and create, do not touch the call.
host::NativeWindow& native(const Call& call) { return call.window->native(); }
double scale(const Call& call) { return native(call).scale_factor(); }

// Packs a colour as 0xRRGGBBAA: red 16, green 32, blue 48, alpha 128 gives 0x10203080. Each
// channel is widened to unsigned first, so shifting a large red value by 24 bits cannot overflow a
// signed int.
std::uint32_t rgba_of(const shell::Color& color) {
  return (std::uint32_t{color.red} << 24) | (std::uint32_t{color.green} << 16) |
         (std::uint32_t{color.blue} << 8) | color.alpha;
}

// ---------------------------------------------------------------- queries

Reply scale_factor(WindowCommands&, const Call& call) { return Json(scale(call)); }
Reply inner_position(WindowCommands&, const Call& call) {
  const host::PhysicalPosition p = native(call).inner_position();
  return Reply::json_text(position_json(p.x, p.y));
}
Reply outer_position(WindowCommands&, const Call& call) {
  const host::PhysicalPosition p = native(call).outer_position();
  return Reply::json_text(position_json(p.x, p.y));
}
Reply inner_size(WindowCommands&, const Call& call) {
  const host::PhysicalSize s = native(call).inner_size();
  return Reply::json_text(size_json(s.width, s.height));
}
Reply outer_size(WindowCommands&, const Call& call) {
  const host::PhysicalSize s = native(call).outer_size();
  return Reply::json_text(size_json(s.width, s.height));
}

// The flag is a template argument, so each is_ command in the table is its own instantiation with
// the plain handler signature. The answer comes from the shell's window object, the same place
// put_flag and set_flag write to.
template <WindowFlag F>
Reply is_flag(WindowCommands&, const Call& call) {
  return Json(call.window->flag(F));
}

Reply title(WindowCommands&, const Call& call) { return Json(native(call).title()); }
Reply theme(WindowCommands&, const Call& call) {
  // Two answers only: any theme other than Dark is reported as "light".
  return Json(native(call).theme() == host::Theme::Dark ? "dark" : "light");
}

Reply current_monitor(WindowCommands&, const Call& call) {
  return Reply::json_text(monitor_json(native(call).current_monitor()));
}
Reply primary_monitor(WindowCommands& group, const Call&) {
  return Reply::json_text(monitor_json(group.shell().host().primary_monitor()));
}
Reply available_monitors(WindowCommands& group, const Call&) {
  return Reply::json_text(monitors_json(group.shell().host().monitors()));
}
Reply monitor_from_point(WindowCommands& group, const Call&, ScreenCoordinate x,
                         ScreenCoordinate y) {
  // The list is kept in a local because the index found below is only meaningful for this very
  // snapshot; asking the host again could give another order or length. With monitors side by side
  // covering x from 0 to 1919 and from 1920 to 3839, x = 2000 picks the second, index 1. A point
  // on no monitor answers null, not an error.
  const auto monitors = group.shell().host().monitors();
  auto index = monitor_containing(monitors, {x.value, y.value});
  if (!index) return Reply::null();
  return Reply::json_text(monitor_json(monitors[*index]));
}
Reply cursor_position(WindowCommands& group, const Call&) {
  auto cursor = group.shell().host().cursor_position();
  // Unlike a point outside the monitors, an unreadable cursor is an error for the page, not a null
  // answer.
  if (!cursor) return Reply::error(kNoCursor);
  return Reply::json_text(cursor_position_json(*cursor));
}
Reply get_all_windows(WindowCommands& group, const Call&) {
  Json labels = Json::array();
  for (auto& label : group.shell().window_labels()) labels.push_back(label);
  return labels;
}

// ---------------------------------------------------------------- actions

template <WindowFlag F, bool V>
Reply put_flag(WindowCommands&, const Call& call) {
  // Both flag and value are fixed at compile time, so pairs such as show and hide or minimize and
  // unminimize need no argument from the page. set_flag is the counterpart for values the page
  // sends.
  call.window->set_flag(F, V);
  return Reply::null();
}

Reply close(WindowCommands&, const Call& call) {
  // As the close button: a page listening for close requests may hold it.
  call.window->close_requested();
  return Reply::null();
}
Reply destroy(WindowCommands&, const Call& call) {
  // Bypasses close_requested, the step at which a listening page could hold the window open, and
  // tells the native window directly.
  native(call).destroy();
  return Reply::null();
}
Reply center(WindowCommands&, const Call& call) {
  native(call).center();
  return Reply::null();
}
Reply toggle_maximize(WindowCommands&, const Call& call) {
  // Writes the opposite of the state read just before. The Resizable and Maximizable flags are not
  // consulted here, which is the difference from internal_toggle_maximize.
  call.window->set_flag(WindowFlag::Maximized, !call.window->flag(WindowFlag::Maximized));
  return Reply::null();
}
// The title bar's double click: only a resizable window changes, and only a
// maximizable one grows.
Reply internal_toggle_maximize(WindowCommands&, const Call& call) {
  auto& window = *call.window;
  if (!window.flag(WindowFlag::Resizable)) return Reply::null();
  // Maximized is tested before Maximizable, so a window that is maximized but may no longer be
  // maximized can still be restored. A window that is neither maximized nor maximizable falls
  // through both branches unchanged and still answers null.
  if (window.flag(WindowFlag::Maximized)) {
    window.set_flag(WindowFlag::Maximized, false);
  } else if (window.flag(WindowFlag::Maximizable)) {
    window.set_flag(WindowFlag::Maximized, true);
  }
  return Reply::null();
}
Reply start_dragging(WindowCommands&, const Call& call) {
  native(call).start_dragging();
  return Reply::null();
}

// Serves the commands that take a boolean from the page. Two names may share one instantiation:
// set_fullscreen and set_simple_fullscreen both write the Fullscreen flag.
template <WindowFlag F>
Reply set_flag(WindowCommands&, const Call& call, bool value) {
  call.window->set_flag(F, value);
  return Reply::null();
}

// ---------------------------------------------------------------- geometry

Reply set_size(WindowCommands&, const Call& call, Size size) {
  // The size is that of the inner area, without the frame. It is converted at the scale in force
  // now: a logical 800 by 600 at 1.25 becomes 1000 by 750 physical pixels.
  native(call).set_inner_size(to_physical(size, scale(call)));
  return Reply::null();
}
// The limits go to the window as a set: the shell keeps the four sides in
// logical pixels, and a pair of them changes two and keeps the others.
Reply set_min_size(WindowCommands&, const Call& call, std::optional<Size> size) {
  host::SizeLimits limits = call.window->size_limits();
  // Both minimum sides are cleared before the value is looked at, so a missing value lifts the
  // minimum altogether, while the maximum read above is written back as it was. A physical 600 by
  // 300 at scale 1.5 is stored as 400 by 200.
  limits.min_width = limits.min_height = std::nullopt;
  if (size) {
    const LogicalSize logical = to_logical(*size, scale(call));
    limits.min_width = logical.width;
    limits.min_height = logical.height;
  }
  call.window->set_size_limits(limits);
  return Reply::null();
}
Reply set_max_size(WindowCommands&, const Call& call, std::optional<Size> size) {
  // Mirror of set_min_size. The limits must be read afresh here, since starting from an empty set
  // would erase a minimum that an earlier call stored.
  host::SizeLimits limits = call.window->size_limits();
  limits.max_width = limits.max_height = std::nullopt;
  if (size) {
    const LogicalSize logical = to_logical(*size, scale(call));
    limits.max_width = logical.width;
    limits.max_height = logical.height;
  }
  call.window->set_size_limits(limits);
  return Reply::null();
}
Reply set_size_constraints(WindowCommands&, const Call& call, SizeConstraints constraints) {
  // Read once, so that all four sides are converted with the same factor.
  const double factor = scale(call);
  // Converts one side on its own: a missing unit stays missing, a physical 300 at factor 1.5
  // becomes 200, and -50 becomes 0.
  auto side = [factor](const std::optional<PixelUnit>& unit) -> std::optional<double> {
    if (!unit) return std::nullopt;
    // A negative limit means none can be smaller: it is zero.
    return std::max(0.0, to_logical(*unit, factor));
  };
  // Replaces all four limits and reads none of the old ones, so a side left out by the page loses
  // its limit; the pair setters above keep what they do not name. The values are positional and
  // must follow the field order of SizeLimits: minimum width and height, then maximum width and
  // height.
  call.window->set_size_limits({side(constraints.min_width), side(constraints.min_height),
                                side(constraints.max_width), side(constraints.max_height)});
  return Reply::null();
}
Reply set_position(WindowCommands&, const Call& call, Position position) {
  // Places the outer frame, so it pairs with the outer_position query and not with inner_position.
  native(call).set_outer_position(to_physical(position, scale(call)));
  return Reply::null();
}
Reply set_cursor_position(WindowCommands&, const Call& call, Position position) {
  native(call).set_cursor_position(to_physical(position, scale(call)));
  return Reply::null();
}
Reply set_fullscreen_on_monitor(WindowCommands& group, const Call& call, ScreenPoint point) {
  const auto monitors = group.shell().host().monitors();
  // A point that lies on no monitor leaves the window as it is, and the page still gets null, so
  // it cannot tell this case from success.
  if (auto index = monitor_containing(monitors, to_pixel(point))) {
    native(call).set_fullscreen_on(monitors[*index]);
  }
  return Reply::null();
}

// ---------------------------------------------------------------- appearance

Reply set_title(WindowCommands&, const Call& call, std::string value) {
  native(call).set_title(value);
  return Reply::null();
}

// The pixels of an image value, checked before they reach the window system.
Expected<RgbaImage, std::string> icon_pixels(WindowCommands& group, const Call& call,
                                             ImageValue value) {
  // Uses the table of the web view that sent the call, not one belonging to call.window.
  // webview_table creates a missing table, so the pointer can be dereferenced below without a
  // check.
  auto table = group.resources().webview_table(call.caller());
  auto image = to_image(std::move(value), *table);
  if (!image) return Unexpected(std::move(image).error());
  // The check comes before any native call, so a rejected image leaves the present icon in place.
  // Only this failure gets the "runtime error: " prefix; an error from to_image is passed on as it
  // stands.
  auto checked = check_icon_pixels((*image)->pixels());
  if (!checked) return Unexpected("runtime error: " + checked.error());
  return (*image)->pixels();
}

Reply set_icon(WindowCommands& group, const Call& call, ImageValue value) {
  auto pixels = icon_pixels(group, call, std::move(value));
  if (!pixels) return Unexpected(std::move(pixels).error());
  // Reached only with checked pixels; the local copy is not needed afterwards, so it is moved into
  // the native call.
  native(call).set_icon(std::move(*pixels));
  return Reply::null();
}
Reply set_overlay_icon(WindowCommands& group, const Call& call, std::optional<ImageValue> value) {
  // No value means removing the overlay, and it is handled before any image work. set_icon has no
  // such case: its argument is Required in the command table.
  if (!value) {
    native(call).set_overlay_icon(std::nullopt);
    return Reply::null();
  }
  auto pixels = icon_pixels(group, call, std::move(*value));
  if (!pixels) return Unexpected(std::move(pixels).error());
  native(call).set_overlay_icon(std::move(*pixels));
  return Reply::null();
}
Reply set_theme(WindowCommands&, const Call& call, std::optional<host::Theme> theme) {
  // Set through the shell's window object, although the theme query reads from the native window.
  // An empty value is passed on as it is.
  call.window->set_theme(theme);
  return Reply::null();
}
Reply set_background_color(WindowCommands&, const Call& call, std::optional<shell::Color> color) {
  std::optional<std::uint32_t> rgba;
  if (color) rgba = rgba_of(*color);
  native(call).set_background_color(rgba);
  return Reply::null();
}

Reply set_effects(WindowCommands&, const Call& call, std::optional<shell::WindowEffects> effects) {
  std::optional<host::WindowEffects> asked;
  if (effects) {
    // The fields are positional: effects, state, radius, colour, interactive. Colour starts empty
    // because the page's value must first be packed by rgba_of, and it stays empty when none was
    // sent. With no effects at all, the native window receives an empty optional.
    asked = host::WindowEffects{effects->effects, effects->state, effects->radius, std::nullopt,
                                effects->interactive};
    if (effects->color) asked->color_rgba = rgba_of(*effects->color);
  }
  native(call).set_effects(asked);
  return Reply::null();
}
Reply set_cursor_icon(WindowCommands&, const Call& call, CursorIcon icon) {
  native(call).set_cursor_icon(icon);
  return Reply::null();
}
Reply set_progress_bar(WindowCommands&, const Call& call, ProgressState state) {
  host::ProgressBar bar;
  bar.status = state.status;
  // The status is handed over in every case, the percentage only if the page sent one; otherwise
  // percent keeps the default of host::ProgressBar.
  if (state.progress) bar.percent = shown_progress(*state.progress);
  native(call).set_progress(bar);
  return Reply::null();
}
Reply request_user_attention(WindowCommands&, const Call& call,
                             std::optional<UserAttention> attention) {
  // An empty value is not refused or replaced here; the native window receives it as an empty
  // optional. set_badge_count below does the same.
  native(call).request_attention(attention);
  return Reply::null();
}
Reply start_resize_dragging(WindowCommands&, const Call& call, ResizeDirection edge) {
  native(call).start_resize_dragging(edge);
  return Reply::null();
}

// Accepted everywhere; a platform without such a thing shows nothing.
Reply set_title_bar_style(WindowCommands&, const Call& call, shell::TitleBarStyle style) {
  native(call).set_title_bar_style(style);
  return Reply::null();
}
Reply set_badge_count(WindowCommands&, const Call& call, std::optional<std::int64_t> count) {
  native(call).set_badge_count(count);
  return Reply::null();
}

// ---------------------------------------------------------------- creation

Reply create(WindowCommands& group, const Call&, shell::WindowConfig record) {
  return create_window(group.shell(), record);
}

}  // namespace

// Runs shell.create_window on the main thread and waits for its outcome, for both this group's
// create and the webview group's create_webview_window. The lambda captures this function's locals
// by reference, so run_on_main must not return while the lambda could still run. A refused
// hand-over gives the loop-closed error, a failed creation its own text, and success null.
Reply create_window(shell::Shell& shell, const shell::WindowConfig& record) {
  // Starts as the loop-closed error, so success is reported only if the lambda has really run and
  // overwritten it.
  Expected<void, std::string> created = Unexpected(std::string(bridge::kLoopClosed));
  if (!shell.run_on_main([&] { created = shell.create_window(record); })) {
    return Reply::error(bridge::kLoopClosed);
  }
  if (!created) return Unexpected(std::move(created).error());
  return Reply::null();
}

// The shell and the resource tables are kept as references, so both must outlive the group.
WindowCommands::WindowCommands(bridge::CommandRuntime runtime, shell::Shell& shell,
                               ResourceTables& resources)
    : TableGroup(runtime), shell_(shell), resources_(resources) {}

std::string WindowCommands::page_script() const { return bridge::window_group_script_template(); }

// Built on the first call and then shared by all groups of this type. The strings are the names a
// page calls, so renaming one breaks its callers. Decoders are matched to the handler's parameters
// by position: monitor_from_point takes x, then y. An Optional decoder goes with a std::optional
// parameter, a Required one with a plain value.
const bridge::CommandTable<WindowCommands>& WindowCommands::commands() {
  constexpr RunsOn W = RunsOn::Window;
  static const bridge::CommandTable<WindowCommands> table{
      // Queries.
      command("scale_factor", W, &scale_factor),
      command("inner_position", W, &inner_position),
      command("outer_position", W, &outer_position),
      command("inner_size", W, &inner_size),
      command("outer_size", W, &outer_size),
      command("is_fullscreen", W, &is_flag<WindowFlag::Fullscreen>),
      command("is_minimized", W, &is_flag<WindowFlag::Minimized>),
      command("is_maximized", W, &is_flag<WindowFlag::Maximized>),
      command("is_focused", W, &is_flag<WindowFlag::Focused>),
      command("is_decorated", W, &is_flag<WindowFlag::Decorated>),
      command("is_resizable", W, &is_flag<WindowFlag::Resizable>),
      command("is_maximizable", W, &is_flag<WindowFlag::Maximizable>),
      command("is_minimizable", W, &is_flag<WindowFlag::Minimizable>),
      command("is_closable", W, &is_flag<WindowFlag::Closable>),
      command("is_visible", W, &is_flag<WindowFlag::Visible>),
      command("is_enabled", W, &is_flag<WindowFlag::Enabled>),
      command("is_always_on_top", W, &is_flag<WindowFlag::AlwaysOnTop>),
      command("title", W, &title),
      command("theme", W, &theme),
      command("current_monitor", W, &current_monitor),
      command("primary_monitor", W, &primary_monitor),
      command("monitor_from_point", W, &monitor_from_point, Required<ScreenCoordinate>{"x"},
              Required<ScreenCoordinate>{"y"}),
      command("available_monitors", W, &available_monitors),
      command("cursor_position", W, &cursor_position),
      command("get_all_windows", RunsOn::Pool, &get_all_windows),
      // Actions.
      command("show", W, &put_flag<WindowFlag::Visible, true>),
      command("hide", W, &put_flag<WindowFlag::Visible, false>),
      command("close", W, &close),
      command("destroy", W, &destroy),
      command("center", W, &center),
      command("maximize", W, &put_flag<WindowFlag::Maximized, true>),
      command("unmaximize", W, &put_flag<WindowFlag::Maximized, false>),
      command("minimize", W, &put_flag<WindowFlag::Minimized, true>),
      command("unminimize", W, &put_flag<WindowFlag::Minimized, false>),
      command("toggle_maximize", W, &toggle_maximize),
      command("internal_toggle_maximize", W, &internal_toggle_maximize),
      command("set_focus", W, &put_flag<WindowFlag::Focused, true>),
      command("start_dragging", W, &start_dragging),
      // Boolean setters.
      command("set_resizable", W, &set_flag<WindowFlag::Resizable>, Required<bool>{"value"}),
      command("set_maximizable", W, &set_flag<WindowFlag::Maximizable>, Required<bool>{"value"}),
      command("set_minimizable", W, &set_flag<WindowFlag::Minimizable>, Required<bool>{"value"}),
      command("set_closable", W, &set_flag<WindowFlag::Closable>, Required<bool>{"value"}),
      command("set_decorations", W, &set_flag<WindowFlag::Decorated>, Required<bool>{"value"}),
      command("set_shadow", W, &set_flag<WindowFlag::Shadow>, Required<bool>{"value"}),
      command("set_always_on_top", W, &set_flag<WindowFlag::AlwaysOnTop>, Required<bool>{"value"}),
      command("set_always_on_bottom", W, &set_flag<WindowFlag::AlwaysOnBottom>,
              Required<bool>{"value"}),
      command("set_content_protected", W, &set_flag<WindowFlag::ContentProtected>,
              Required<bool>{"value"}),
      command("set_fullscreen", W, &set_flag<WindowFlag::Fullscreen>, Required<bool>{"value"}),
      command("set_simple_fullscreen", W, &set_flag<WindowFlag::Fullscreen>,
              Required<bool>{"value"}),
      command("set_skip_taskbar", W, &set_flag<WindowFlag::SkipTaskbar>, Required<bool>{"value"}),
      command("set_cursor_grab", W, &set_flag<WindowFlag::CursorGrab>, Required<bool>{"value"}),
      command("set_cursor_visible", W, &set_flag<WindowFlag::CursorVisible>,
              Required<bool>{"value"}),
      command("set_ignore_cursor_events", W, &set_flag<WindowFlag::IgnoreCursorEvents>,
              Required<bool>{"value"}),
      command("set_focusable", W, &set_flag<WindowFlag::Focusable>, Required<bool>{"value"}),
      command("set_enabled", W, &set_flag<WindowFlag::Enabled>, Required<bool>{"value"}),
      command("set_visible_on_all_workspaces", W, &set_flag<WindowFlag::VisibleOnAllWorkspaces>,
              Required<bool>{"value"}),
      // Geometry.
      command("set_size", W, &set_size, Required<Size>{"value"}),
      command("set_min_size", W, &set_min_size, Optional<Size>{"value"}),
      command("set_max_size", W, &set_max_size, Optional<Size>{"value"}),
      command("set_size_constraints", W, &set_size_constraints, Required<SizeConstraints>{"value"}),
      command("set_position", W, &set_position, Required<Position>{"value"}),
      command("set_cursor_position", W, &set_cursor_position, Required<Position>{"value"}),
      command("set_fullscreen_on_monitor", W, &set_fullscreen_on_monitor,
              Required<ScreenPoint>{"value"}),
      // Appearance and attention.
      command("set_title", W, &set_title, Required<std::string>{"value"}),
      command("set_icon", W, &set_icon, Required<ImageValue>{"value"}),
      command("set_theme", W, &set_theme, Optional<host::Theme>{"value"}),
      command("set_background_color", W, &set_background_color, Optional<shell::Color>{"value"}),
      command("set_effects", W, &set_effects, Optional<shell::WindowEffects>{"value"}),
      command("set_title_bar_style", W, &set_title_bar_style,
              Required<shell::TitleBarStyle>{"value"}),
      command("set_cursor_icon", W, &set_cursor_icon, Required<CursorIcon>{"value"}),
      command("set_badge_count", W, &set_badge_count, Optional<std::int64_t>{"value"}),
      command("set_overlay_icon", W, &set_overlay_icon, Optional<ImageValue>{"value"}),
      command("set_progress_bar", W, &set_progress_bar, Required<ProgressState>{"value"}),
      command("request_user_attention", W, &request_user_attention,
              Optional<UserAttention>{"value"}),
      command("start_resize_dragging", W, &start_resize_dragging,
              Required<ResizeDirection>{"value"}),
      // Creation.
      command("create", RunsOn::Pool, &create, Required<shell::WindowConfig>{"options"}),
  };
  // The table is a function-local static, so the returned reference stays valid until the program
  // exits.
  return table;
}

}  // namespace quenora::commands
