// The generated page API: its documentation entries are held to the command
// rows, its events to what the window-event relay emits, and its output for
// a few commands to the arguments and grants the system fixes.
#include "app/page_api.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/shell_harness.hpp"
#include "bridge/event_bus.hpp"
#include "bridge/fake_webviews.hpp"
#include "bridge/window_events.hpp"
#include "commands/command_docs.hpp"
#include "support/json.hpp"

namespace quenora::app {
namespace {

namespace docs = commands::docs;

// The page API lists exactly the groups the shell registers, in their order,
// each with exactly the commands it knows.
TEST(PageApi, GroupsAreTheRegisteredGroups) {
  testing::ShellHarness shell;
  std::vector<std::string> registered;
  for (const auto& group : shell.app->router().groups()) {
    registered.emplace_back(group->name());
    // Stays null when the page API has no group of this name; the assertion then ends the test
    // before `listed->rows` is read.
    const PageApiGroup* listed = nullptr;
    for (const auto& g : page_api_groups()) {
      if (g.name == group->name()) listed = &g;
    }
    ASSERT_NE(listed, nullptr) << group->name();
    // Both sides are vectors, so the order of the rows counts as well as their names.
    std::vector<std::string_view> rows;
    for (const auto& row : listed->rows) rows.push_back(row.name);
    EXPECT_EQ(rows, group->command_names()) << group->name();
  }
  // The loop above starts from the registered groups and would not notice a listed group the shell
  // lacks. Comparing the two name lists whole catches that, and a difference in order too.
  std::vector<std::string> listed;
  for (const auto& g : page_api_groups()) listed.emplace_back(g.name);
  EXPECT_EQ(listed, registered);
}

// Every row says what it does and what it answers.
TEST(PageApi, EveryRowIsDocumented) {
  for (const auto& group : page_api_groups()) {
    for (const auto& row : group.rows) {
      EXPECT_FALSE(row.doc.summary.empty()) << group.name << " " << row.name << " has no summary";
      EXPECT_FALSE(row.doc.result.empty()) << group.name << " " << row.name << " has no result";
    }
  }
}

// A parameter whose C++ type is unknown to `parameter_type` gives an empty optional and fails,
// with the type's own name in the message. A new parameter type therefore needs its TypeScript
// spelling there before a row can use it.
TEST(PageApi, EveryParameterTypeHasItsTypeScriptType) {
  for (const auto& group : page_api_groups()) {
    for (const auto& row : group.rows) {
      for (const auto& param : row.params) {
        EXPECT_TRUE(docs::parameter_type(param.type).has_value())
            << group.name << " " << row.name << " `" << param.key << "`: " << param.type.name();
      }
    }
  }
}

// The section of the reference about one command, up to the next heading.
std::string section(const std::string& markdown, const std::string& command) {
  // The closing backtick and the line break tie the match to the whole name, so a longer command
  // that begins with the same letters is not taken for this one.
  const std::string heading = "### `" + command + "`\n";
  auto begin = markdown.find(heading);
  if (begin == std::string::npos) return {};
  auto end = markdown.find("\n#", begin + heading.size());
  return markdown.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Splits at line breaks and leaves them out. A final break adds no empty line, while an empty line
// in the middle is kept; an empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Compares whole lines, not substrings, so a line that has the expected text plus something more
// does not match. Expected lines must be spelled to the last character, table bars and full stops
// included.
bool has_line(const std::string& text, const std::string& line) {
  for (const auto& l : lines_of(text)) {
    if (l == line) return true;
  }
  return false;
}

// Arguments, grants and results the system fixes, as the reference and the
// declarations must state them.
TEST(PageApi, ReferenceStatesTheFixedArgumentsOfEachGroup) {
  const std::string md = page_api_markdown();
  // `lines` must each stand somewhere in the section of `command`. Their order is not checked and
  // further lines do no harm, so a case can state just the facts it is about.
  struct Case {
    std::string command;
    std::vector<std::string> lines;
  };
  // The cases cover commands that are granted, not granted, granted but without a handler, and
  // callable without a grant. Texts are matched as they stand, so the `{}` in "The resource id {}
  // is invalid." is part of the expected line and not a place for a number.
  const std::vector<Case> cases{
      {"plugin:event|listen",
       {"Granted to the window \"main\".", "| `event` | `string` | yes |",
        "| `target` | `EventTarget` | yes |", "| `handler` | `number` | yes |", "Result: `number`",
        "- \"invalid args `event` for command `listen`: Event name must include only "
        "alphanumeric characters, `-`, `/`, `:` and `_`.\""}},
      {"plugin:event|emit_to",
       {"| `target` | `EventTarget` | yes |", "| `event` | `string` | yes |",
        "| `payload` | `unknown` | no |", "Result: `null`"}},
      {"plugin:path|resolve_directory",
       {"| `directory` | `BaseDirectory` | yes |", "| `path` | `string` | no |",
        "- \"unknown path\""}},
      {"plugin:path|basename",
       {"| `path` | `string` | yes |", "| `ext` | `string` | no |",
        "- \"path does not have a basename\""}},
      {"plugin:window|monitor_from_point",
       {"| `label` | `string` | no |", "| `x` | `number` | yes |", "| `y` | `number` | yes |",
        "Result: `Monitor | null`", "- \"window not found\""}},
      {"plugin:window|set_title",
       {"Not granted: a call is refused with \"Command plugin:window|set_title not allowed by "
        "ACL\". `label` names the target window; absent, null or empty: the calling page's "
        "window.",
        "| `label` | `string` | no |", "| `value` | `string` | yes |"}},
      {"plugin:window|activity_name",
       {"Granted to the window \"main\", but always answered \"Command activity_name not "
        "found\".",
        "Result: `never`"}},
      {"plugin:webview|webview_size",
       {"| `label` | `string` | no |", "Result: `PhysicalSize`", "- \"webview not found\""}},
      {"plugin:app|exit",
       {"Not granted: a call is refused with \"Command plugin:app|exit not allowed by ACL\".",
        "| `code` | `number` | yes |"}},
      {"plugin:app|version", {"Arguments: none.", "Result: `string`"}},
      {"plugin:resources|close",
       {"| `rid` | `number` | yes |", "- \"The resource id {} is invalid.\""}},
      {"plugin:image|new",
       {"| `rgba` | `number[]` | yes |", "| `width` | `number` | yes |",
        "| `height` | `number` | yes |", "Result: `number`"}},
      {"plugin:menu|new",
       {"| `kind` | `MenuKind` | yes |", "| `options` | `MenuItemOptions` | no |",
        "| `handler` | `ChannelRef` | yes |", "Result: `MenuRef`"}},
      {"plugin:menu|insert",
       {"| `rid` | `number` | yes |", "| `kind` | `MenuKind` | yes |",
        "| `items` | `MenuItemPayload[]` | yes |", "| `position` | `number` | yes |"}},
      {"plugin:tray|set_visible",
       {"Granted to the window \"main\", but always answered \"plugin tray not found\"."}},
      {"plugin:__KAVRA_CHANNEL__|fetch",
       {"Callable from every page, without a grant.", "- \"data not found\""}},
  };
  // A missing section ends the test at once, since all lines of that command would fail with it;
  // missing lines are reported one by one.
  for (const auto& c : cases) {
    const std::string text = section(md, c.command);
    ASSERT_FALSE(text.empty()) << c.command;
    for (const auto& line : c.lines) EXPECT_TRUE(has_line(text, line)) << c.command << "\n" << line;
  }
  // An argument a row does not declare is not there.
  EXPECT_FALSE(
      has_line(section(md, "plugin:window|get_all_windows"), "| `label` | `string` | no |"));
  EXPECT_FALSE(has_line(section(md, "plugin:app|version"), "| `label` | `string` | no |"));
}

// The members of one interface of the declarations' namespace.
std::string interface_of(const std::string& ts, const std::string& name) {
  // The break, the indent and the brace pin the search to the header of this one interface:
  // "Commands" does not match "UncallableCommands", because the word `interface` must stand right
  // before the name.
  const auto start = ts.find("\n  interface " + name + " {\n");
  if (start == std::string::npos) return "";
  const auto end = ts.find("\n  }\n", start + 1);
  return ts.substr(start, end - start);
}

// Collects the command names that open a member line. In the line for `plugin:app|exit` the name
// starts at index 5, after four spaces and a quote, the next quote is at 20, and the 15 characters
// between are the name.
std::set<std::string> command_keys(const std::string& block) {
  std::set<std::string> keys;
  for (const auto& line : lines_of(block)) {
    if (line.rfind("    \"plugin:", 0) != 0) continue;
    keys.insert(line.substr(5, line.find('"', 5) - 5));
  }
  return keys;
}

// Callable in the types: the granted commands that a group answers with
// something other than a failure, and the channel fetch. The others are
// listed apart with the one rejection every call of them gets.
TEST(PageApi, DeclarationsTypeExactlyTheCommandsTheMainWindowCanCall) {
  const std::string ts = page_api_declarations();
  const std::string callable = interface_of(ts, "Commands");
  const std::string uncallable = interface_of(ts, "UncallableCommands");
  // These lines fix how arguments are spelled: an optional one gets `?` and `| null`, and a
  // command without arguments gets `Record<string, never>` rather than an empty object type.
  for (
      const std::string line : {
          R"(    "plugin:event|listen": { args: { event: string; target: EventTarget; handler: number }; result: number };)",
          R"(    "plugin:event|unlisten": { args: { event: string; eventId: number }; result: null };)",
          R"(    "plugin:path|join": { args: { paths: string[] }; result: string };)",
          R"(    "plugin:path|resolve_directory": { args: { directory: BaseDirectory; path?: string | null }; result: string };)",
          R"(    "plugin:window|title": { args: { label?: string | null }; result: string };)",
          R"(    "plugin:window|get_all_windows": { args: Record<string, never>; result: string[] };)",
          R"(    "plugin:webview|get_all_webviews": { args: Record<string, never>; result: WebviewRef[] };)",
          R"(    "plugin:image|new": { args: { rgba: number[]; width: number; height: number }; result: number };)",
          R"(    "plugin:image|rgba": { args: { rid: number }; result: ArrayBuffer };)",
      }) {
    EXPECT_TRUE(has_line(callable, line)) << line;
  }
  // An uncallable command has its rejection text as its type. The samples show three causes: no
  // grant, a group that has no handler for the command, and a group that is not there at all.
  for (
      const std::string line : {
          R"(    "plugin:window|set_title": "Command plugin:window|set_title not allowed by ACL";)",
          R"(    "plugin:app|exit": "Command plugin:app|exit not allowed by ACL";)",
          R"(    "plugin:app|register_listener": "Command register_listener not found";)",
          R"(    "plugin:window|activity_name": "Command activity_name not found";)",
          R"(    "plugin:tray|new": "plugin tray not found";)",
      }) {
    EXPECT_TRUE(has_line(uncallable, line)) << line;
  }
  for (const std::string line : {
           R"(    "kavra://resize": PhysicalSize;)",
           R"(    "kavra://close-requested": null;)",
       }) {
    EXPECT_TRUE(has_line(interface_of(ts, "Events"), line)) << line;
  }

  const auto typed = command_keys(callable);
  const auto refused = command_keys(uncallable);
  // 92 granted, less the 12 tray commands no group answers, the five that
  // have no handler and the two image decoders this build lacks; and the
  // channel fetch.
  EXPECT_EQ(typed.size(), 74u);
  // The fetch is counted in the 74 but is not in the catalogue, which is why 73 is taken from 165
  // below. The result, 92, equals the number of granted commands by coincidence: it is 73 commands
  // without a grant plus the 19 granted ones that cannot be answered.
  EXPECT_TRUE(typed.count("plugin:__KAVRA_CHANNEL__|fetch"));
  // Every other catalogued command, once.
  EXPECT_EQ(refused.size(), 165u - 73u);
  // Right totals could still hide a name that stands in both interfaces, so the two sets are also
  // checked to be disjoint.
  for (const auto& name : typed) EXPECT_FALSE(refused.count(name)) << name;
  for (const char* name : {"plugin:window|set_title", "plugin:window|create", "plugin:app|exit",
                           "plugin:webview|create_webview_window", "plugin:window|close",
                           "plugin:tray|new", "plugin:image|from_path"}) {
    EXPECT_FALSE(typed.count(name)) << name;
    EXPECT_TRUE(refused.count(name)) << name;
  }
}

// Every event the relay emits is documented, with the payload shape of its
// example: each window event, given the example's values, emits exactly one
// documented event, whose payload is the example.
TEST(PageApi, EventsAreTheOnesTheRelayEmits) {
  bridge::testing::FakeWebViews webviews;
  bridge::EventBus bus(webviews);
  bridge::WindowEventRelay relay(bus);
  std::vector<std::pair<std::string, std::string>> heard;
  for (const auto& event : docs::event_docs()) {
    // Listeners are added for the documented names alone. An event the relay emits under another
    // name is therefore not heard, leaves `heard` empty and fails the size check below.
    bus.listen_native(std::string(event.name), bridge::EventTarget::any(),
                      [&heard](const bridge::NativeEvent& e) {
                        heard.emplace_back(std::string(e.name), std::string(e.payload));
                      });
  }
  // The values must be those of the documented examples, because the payloads are compared with
  // them; changing one here means changing the example as well.
  host::DragEvent enter{host::DragEvent::Kind::Enter, {"C:\\report.pdf"}, 1.5, 2.5};
  host::DragEvent over{host::DragEvent::Kind::Over, {}, 1.5, 2.5};
  host::DragEvent drop{host::DragEvent::Kind::Drop, {"C:\\report.pdf"}, 1.5, 2.5};
  host::DragEvent leave{host::DragEvent::Kind::Leave, {}, 0, 0};
  // Pairs each event name with the relay call that should emit it. One method can serve several
  // events: `focus_changed` gives focus or blur by its flag, and `file_drag` gives the four drag
  // events.
  const std::vector<std::pair<std::string, std::function<void()>>> calls{
      {"kavra://resize",
       [&] {
         relay.resized("main", {1280, 800});
       }},
      {"kavra://move",
       [&] {
         relay.moved("main", {10, 20});
       }},
      {"kavra://close-requested", [&] { relay.close_requested("main"); }},
      {"kavra://destroyed", [&] { relay.destroyed("main"); }},
      {"kavra://focus", [&] { relay.focus_changed("main", true); }},
      {"kavra://blur", [&] { relay.focus_changed("main", false); }},
      {"kavra://scale-change",
       [&] {
         relay.scale_changed("main", 2.0, {2560, 1600});
       }},
      {"kavra://theme-changed", [&] { relay.theme_changed("main", host::Theme::Dark); }},
      {"kavra://drag-enter", [&] { relay.file_drag("main", true, enter); }},
      {"kavra://drag-over", [&] { relay.file_drag("main", true, over); }},
      {"kavra://drag-drop", [&] { relay.file_drag("main", false, drop); }},
      {"kavra://drag-leave", [&] { relay.file_drag("main", true, leave); }},
      {"kavra://window-created", [&] { relay.window_created("main"); }},
      {"kavra://webview-created", [&] { relay.webview_created("main"); }},
  };
  std::set<std::string> covered;
  for (const auto& [name, call] : calls) {
    // Emptied before each call, so that the expected count of one concerns this call's events and
    // not those of earlier ones.
    heard.clear();
    call();
    ASSERT_EQ(heard.size(), 1u) << name << ": an emitted event is not documented";
    EXPECT_EQ(heard[0].first, name);
    covered.insert(name);
    for (const auto& event : docs::event_docs()) {
      if (event.name != name) continue;
      EXPECT_EQ(Json::parse(heard[0].second), Json::parse(event.example)) << name;
    }
  }
  // The loop above shows that what is emitted is documented; this one shows the reverse. A newly
  // documented event fails here until `calls` has an entry for it.
  for (const auto& event : docs::event_docs()) {
    EXPECT_TRUE(covered.count(std::string(event.name))) << event.name << " is never emitted";
  }
}

}  // namespace
}  // namespace quenora::app
