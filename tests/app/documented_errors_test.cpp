// The failures the page API reference lists are the ones the code answers:
// each case provokes one failure of one command on the whole shell (the
// command handed to its group as routing hands it over, so that commands the
// main window is not granted are reached too), and its answer must be the
// text the rules give and one of the texts the reference lists for that
// command. Every text the reference lists is provoked by some case, or is
// named below as one this fixture cannot bring about.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/group_dispatch.hpp"
#include "app/page_api.hpp"
#include "app/shell_harness.hpp"
#include "bridge/channel.hpp"
#include "bridge/invoke.hpp"
#include "support/json.hpp"

namespace quenora::app {
namespace {

using testing::ShellHarness;

using testing::Answer;
using testing::call;
using testing::error_text;

// A listed text, "{}" standing for any value.
bool matches(const std::string& listed, const std::string& text) {
  std::string pattern;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (listed.compare(i, 2, "{}") == 0) {
      pattern += ".*";
      ++i;
    } else if (std::string("\\^$.|?*+()[]{}").find(listed[i]) != std::string::npos) {
      pattern += '\\';
      pattern += listed[i];
    } else {
      pattern += listed[i];
    }
  }
  return std::regex_match(text, std::regex(pattern));
}

// The texts the reference lists, by group and command.
std::map<std::pair<std::string, std::string>, std::vector<std::string>> listed_errors() {
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> listed;
  for (const auto& [group, commands] : page_api_model().groups) {
    for (const auto& command : commands) {
      if (command.has_row) listed[{group, command.command}] = command.errors;
    }
  }
  return listed;
}

// What a case needs made first: resources of the main web view, by the
// names its payload and text use.
struct Made {
  std::string image, menu, item, submenu;
};

std::string with(std::string text, const Made& made) {
  const std::pair<std::string, std::string> names[] = {
      {"$image", made.image}, {"$menu", made.menu}, {"$item", made.item}, {"$sub", made.submenu}};
  for (const auto& [name, value] : names) {
    for (auto at = text.find(name); at != std::string::npos; at = text.find(name)) {
      text.replace(at, name.size(), value);
    }
  }
  return text;
}

std::string first_of(const Answer& answer) {
  // [rid, id] of a new menu, or the rid of a new image.
  const Json value = Json::parse(answer.result->body);
  return std::to_string(value.is_array() ? value.at(0).get<std::uint32_t>()
                                         : value.get<std::uint32_t>());
}

struct Case {
  std::string group;
  std::string command;
  std::string payload;
  std::string text;  // what the rules say the page gets
  std::vector<std::pair<std::string, std::string>> headers = {};
};

const std::string kLabelRule =
    "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.";
const std::string kEventRule =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

const std::vector<Case>& cases() {
  static const std::vector<Case> table{
      {"path", "resolve_directory", R"({"directory":19})", "unknown path"},
      {"path", "dirname", R"({"path":"C:\\"})", "path does not have a parent"},
      {"path", "extname", R"({"path":"C:\\a\\b"})", "path does not have an extension"},
      {"path", "basename", R"({"path":"C:\\"})", "path does not have a basename"},
      {"event", "listen", R"({"event":"a b","target":{"kind":"Any"},"handler":1})",
       "invalid args `event` for command `listen`: " + kEventRule},
      {"event", "unlisten", R"({"event":"a b","eventId":1})",
       "invalid args `event` for command `unlisten`: " + kEventRule},
      {"event", "emit", R"({"event":"a b"})",
       "invalid args `event` for command `emit`: " + kEventRule},
      {"event", "emit_to", R"({"event":"a b","target":{"kind":"Any"}})",
       "invalid args `event` for command `emit_to`: " + kEventRule},
      {"window", "is_maximized", R"({"label":"nosuch"})", "window not found"},
      {"window", "set_icon", R"({"value":"icon.png"})",
       "expected RGBA image data, found a file path"},
      {"window", "set_overlay_icon", R"({"value":[137,80,78,71]})",
       "expected RGBA image data, found raw bytes"},
      {"window", "set_icon", R"({"value":1})", "The resource id 1 is invalid."},
      {"window", "create", R"({"options":{"label":"main"}})",
       "a window with label `main` already exists"},
      {"window", "create", R"({"options":{"label":"a b"}})", "runtime error: " + kLabelRule},
      {"webview", "webview_size", R"({"label":"nosuch"})", "webview not found"},
      {"webview", "reparent", R"({"window":"nosuch"})", "window not found"},
      {"webview", "reparent", R"({"window":"main"})", "cannot reparent when using a WebviewWindow"},
      {"webview", "create_webview_window", R"({"options":{"label":"main"}})",
       "a window with label `main` already exists"},
      {"webview", "create_webview_window", R"({"options":{"label":"a/b c"}})",
       "runtime error: " + kLabelRule},
      // The wording of these three is the shell's own; their meaning is fixed.
      {"webview", "create_webview", "{}",
       "adding a web view to an existing window is not enabled in this build (it needs the "
       "`unstable` build option)"},
      {"image", "from_bytes", R"({"bytes":[1]})",
       "image from_bytes is only supported when PNG or ICO image support is built into the "
       "program"},
      {"image", "from_path", R"({"path":"a.png"})",
       "image from_path is only supported when PNG or ICO image support is built into the "
       "program"},
      {"image", "size", R"({"rid":$menu})", "The resource id $menu is invalid."},
      {"image", "rgba", R"({"rid":1})", "The resource id 1 is invalid."},
      {"resources", "close", R"({"rid":1})", "The resource id 1 is invalid."},
      {"menu", "text", R"({"rid":$menu,"kind":"Menu"})", "Unexpected menu kind"},
      {"menu", "items", R"({"rid":$image,"kind":"Menu"})", "The resource id $image is invalid."},
      {"menu", "new", R"({"kind":"Predefined","options":{},"handler":"__CHANNEL__:1"})",
       "the `item` option is required for a `Predefined` menu item"},
      {"menu", "set_accelerator", R"({"rid":$item,"kind":"MenuItem","accelerator":"Ctrl+"})",
       "menu error: Found empty token while parsing accelerator: Ctrl+"},
      {"menu", "set_accelerator", R"({"rid":$item,"kind":"MenuItem","accelerator":"Ctrl+A+B"})",
       "menu error: Invalid accelerator format: \"Ctrl+A+B\", an accelerator should have the "
       "modifiers first and only one main key, for example: \"Shift + Alt + K\""},
      {"menu", "set_accelerator", R"({"rid":$item,"kind":"MenuItem","accelerator":"Ctrl+Nope"})",
       "menu error: Unrecognized accelerator key: \"Nope\""},
      {"menu", "remove", R"({"rid":$menu,"kind":"Menu","item":[$item,"MenuItem"]})",
       "menu error: This menu item is not a child of this `Menu` or `Submenu`"},
      {"menu", "append", R"({"rid":$sub,"kind":"Submenu","items":[[$sub,"Submenu"]]})",
       "menu error: Adding this submenu would create a cycle; a submenu cannot contain itself"},
      {"menu", "popup", R"({"rid":$menu,"kind":"Menu","window":"nosuch"})", "window not found"},
      // A resource id names a menu only with the kind it was made as.
      {"menu", "items", R"({"rid":$menu,"kind":"Submenu"})", "The resource id $menu is invalid."},
      // What the items a command builds can fail with.
      {"menu", "new",
       R"({"kind":"MenuItem","options":{"text":"A","accelerator":"Ctrl+"},)"
       R"("handler":"__CHANNEL__:4"})",
       "menu error: Found empty token while parsing accelerator: Ctrl+"},
      {"menu", "append", R"({"rid":$menu,"kind":"Menu","items":[{"text":"B","icon":"a.png"}]})",
       "expected RGBA image data, found a file path"},
      {"__KAVRA_CHANNEL__", "fetch", "{}", "missing channel id header"},
      {"__KAVRA_CHANNEL__", "fetch", "{}", "data not found", {{"Kavra-Channel-Id", "7"}}},
  };
  return table;
}

// Listed texts no case here brings about, and why.
const std::set<std::string>& not_provoked() {
  static const std::set<std::string> texts{
      // The main loop has ended: a running shell never answers it.
      "runtime error: the event loop has been closed",
      "failed to receive message",
      // The platform fails: the headless host does not.
      "runtime error: failed to get cursor position",
      "failed to read current dir: {}",
      "runtime error: invalid icon: {}",
      // Needs menus nested 65 deep.
      "menu error: Adding this item would nest menus more than 64 levels deep",
      // Every web view here has its window's label, so a window label is
      // always taken first.
      "a webview with label `{}` already exists",
  };
  return texts;
}

TEST(DocumentedErrors, EachFailureAnswersTheRulesTextAndTheReferenceListsIt) {
  ShellHarness shell;
  const auto listed = listed_errors();

  Made made;
  made.image = first_of(call(shell, "image", "new", R"({"rgba":[1,2,3,4],"width":1,"height":1})"));
  made.menu = first_of(
      call(shell, "menu", "new", R"({"kind":"Menu","options":{},"handler":"__CHANNEL__:1"})"));
  made.item = first_of(call(shell, "menu", "new",
                            R"({"kind":"MenuItem","options":{"text":"A"},)"
                            R"("handler":"__CHANNEL__:2"})"));
  made.submenu = first_of(call(shell, "menu", "new",
                               R"({"kind":"Submenu","options":{"text":"S"},)"
                               R"("handler":"__CHANNEL__:3"})"));

  std::set<std::string> provoked;
  for (const auto& c : cases()) {
    const std::string payload = with(c.payload, made);
    SCOPED_TRACE(c.group + "|" + c.command + " " + payload);
    Headers headers;
    for (const auto& [name, value] : c.headers) headers.add(name, value);
    const Answer answer = call(shell, c.group, c.command, payload, headers);
    ASSERT_TRUE(answer.handled);
    const auto text = error_text(answer);
    ASSERT_TRUE(text.has_value()) << (answer.result ? answer.result->body : "no answer");
    EXPECT_EQ(*text, with(c.text, made));

    const auto found = listed.find({c.group, c.command});
    ASSERT_NE(found, listed.end());
    bool documented = false;
    for (const auto& entry : found->second) {
      if (matches(entry, *text)) {
        documented = true;
        provoked.insert(entry);
      }
    }
    EXPECT_TRUE(documented) << "the reference does not list \"" << *text << "\"";
  }

  for (const auto& [command, texts] : listed) {
    for (const auto& text : texts) {
      EXPECT_TRUE(provoked.count(text) || not_provoked().count(text))
          << command.first << "|" << command.second << " lists \"" << text
          << "\", which no case brings about";
    }
  }
}

TEST(DocumentedErrors, AListedTextMatchesOnlyWhatItSays) {
  EXPECT_TRUE(matches("The resource id {} is invalid.", "The resource id 12 is invalid."));
  EXPECT_FALSE(matches("The resource id {} is invalid.", "The resource id 12 is invalid"));
  EXPECT_TRUE(matches("menu error: Unrecognized accelerator key: \"{}\"",
                      "menu error: Unrecognized accelerator key: \"Nope\""));
  EXPECT_FALSE(matches("window not found", "webview not found"));
}

}  // namespace
}  // namespace quenora::app
