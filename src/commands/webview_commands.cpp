#include "commands/webview_commands.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "commands/window_commands.hpp"
#include "commands/window_values.hpp"
#include "shell/shell.hpp"
#include "shell/window_config.hpp"
#include "support/error_text.hpp"
#include "support/geometry_json.hpp"

namespace quenora::commands {

namespace {

using bridge::Call;
using bridge::command;
using bridge::Optional;
using bridge::Reply;
using bridge::Required;
using bridge::RunsOn;

// Dereferences call.webview, so it is for handlers registered with RunsOn::WebView; the ones
// registered for Pool or Caller leave the call alone.
host::NativeWebView& native(const Call& call) { return call.webview->native(); }
double scale(const Call& call) { return call.webview->window().native().scale_factor(); }

Reply get_all_webviews(WebViewCommands& group, const Call&) {
  // Members in this record's own order: the window's label first.
  nlohmann::ordered_json refs = nlohmann::ordered_json::array();
  for (const auto& ref : group.shell().webviews()) {
    auto window = group.shell().window_label(ref);
    if (!window) continue;  // closed in the meantime
    // Each inner pair starts with a string, so nlohmann builds an object from these braces and not
    // a nested array.
    refs.push_back({{"window_label", *window}, {"label", ref.label}});
  }
  return Reply::json_text(JsonText::of(refs));
}

Reply webview_position(WebViewCommands&, const Call& call) {
  const host::PhysicalPosition p = native(call).bounds().position;
  return Reply::json_text(position_json(p.x, p.y));
}
Reply webview_size(WebViewCommands&, const Call& call) {
  const host::PhysicalSize s = native(call).bounds().size;
  return Reply::json_text(size_json(s.width, s.height));
}
// Bounds are set as a whole, so the current ones are read first and only the size is replaced; the
// position goes back unchanged. The scale factor is the hosting window's: a logical 200 by 100 at
// 1.5 becomes 300 by 150 physical pixels.
Reply set_webview_size(WebViewCommands&, const Call& call, Size size) {
  auto bounds = native(call).bounds();
  bounds.size = to_physical(size, scale(call));
  native(call).set_bounds(bounds);
  return Reply::null();
}
Reply set_webview_position(WebViewCommands&, const Call& call, Position position) {
  auto bounds = native(call).bounds();
  bounds.position = to_physical(position, scale(call));
  native(call).set_bounds(bounds);
  return Reply::null();
}
Reply set_webview_focus(WebViewCommands&, const Call& call) {
  native(call).focus();
  return Reply::null();
}
Reply set_webview_auto_resize(WebViewCommands&, const Call& call, bool follow) {
  native(call).set_auto_resize(follow);
  return Reply::null();
}
Reply set_webview_background_color(WebViewCommands&, const Call& call,
                                   std::optional<shell::Color> color) {
  std::optional<std::uint32_t> rgba;
  if (color) {
    // Packs the channels as 0xRRGGBBAA, each widened to unsigned before its shift: red 255, green
    // 128, blue 0, alpha 255 gives 0xFF8000FF. Without a colour the empty optional itself is
    // passed on.
    rgba = (std::uint32_t{color->red} << 24) | (std::uint32_t{color->green} << 16) |
           (std::uint32_t{color->blue} << 8) | color->alpha;
  }
  native(call).set_background_color(rgba);
  return Reply::null();
}
Reply set_webview_zoom(WebViewCommands&, const Call& call, double factor) {
  native(call).set_zoom(factor);
  return Reply::null();
}
template <bool Visible>
Reply set_visible(WebViewCommands&, const Call& call) {
  native(call).set_visible(Visible);
  return Reply::null();
}
Reply webview_close(WebViewCommands&, const Call& call) {
  // Goes through the shell's web view object, not the native one that the neighbouring handlers
  // use.
  call.webview->close();
  return Reply::null();
}
Reply print(WebViewCommands&, const Call& call) {
  // Printing is started by script in the page, and no result of the script is read back.
  native(call).evaluate_script("window.print()");
  return Reply::null();
}
Reply clear_all_browsing_data(WebViewCommands&, const Call& call) {
  native(call).clear_browsing_data();
  return Reply::null();
}

Reply reparent(WebViewCommands& group, const Call& call, std::string window) {
  const auto labels = group.shell().window_labels();
  if (std::find(labels.begin(), labels.end(), window) == labels.end()) {
    return Reply::error(bridge::kWindowNotFound);
  }
  // Every web view of this program is the one web view of its window, and
  // such a web view stays where it was made.
  (void)call;
  return Reply::error(kCannotReparent);
}

Reply create_webview_window(WebViewCommands& group, const Call&, shell::WindowConfig record) {
  // Shares create_window with the window group, so both commands give the same results and errors
  // for the same record.
  return create_window(group.shell(), record);
}

Reply create_webview(WebViewCommands&, const Call&) { return Reply::error(kMultiWebViewDisabled); }

}  // namespace

WebViewCommands::WebViewCommands(bridge::CommandRuntime runtime, shell::Shell& shell)
    : TableGroup(runtime), shell_(shell) {}

const bridge::CommandTable<WebViewCommands>& WebViewCommands::commands() {
  constexpr RunsOn V = RunsOn::WebView;
  static const bridge::CommandTable<WebViewCommands> table{
      command("get_all_webviews", RunsOn::Pool, &get_all_webviews)
          .about("One reference per open web view, in no particular order.", "WebviewRef[]"),
      command("webview_position", V, &webview_position)
          .about("Where the web view lies inside its window's client area, device pixels.",
                 "PhysicalPosition"),
      command("webview_size", V, &webview_size)
          .about("The web view's size, device pixels.", "PhysicalSize"),
      command("set_webview_size", V, &set_webview_size, Required<Size>{"value"})
          .about("Resizes the web view inside its window.", "null")
          .example(R"({"value":{"Logical":{"width":800,"height":600}}})", "null"),
      command("set_webview_position", V, &set_webview_position, Required<Position>{"value"})
          .about("Moves the web view inside its window.", "null")
          .example(R"({"value":{"Logical":{"x":0,"y":0}}})", "null"),
      command("set_webview_focus", V, &set_webview_focus)
          .about("Gives the web view the input focus.", "null")
          .example("{}", "null"),
      command("set_webview_auto_resize", V, &set_webview_auto_resize, Required<bool>{"value"})
          .about("Makes the web view follow its window's size, or stops it.", "null")
          .example(R"({"value":true})", "null"),
      command("set_webview_background_color", V, &set_webview_background_color,
              Optional<shell::Color>{"value"})
          .about("Sets the colour the web view shows behind the page.", "null")
          .example(R"({"value":"#ffffff"})", "null"),
      command("set_webview_zoom", V, &set_webview_zoom, Required<double>{"value"})
          .about("Sets the page zoom factor (1 is 100 per cent).", "null")
          .example(R"({"value":1.25})", "null"),
      command("webview_show", V, &set_visible<true>)
          .about("Shows the web view.", "null")
          .example("{}", "null"),
      command("webview_hide", V, &set_visible<false>)
          .about("Hides the web view.", "null")
          .example("{}", "null"),
      command("webview_close", V, &webview_close)
          .about("Closes the web view.", "null")
          .example(R"({"label":"help"})", "null"),
      command("print", V, &print)
          .about("Opens the print dialog for the page.", "null")
          .example("{}", "null"),
      command("clear_all_browsing_data", V, &clear_all_browsing_data)
          .about("Clears the browsing data (cookies, cache, storage) of the web view's profile.",
                 "null")
          .example("{}", "null"),
      command("reparent", V, &reparent, Required<std::string>{"window"})
          .about(
              "Moves the web view into the window `window`; a window's only web view cannot move.",
              "null", {std::string(bridge::kWindowNotFound), std::string(kCannotReparent)})
          .example_rejected(R"({"window":"main"})", kCannotReparent),
      command("create_webview_window", RunsOn::Pool, &create_webview_window,
              Required<shell::WindowConfig>{"options"})
          .about("Opens a new window with one web view, made from a window record.", "null",
                 {std::string(shell::kWindowLabelTaken), std::string(shell::kWebViewLabelTaken),
                  fill_text(shell::kRuntimeError, {shell::kLabelRule})})
          .example(R"({"options":{"label":"about","title":"Acerca de"}})", "null"),
      command("create_webview", RunsOn::Caller, &create_webview)
          .about("Always fails: a second web view in a window is not built in.", "never",
                 {std::string(kMultiWebViewDisabled)})
          .example_rejected("{}", kMultiWebViewDisabled),
  };
  return table;
}

}  // namespace quenora::commands
