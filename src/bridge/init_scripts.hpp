// The scripts installed into every document of a web view, before the page's
// own scripts run.
//
// Two stages:
//  - once per process, at start-up: render_process_scripts() renders the
//    invoke transport with the process's invoke key and wraps every command
//    group's script;
//  - once per web view, when it is prepared: build_webview_scripts() renders
//    what carries the web view's labels and settings and assembles the list
//    in install order: bootstrap, invoke transport, metadata, core bundle,
//    then the command-group scripts in group registration order.
// The web view installs kIpcMessageShim itself, before the list.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quenora::bridge {

// One entry of a web view's initialization-script list. Every entry the shell
// creates is main-frame-only; the flag is informational where the web view
// cannot honour it.
struct InitScript {
  std::string text;
  bool main_frame_only = true;
};

// window.ipc, installed by the web view before every other script.
inline constexpr std::string_view kIpcMessageShim =
    "Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage: s => "
    "window.chrome.webview.postMessage(s) }) });";

inline constexpr std::string_view kOsName = "windows";
inline constexpr std::string_view kPathSeparator = "\\";
inline constexpr std::string_view kPathDelimiter = ";";
inline constexpr std::string_view kFreezePrototypeStatement = "Object.freeze(Object.prototype)";

// Rendered once per process and shared by every web view.
struct ProcessScripts {
  std::string invoke_key;
  std::string invoke_script;               // the invoke transport, key embedded
  std::vector<std::string> group_scripts;  // wrapped, in registration order
};

// `group_templates` holds (group name, script text) in group registration
// order, each text with its own markers already filled (see the *_template()
// helpers below). `byte_result_commands` names the commands whose result is
// raw bytes ("plugin:image|rgba"): the invoke transport hands those to the
// page as an ArrayBuffer on either transport.
ProcessScripts render_process_scripts(
    std::string invoke_key, const std::vector<std::pair<std::string, std::string>>& group_templates,
    const std::vector<std::string>& byte_result_commands = {});

// The per-web-view list. `use_https_scheme` selects "https" for the custom
// scheme URLs (convertFileSrc); `freeze_prototype` makes the core bundle start
// with Object.freeze(Object.prototype) (off in this build's configuration).
std::vector<InitScript> build_webview_scripts(const ProcessScripts& process,
                                              std::string_view window_label,
                                              std::string_view webview_label, bool use_https_scheme,
                                              bool freeze_prototype = false);

// The pieces, for the builders above and for tests.
std::string bootstrap_script();
std::string invoke_script(std::string_view invoke_key,
                          const std::vector<std::string>& byte_result_commands = {});
std::string metadata_script(std::string_view window_label, std::string_view webview_label);
std::string pattern_script();
std::string dispatch_script();
std::string core_script(std::string_view invoke_key, bool use_https_scheme);
std::string core_bundle_script(std::string_view invoke_key, bool use_https_scheme,
                               bool freeze_prototype = false);
// "(function () { <script> })();"
std::string wrap_group_script(std::string_view script);

// Command-group scripts as the path, event and window groups register them.
std::string path_group_script_template();
std::string event_group_script_template();
std::string window_group_script_template();

}  // namespace quenora::bridge
