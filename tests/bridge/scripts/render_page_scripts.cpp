// Writes page scripts as the shell renders them, for the Node.js page tests.
//
//   render_page_scripts <dir>
//     <dir>/shim.js                  the web view's message shim
//     <dir>/<variant>/manifest.json  {"invokeKey": …, "scripts": [file, …]}
//     <dir>/<variant>/NN-<name>.js   the web view's list, in install order
//     <dir>/parts/<name>.js          pieces of the core bundle on their own
//     <dir>/webview2-drop-{on,off}.js  the Windows web view's drop script
//   variants: "webview" (labels main/main, http, as the main window gets it)
//   and "webview-https-frozen" (https scheme, Object.prototype frozen).
//
//   render_page_scripts listen <object> <event> <id> <target-json> <handler>
//   render_page_scripts deliver <function> <event> <payload-json> [<id> …]
//   render_page_scripts unregister <event-expr> <id-expr>
//     print one generated event-bus script to standard output.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/groups.hpp"
#include "bridge/event_scripts.hpp"
#include "bridge/init_scripts.hpp"
#include "platform/win32/webview2_drop_script.hpp"
#include "support/json.hpp"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include "support/utf16.hpp"
#endif

namespace fs = std::filesystem;
using namespace quenora;
using namespace quenora::bridge;

namespace {

// Holds a single quote and a backslash so that the page tests see the value
// escaping work end to end.
constexpr const char* kTestInvokeKey = "Zt0'q\\8kM.w1:b+X^v?p";

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void write_variant(const fs::path& dir, const ProcessScripts& process, bool https, bool freeze) {
  fs::create_directories(dir);
  const auto list = build_webview_scripts(process, "main", "main", https, freeze);
  const std::vector<std::string> names = {"bootstrap",  "invoke",      "metadata",    "core-bundle",
                                          "group-path", "group-event", "group-window"};
  if (list.size() != names.size()) throw std::runtime_error("unexpected script list length");
  Json files = Json::array();
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::string file = i < 10 ? "0" : "";
    file += std::to_string(i);
    file += '-';
    file += names[i];
    file += ".js";
    write_file(dir / file, list[i].text);
    files.push_back(file);
  }
  write_file(dir / "manifest.json",
             Json{{"invokeKey", process.invoke_key}, {"scripts", files}}.dump(2));
}

int render_all(const fs::path& dir) {
  const ProcessScripts process =
      render_process_scripts(kTestInvokeKey,
                             {{"path", path_group_script_template()},
                              {"event", event_group_script_template()},
                              {"window", window_group_script_template()}},
                             app::byte_result_commands());
  fs::create_directories(dir / "parts");
  write_file(dir / "shim.js", std::string(kIpcMessageShim));
  write_variant(dir / "webview", process, false, false);
  write_variant(dir / "webview-https-frozen", process, true, true);
  write_file(dir / "parts" / "pattern.js", pattern_script());
  write_file(dir / "parts" / "dispatch.js", dispatch_script());
  write_file(dir / "parts" / "core.js", core_script(process.invoke_key, false));
  write_file(dir / "parts" / "event-initialization.js", event_initialization_script());
  write_file(dir / "webview2-drop-on.js", host::win32::webview2::drop_script(true));
  write_file(dir / "webview2-drop-off.js", host::win32::webview2::drop_script(false));
  return 0;
}

std::uint32_t to_u32(const std::string& s) { return static_cast<std::uint32_t>(std::stoul(s)); }

// The arguments as UTF-8. Windows hands `argv` over in the ANSI code page,
// where an event name such as "другое" loses its letters; its UTF-16 command
// line keeps them.
std::vector<std::string> arguments(int argc, char** argv) {
#if defined(_WIN32)
  (void)argc;
  (void)argv;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide && i < count; ++i) args.push_back(utf8_from_wide(wide[i]));
  LocalFree(wide);
  // Scripts go out byte for byte, without line ends turned into CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
  return args;
#else
  return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args = arguments(argc, argv);
    if (args.size() == 1) return render_all(args[0]);
    if (args.size() == 6 && args[0] == "listen") {
      std::cout << listen_script(args[1], args[2], to_u32(args[3]), args[4], to_u32(args[5]));
      return 0;
    }
    if (args.size() >= 4 && args[0] == "deliver") {
      std::vector<std::uint32_t> ids;
      for (std::size_t i = 4; i < args.size(); ++i) ids.push_back(to_u32(args[i]));
      std::cout << delivery_script(args[1], args[2], args[3], ids);
      return 0;
    }
    if (args.size() == 3 && args[0] == "unregister") {
      std::cout << unregister_listener_snippet(args[1], args[2]);
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << "render_page_scripts: " << e.what() << "\n";
    return 1;
  }
  std::cerr << "usage: render_page_scripts <dir> | listen … | deliver … | unregister …\n";
  return 2;
}
