/*
 * Runs the menu commands end to end: a request goes in through the shell's IPC, and the tests read
 * the JSON answer, the menus the headless windows show and the scripts evaluated in the page.
 * Menus and items are made by command and then addressed by resource id together with their kind,
 * so most tests first build a small tree and pass its ids on. Effects that go through the main
 * loop show up after run_until_idle(), which is why activations are followed by it before their
 * results are read.
 */
#include "commands/menu/menu_commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/shell_harness.hpp"

namespace quenora::commands {
namespace {

using host::MenuAccelerator;
using host::MenuItemSpec;
using testing::ShellHarness;

// The verdict comes from a response header and not from the body, since an error and a successful
// text reply are both JSON strings.
struct Answer {
  bool ok = false;
  Json body;
};

class MenuCommandsTest : public ::testing::Test {
 protected:
  Answer call(const std::string& command, const Json& args = Json::object()) {
    auto response = shell.invoke("plugin:menu|" + command, args.dump());
    EXPECT_TRUE(response) << command << " was not answered";
    // Without a response the test has already failed; the default answer, not ok and with a null
    // body, avoids reading an empty one.
    if (!response) return {};
    const std::string* verdict = response->headers.find("Kavra-Response");
    return {verdict != nullptr && *verdict == "ok", Json::parse(response->body)};
  }
  // Records a failure but still returns the body, so the test goes on and later lines may fail as
  // a consequence of the first.
  Json ok(const std::string& command, const Json& args = Json::object()) {
    auto answer = call(command, args);
    EXPECT_TRUE(answer.ok) << command << ": " << answer.body.dump();
    return answer.body;
  }
  std::string error(const std::string& command, const Json& args) {
    auto answer = call(command, args);
    EXPECT_FALSE(answer.ok) << command << ": " << answer.body.dump();
    // An error that is not a string is dumped, so the comparison in the test shows what came
    // instead of throwing.
    return answer.body.is_string() ? answer.body.get<std::string>() : answer.body.dump();
  }
  // [rid, id] of a new menu or item.
  Json make(const std::string& kind, const Json& options = Json::object(),
            const std::string& handler = "__CHANNEL__:7") {
    // The number after the colon in the handler is the channel that deliveries() looks for:
    // "__CHANNEL__:9" is matched by callback 9.
    return ok("new", {{"kind", kind}, {"options", options}, {"handler", handler}});
  }
  // Scripts evaluated in the page that deliver `id` to channel `callback`.
  std::size_t deliveries(std::uint32_t callback, const std::string& id) {
    // Activations reach the page through the loop, so it has to run first. Taking the scripts also
    // empties the list, which makes each call count just what arrived since the last one.
    shell.host.run_until_idle();
    auto scripts = shell.webview().take_evaluated();
    // For callback 9 and id "save" this looks for runCallback(9, { message: "save", with the
    // closing quote and comma, so an id that merely starts with "save" does not count.
    const std::string call =
        "runCallback(" + std::to_string(callback) + ", { message: " + Json(id).dump() + ",";
    return static_cast<std::size_t>(std::count_if(scripts.begin(), scripts.end(), [&](auto& s) {
      return s.find(call) != std::string::npos;
    }));
  }
  // Null while the window shows no menu, so tests assert on it before reading the spec.
  host::headless::HeadlessMenu* bar(const std::string& window = "main") {
    return shell.window(window).menu();
  }

  ShellHarness shell;
};

TEST_F(MenuCommandsTest, ItemsAnswerTheirStateAndRefuseKindsTheyAreNot) {
  auto check = make("Check", {{"text", "Wrap"}});
  ASSERT_TRUE(check.is_array());
  ASSERT_EQ(check.size(), 2u);
  // No id was given in the options, so a non-empty one must have been generated.
  EXPECT_FALSE(check[1].get<std::string>().empty());
  EXPECT_EQ(ok("is_checked", {{"rid", check[0]}}), false);
  EXPECT_EQ(ok("is_enabled", {{"rid", check[0]}, {"kind", "Check"}}), true);
  EXPECT_EQ(ok("set_checked", {{"rid", check[0]}, {"checked", true}}), nullptr);
  EXPECT_EQ(ok("is_checked", {{"rid", check[0]}}), true);
  EXPECT_EQ(ok("text", {{"rid", check[0]}, {"kind", "Check"}}), "Wrap");

  auto menu = make("Menu");
  auto copy = make("Predefined", {{"item", "Copy"}});
  // A menu is a valid resource but has no text, so it is the kind that is refused. Two lines on,
  // the kind does fit the command but not the resource, and the error is about the id.
  EXPECT_EQ(error("text", {{"rid", menu[0]}, {"kind", "Menu"}}), "Unexpected menu kind");
  EXPECT_EQ(error("is_enabled", {{"rid", copy[0]}, {"kind", "Predefined"}}),
            "Unexpected menu kind");
  EXPECT_EQ(error("is_enabled", {{"rid", menu[0]}, {"kind", "MenuItem"}}),
            "The resource id " + menu[0].dump() + " is invalid.");
  EXPECT_EQ(
      error("new",
            {{"kind", "Predefined"}, {"options", Json::object()}, {"handler", "__CHANNEL__:1"}}),
      "the `item` option is required for a `Predefined` menu item");
}

TEST_F(MenuCommandsTest, ChildrenAreArrangedAndListed) {
  auto menu = make("Menu", {{"items", {{{"text", "X"}}, {{"text", "Y"}}}}});
  const Json ab = {{{"text", "A"}, {"id", "a"}}, {{"text", "B"}}};
  // Position 1 lies between X and Y. Both new items go in there in their given order, which makes
  // X, A, B, Y and not X, B, A, Y.
  EXPECT_EQ(ok("insert", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", ab}, {"position", 1}}),
            nullptr);
  auto listed = ok("items", {{"rid", menu[0]}, {"kind", "Menu"}});
  std::vector<std::string> labels;
  // Each entry is a triple of resource id, item id and kind; the first and last are what a further
  // command needs to address the item.
  for (const auto& item : listed) {
    labels.push_back(ok("text", {{"rid", item[0]}, {"kind", item[2]}}).get<std::string>());
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"X", "A", "B", "Y"}));

  auto again = ok("items", {{"rid", menu[0]}, {"kind", "Menu"}});
  EXPECT_NE(again[0][0], listed[0][0]);  // fresh resource ids every time

  auto found = ok("get", {{"rid", menu[0]}, {"kind", "Menu"}, {"id", "a"}});
  EXPECT_EQ(found[1], "a");
  EXPECT_EQ(found[2], "MenuItem");
  auto removed = ok("remove_at", {{"rid", menu[0]}, {"kind", "Menu"}, {"position", 0}});
  EXPECT_EQ(removed[2], "MenuItem");
  // A position past the end answers null and is not an error.
  EXPECT_EQ(ok("remove_at", {{"rid", menu[0]}, {"kind", "Menu"}, {"position", 99}}), nullptr);
  // The item just taken out still exists as a resource, so the failure concerns its parent and not
  // its id.
  EXPECT_EQ(
      error("remove", {{"rid", menu[0]}, {"kind", "Menu"}, {"item", {removed[0], removed[2]}}}),
      "menu error: This menu item is not a child of this `Menu` or `Submenu`");
}

TEST_F(MenuCommandsTest, DefaultMenuHasItsFourSubmenus) {
  auto menu = ok("create_default");
  auto listed = ok("items", {{"rid", menu[0]}, {"kind", "Menu"}});
  // Stops here on a wrong count, because the checks below index up to the fourth entry.
  ASSERT_EQ(listed.size(), 4u);
  std::vector<std::string> labels;
  for (const auto& item : listed) {
    EXPECT_EQ(item[2], "Submenu");
    labels.push_back(ok("text", {{"rid", item[0]}, {"kind", "Submenu"}}).get<std::string>());
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"File", "Edit", "Window", "Help"}));
  // The Window and Help submenus carry fixed ids, unlike items whose id is generated.
  EXPECT_EQ(listed[2][1], "__kavra_window_menu__");
  EXPECT_EQ(listed[3][1], "__kavra_help_menu__");
}

TEST_F(MenuCommandsTest, AcceleratorsAreCheckedByTheParser) {
  auto item = make("MenuItem", {{"text", "Save"}});
  // An empty error means the text must be accepted. The parser's own texts come back with "menu
  // error: " in front.
  const struct {
    const char* text;
    std::string error;
  } cases[] = {
      {"CmdOrCtrl+Shift+S", ""},
      {"ctrl + s", ""},
      {"Alt+F4", ""},
      {"Ctrl+A+B",
       "menu error: Invalid accelerator format: \"Ctrl+A+B\", an accelerator should have the "
       "modifiers first and only one main key, for example: \"Shift + Alt + K\""},
      {"Ctrl+", "menu error: Found empty token while parsing accelerator: Ctrl+"},
      {"Ctrl+Nope", "menu error: Unrecognized accelerator key: \"Nope\""},
  };
  for (const auto& c : cases) {
    auto answer =
        call("set_accelerator", {{"rid", item[0]}, {"kind", "MenuItem"}, {"accelerator", c.text}});
    if (c.error.empty()) {
      EXPECT_TRUE(answer.ok) << c.text << ": " << answer.body.dump();
    } else {
      EXPECT_EQ(answer.body, c.error) << c.text;
    }
  }
  // Null is a valid value for the accelerator, not a wrong type.
  EXPECT_EQ(
      ok("set_accelerator", {{"rid", item[0]}, {"kind", "MenuItem"}, {"accelerator", nullptr}}),
      nullptr);
}

TEST_F(MenuCommandsTest, BadArgumentsGiveTheDecoderTexts) {
  const struct {
    const char* command;
    Json args;
    std::string error;
  } cases[] = {
      {"new",
       {{"kind", "Menu"}},
       "invalid args `handler` for command `new`: command new missing required key handler"},
      {"new", {{"kind", "Window"}, {"handler", 1}}, ""},
      {"items", {{"rid", "x"}, {"kind", "Menu"}}, ""},
      {"insert", {{"rid", 1}, {"kind", "Menu"}, {"items", Json::array()}, {"position", -1}}, ""},
      {"append", {{"rid", 1}, {"kind", "Menu"}, {"items", {42}}}, ""},
      {"set_icon", {{"rid", 1}, {"kind", "Icon"}, {"icon", true}}, ""},
      {"set_checked", {{"rid", 1}}, ""},
  };
  // rfind() from position 0 tests for a prefix. Cases with an empty error check just that prefix,
  // the first one its whole text.
  for (const auto& c : cases) {
    auto text = error(c.command, c.args);
    EXPECT_EQ(text.rfind("invalid args `", 0), 0u) << c.command << ": " << text;
    if (!c.error.empty()) {
      EXPECT_EQ(text, c.error);
    }
  }
  // Resource 1 was not made here, and still the answer is about the arguments: decoding fails
  // before the id is looked up.
  EXPECT_NE(error("append", {{"rid", 1}, {"kind", "Menu"}, {"items", {42}}})
                .find("data did not match any variant of untagged enum MenuItemPayloadKind"),
            std::string::npos);
  EXPECT_NE(error("set_icon", {{"rid", 1}, {"kind", "Icon"}, {"icon", true}})
                .find("data did not match any variant of untagged enum Icon"),
            std::string::npos);
}

TEST_F(MenuCommandsTest, WindowMenuIsDrawnRedrawnAndReportsToItsHandler) {
  auto menu = make("Menu");
  auto file = make("Submenu", {{"text", "&File"}});
  auto save = make("MenuItem", {{"id", "save"}, {"text", "&Save"}, {"accelerator", "CmdOrCtrl+S"}},
                   "__CHANNEL__:9");
  // The tree is built from the inside out. Adding items shows nothing by itself: the bar is still
  // null until set_as_window_menu.
  ok("append", {{"rid", file[0]}, {"kind", "Submenu"}, {"items", {{save[0], "MenuItem"}}}});
  ok("append", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", {{file[0], "Submenu"}}}});
  EXPECT_EQ(bar(), nullptr);
  // Null says that no earlier menu was replaced; the end of the test shows the other answer.
  EXPECT_EQ(ok("set_as_window_menu", {{"rid", menu[0]}}), nullptr);

  ASSERT_NE(bar(), nullptr);
  const auto& spec = bar()->spec();
  ASSERT_EQ(spec.items.size(), 1u);
  EXPECT_EQ(spec.items[0].kind, MenuItemSpec::Kind::Submenu);
  EXPECT_EQ(spec.items[0].text, "&File");
  ASSERT_EQ(spec.items[0].children.size(), 1u);
  const auto& item = spec.items[0].children[0];
  EXPECT_EQ(item.id, "save");
  ASSERT_TRUE(item.accelerator);
  // CmdOrCtrl+S arrives with just the second flag set and the key as its code name.
  EXPECT_EQ(*item.accelerator, (MenuAccelerator{false, true, false, false, "KeyS"}));

  // A change of a shown item redraws the bar.
  ok("set_text", {{"rid", save[0]}, {"kind", "MenuItem"}, {"text", "Save &all"}});
  // The bar is fetched again instead of using the references above, which a redraw may have left
  // behind.
  EXPECT_EQ(bar()->spec().items[0].children[0].text, "Save &all");

  // Drops the scripts evaluated so far, so the counts below start from zero.
  shell.webview().take_evaluated();
  // The key press and the activation by id are two ways to the same handler, and each must deliver
  // exactly one message.
  ASSERT_TRUE(bar()->press(MenuAccelerator{false, true, false, false, "KeyS"}));
  EXPECT_EQ(deliveries(9, "save"), 1u);
  ASSERT_TRUE(bar()->activate("save"));
  EXPECT_EQ(deliveries(9, "save"), 1u);

  // Disabled items take no key.
  ok("set_enabled", {{"rid", save[0]}, {"kind", "MenuItem"}, {"enabled", false}});
  EXPECT_FALSE(bar()->press(MenuAccelerator{false, true, false, false, "KeyS"}));

  EXPECT_EQ(error("set_as_window_menu", {{"rid", menu[0]}, {"window", "nowhere"}}),
            "window not found");
  auto replaced = ok("set_as_window_menu", {{"rid", make("Menu")[0]}});
  // The replaced menu comes back under its old id but a fresh resource id, so callers must compare
  // the former to recognise it.
  EXPECT_EQ(replaced[1], menu[1]);
  EXPECT_NE(replaced[0], menu[0]);
}

TEST_F(MenuCommandsTest, ApplicationMenuShowsWhereNoWindowMenuIs) {
  auto first = make("Menu", {{"items", {{{"text", "One"}}}}});
  EXPECT_EQ(ok("set_as_app_menu", {{"rid", first[0]}}), nullptr);
  ASSERT_NE(bar(), nullptr);
  // The window has no menu of its own yet, so it shows the application's.
  EXPECT_EQ(bar()->spec().items.at(0).text, "One");

  auto own = make("Menu", {{"items", {{{"text", "Own"}}}}});
  ok("set_as_window_menu", {{"rid", own[0]}});
  EXPECT_EQ(bar()->spec().items.at(0).text, "Own");

  // The application menu changing leaves a window's own menu alone.
  auto second = make("Menu", {{"items", {{{"text", "Two"}}}}});
  auto previous = ok("set_as_app_menu", {{"rid", second[0]}});
  EXPECT_EQ(previous[1], first[1]);
  EXPECT_NE(previous[0], first[0]);
  // Still "Own" after the second application menu was set: the window's menu keeps precedence, and
  // the change is not drawn over it.
  EXPECT_EQ(bar()->spec().items.at(0).text, "Own");
  auto submenu = make("Submenu");
  EXPECT_EQ(error("set_as_app_menu", {{"rid", submenu[0]}}),
            "The resource id " + submenu[0].dump() + " is invalid.");
}

TEST_F(MenuCommandsTest, PopupShowsAtAPointOrAtTheCursor) {
  auto menu = make("Menu", {{"items", {{{"text", "Cut here"}, {"id", "cut"}}}}});
  EXPECT_EQ(
      ok("popup",
         {{"rid", menu[0]}, {"kind", "Menu"}, {"at", {{"Physical", {{"x", 10}, {"y", 20}}}}}}),
      nullptr);
  EXPECT_EQ(ok("popup", {{"rid", menu[0]}, {"kind", "Menu"}}), nullptr);
  // Popups are recorded in the order they were shown: the first had a point, the second none,
  // which stands for the cursor.
  const auto& popups = shell.window().popups();
  ASSERT_EQ(popups.size(), 2u);
  ASSERT_TRUE(popups[0].position);
  EXPECT_EQ(popups[0].position->x, 10);
  EXPECT_EQ(popups[0].position->y, 20);
  EXPECT_FALSE(popups[1].position);
  EXPECT_EQ(popups[1].menu->spec().items.at(0).id, "cut");

  EXPECT_EQ(error("popup", {{"rid", menu[0]}, {"kind", "Menu"}, {"window", "nowhere"}}),
            "window not found");
  // The kind alone is refused here, although the resource is a menu that could be shown.
  EXPECT_EQ(error("popup", {{"rid", menu[0]}, {"kind", "MenuItem"}}), "Unexpected menu kind");
}

// The arguments are decoded in their order, the target window's label among
// them; only then is the window looked up, and then the menu.
TEST_F(MenuCommandsTest, WindowRowsDecodeEveryArgumentBeforeTheWindowIsLookedUp) {
  auto menu = make("Menu");
  auto item = make("MenuItem", {{"text", "Not a menu"}});
  // Most cases hold two faults, and the one reported shows which step comes first. A bad rid beats
  // an unknown window, a window of the wrong type beats a bad "at", and a bad "at" beats an
  // unknown window. In the fourth case the unknown window beats the item that is not a menu.
  const struct {
    const char* command;
    Json args;
    std::string starts;
  } cases[] = {
      {"popup", {{"rid", "x"}, {"kind", "Menu"}, {"window", "nowhere"}}, "invalid args `rid`"},
      {"popup",
       {{"rid", menu[0]}, {"kind", "Menu"}, {"window", 5}, {"at", "bad"}},
       "invalid args `window`"},
      {"popup",
       {{"rid", menu[0]}, {"kind", "Menu"}, {"window", "nowhere"}, {"at", "bad"}},
       "invalid args `at`"},
      {"popup", {{"rid", item[0]}, {"kind", "Menu"}, {"window", "nowhere"}}, "window not found"},
      {"popup", {{"rid", item[0]}, {"kind", "Menu"}}, "The resource id "},
      {"set_as_window_menu", {{"rid", "x"}, {"window", "nowhere"}}, "invalid args `rid`"},
      {"set_as_window_menu", {{"rid", item[0]}, {"window", "nowhere"}}, "window not found"},
      {"set_as_window_menu", {{"rid", item[0]}, {"window", ""}}, "The resource id "},
  };
  for (const auto& c : cases) {
    auto text = error(c.command, c.args);
    EXPECT_EQ(text.rfind(c.starts, 0), 0u) << c.command << " " << c.args.dump() << ": " << text;
  }
}

// A menu job the main loop no longer runs is answered, with the menu group's text.
TEST_F(MenuCommandsTest, WindowRowsAfterTheLoopEndedFailToReceiveTheirAnswer) {
  auto menu = make("Menu");
  // The menu has to be made before this, while its command can still be carried out.
  shell.app->shell().stop();
  for (const char* command : {"popup", "set_as_window_menu"}) {
    // The reply may arrive after the request call has returned, so its slot is shared with the
    // callback and does not depend on the loop body's scope.
    auto answer = std::make_shared<std::optional<HttpResponse>>();
    // set_as_window_menu needs no kind; the extra member is ignored, so one set of arguments
    // serves both commands.
    const Json args = {{"rid", menu[0]}, {"kind", "Menu"}};
    shell.webview().send_scheme_request(
        "ipc", shell.ipc_request(std::string("plugin:menu|") + command, args.dump()),
        [answer](HttpResponse r) { *answer = std::move(r); });
    // The task gives up on the job before the loop is pumped again.
    shell.app->pool().wait_idle();
    // Runs what is left on the host, including the reply; after that the slot must be filled.
    shell.host.run_until_idle();
    ASSERT_TRUE(*answer) << command;
    EXPECT_EQ(Json::parse((*answer)->body), "failed to receive message") << command;
  }
  // A failed answer also has to mean that nothing was shown, neither a bar nor a popup.
  EXPECT_EQ(bar(), nullptr);
  EXPECT_TRUE(shell.window().popups().empty());
}

TEST_F(MenuCommandsTest, PredefinedItemsActOnTheirWindow) {
  auto menu = ok("create_default");
  ok("set_as_window_menu", {{"rid", menu[0]}});
  ASSERT_NE(bar(), nullptr);
  // The ids of the predefined items, by role.
  auto id_of = [&](host::PredefinedRole role) {
    // Searches the bar as it is now, one level below the top, and takes the first item with the
    // role. The ids are generated, so they cannot be written into the test.
    for (const auto& sub : bar()->spec().items) {
      for (const auto& item : sub.children) {
        if (item.role == role) return item.id;
      }
    }
    ADD_FAILURE() << "no such item";
    return std::string();
  };

  ASSERT_TRUE(bar()->activate(id_of(host::PredefinedRole::Copy)));
  ASSERT_TRUE(bar()->activate(id_of(host::PredefinedRole::Undo)));
  shell.host.run_until_idle();
  // The commands must arrive in the order of the activations, Copy before Undo.
  EXPECT_EQ(
      shell.webview().editing_commands(),
      (std::vector<host::EditingCommand>{host::EditingCommand::Copy, host::EditingCommand::Undo}));

  ASSERT_TRUE(bar()->activate(id_of(host::PredefinedRole::About)));
  shell.host.run_until_idle();
  ASSERT_EQ(shell.window().abouts().size(), 1u);
  EXPECT_EQ(shell.window().abouts()[0].name, shell.app->context().package.name);
  EXPECT_EQ(shell.window().abouts()[0].version, shell.app->context().package.version.to_string());

  // Each step runs the loop before its flag is read, since the window changes there and not inside
  // activate().
  ASSERT_TRUE(bar()->activate(id_of(host::PredefinedRole::Maximize)));
  shell.host.run_until_idle();
  EXPECT_TRUE(shell.window().flag(host::WindowFlag::Maximized));
  ASSERT_TRUE(bar()->activate(id_of(host::PredefinedRole::Minimize)));
  shell.host.run_until_idle();
  EXPECT_TRUE(shell.window().flag(host::WindowFlag::Minimized));

  // Closing goes through the close handshake: a listening page holds it.
  shell.invoke(
      "plugin:event|listen",
      R"({"event":"kavra://close-requested","target":{"kind":"Window","label":"main"},"handler":2})");
  // The listener has to be registered before the close is asked for; without one, nothing in the
  // page would hold the window open.
  shell.host.run_until_idle();
  ASSERT_TRUE(bar()->activate(id_of(host::PredefinedRole::CloseWindow)));
  shell.host.run_until_idle();
  EXPECT_FALSE(shell.window().destroyed());

  // Quit comes last because it ends the application; the exit code is then 0 although the window
  // was still open.
  ASSERT_TRUE(bar()->activate(id_of(host::PredefinedRole::Quit)));
  shell.host.run_until_idle();
  EXPECT_EQ(shell.host.exit_code(), 0);
}

TEST_F(MenuCommandsTest, NsAppCommandsAreAccepted) {
  // No resource with id 5 was made in this test, so a null answer shows that the command succeeds
  // without needing a menu behind the id.
  EXPECT_EQ(ok("set_as_windows_menu_for_nsapp", {{"rid", 5}}), nullptr);
  EXPECT_EQ(ok("set_as_help_menu_for_nsapp", {{"rid", 5}}), nullptr);
}

}  // namespace
}  // namespace quenora::commands
