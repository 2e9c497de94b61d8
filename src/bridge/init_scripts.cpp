#include "bridge/init_scripts.hpp"

#include <cstdlib>
#include <string>

#include "bridge/channel.hpp"
#include "bridge/event_scripts.hpp"
#include "bridge/page_scripts.hpp"
#include "bridge/script_template.hpp"
#include "support/json.hpp"

namespace quenora::bridge {

namespace {

// Empty text counts as missing, so a template may not be empty.
std::string_view script(std::string_view name) {
  std::string_view text = page_script(name);
  // Every script below is compiled in; a missing one is a build defect.
  if (text.empty()) std::abort();
  return text;
}

// Renders a template whose values are fixed strings of this build; those always
// serialise, so a failure is a programming error.
std::string render_fixed(std::string_view name, const std::vector<Marker>& markers) {
  auto out = render(script(name), markers);
  if (!out) std::abort();
  return std::move(out).value();
}

// The result includes its double quotes and can stand as a script literal: a"b becomes "a\"b". The
// replace handler turns ill-formed UTF-8 into U+FFFD, where the default handler would throw.
std::string json_string_literal(std::string_view text) {
  return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

// Taken without rendering, so a marker placed in this template would stay unfilled.
std::string bootstrap_script() { return std::string(script("bootstrap")); }

std::string invoke_script(std::string_view invoke_key,
                          const std::vector<std::string>& byte_result_commands) {
  const std::vector<Marker> markers = {
      Marker::of_raw("process_ipc_message_fn", std::string(script("process-ipc-message"))),
      Marker::of_value("os_name", kOsName),
      Marker::of_value("fetch_channel_data_command", kFetchCommand),
      Marker::of_value("invoke_key", invoke_key),
      Marker::of_value("byte_result_commands", Json(byte_result_commands)),
  };
  return render_fixed("invoke", markers);
}

std::string metadata_script(std::string_view window_label, std::string_view webview_label) {
  // defineProperty throws when its target is undefined, so this must run after the script that
  // creates __KAVRA_INTERNALS__. Defined this way, metadata cannot be reassigned by the page.
  return "Object.defineProperty(window.__KAVRA_INTERNALS__, 'metadata', { value: { "
         "currentWindow: { label: " +
         json_string_literal(window_label) +
         " }, currentWebview: { label: " + json_string_literal(webview_label) + " } } });";
}

std::string pattern_script() {
  // The nested braces make an object with one member, {"pattern":"brownfield"}, not an array.
  return render_fixed("pattern", {Marker::of_value("pattern", Json{{"pattern", "brownfield"}})});
}

std::string dispatch_script() {
  return render_fixed("ipc", {Marker::of_value("isolation_origin", "")});
}

std::string core_script(std::string_view invoke_key, bool use_https_scheme) {
  // The core template holds no invoke-key marker today; the key is offered all
  // the same, like the other values it may use.
  return render_fixed("core",
                      {
                          Marker::of_value("os_name", kOsName),
                          Marker::of_value("protocol_scheme", use_https_scheme ? "https" : "http"),
                          Marker::of_value("invoke_key", invoke_key),
                      });
}

std::string core_bundle_script(std::string_view invoke_key, bool use_https_scheme,
                               bool freeze_prototype) {
  // The parts are finished script text, so they go in raw; as values they would become strings
  // instead of code. Without freezing, the marker is still filled, with nothing, so that no
  // placeholder is left in the bundle.
  return render_fixed(
      "bundle", {
                    Marker::of_raw("pattern_script", pattern_script()),
                    Marker::of_raw("ipc_script", dispatch_script()),
                    Marker::of_raw("core_script", core_script(invoke_key, use_https_scheme)),
                    Marker::of_raw("event_initialization_script", event_initialization_script()),
                    Marker::of_raw("freeze_prototype",
                                   freeze_prototype ? std::string(kFreezePrototypeStatement) : ""),
                });
}

std::string wrap_group_script(std::string_view script_text) {
  // The function scope keeps a group's declarations off window, so two groups may use the same
  // names. The closing text follows on the same line, so a script must not end in a line comment,
  // which would swallow it.
  std::string out = "(function () { ";
  out += script_text;
  out += " })();";
  return out;
}

std::string path_group_script_template() {
  // Passed as values so that the separator, a single backslash, is written as an escaped literal.
  return render_fixed("path", {
                                  Marker::of_value("sep", kPathSeparator),
                                  Marker::of_value("delimiter", kPathDelimiter),
                              });
}

std::string event_group_script_template() {
  // Uses the default table name, as the core bundle's delivery function does, so unregistering and
  // delivery read the same table.
  return render_fixed(
      "event", {Marker::of_raw("unregister_listener_function", unregister_listener_function())});
}

std::string window_group_script_template() {
  return render_fixed("drag-region", {Marker::of_value("os_name", kOsName)});
}

ProcessScripts render_process_scripts(
    std::string invoke_key, const std::vector<std::pair<std::string, std::string>>& group_templates,
    const std::vector<std::string>& byte_result_commands) {
  ProcessScripts p;
  p.invoke_script = invoke_script(invoke_key, byte_result_commands);
  p.invoke_key = std::move(invoke_key);
  p.group_scripts.reserve(group_templates.size());
  for (const auto& [group, text] : group_templates) {
    (void)group;
    p.group_scripts.push_back(wrap_group_script(text));
  }
  return p;
}

std::vector<InitScript> build_webview_scripts(const ProcessScripts& process,
                                              std::string_view window_label,
                                              std::string_view webview_label, bool use_https_scheme,
                                              bool freeze_prototype) {
  std::vector<InitScript> list;
  // Four fixed scripts come before the groups; with three groups this reserves 7 entries.
  list.reserve(4 + process.group_scripts.size());
  list.push_back({bootstrap_script()});
  list.push_back({process.invoke_script});
  list.push_back({metadata_script(window_label, webview_label)});
  // Takes the key from process, so the core bundle is offered the same key the invoke transport
  // was rendered with.
  list.push_back({core_bundle_script(process.invoke_key, use_https_scheme, freeze_prototype)});
  // Copied rather than moved, because process serves later web views too.
  for (const std::string& s : process.group_scripts) list.push_back({s});
  return list;
}

}  // namespace quenora::bridge
