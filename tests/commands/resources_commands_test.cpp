/*
 * Checks closing a resource by id through the command group, on the same tables the image commands
 * fill. The id is looked for in the calling web view's own table, then in that of the window
 * hosting it, then in the application's. The fixture's directory says which window that is, so its
 * entries decide how far a search can reach. Answers are compared as JSON text: null for success,
 * a quoted message for failure.
 */
#include "commands/resources_commands.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "commands/image_commands.hpp"
#include "commands/image_value.hpp"
#include "group_call.hpp"

namespace quenora::commands {
namespace {

using bridge::InvokeResult;
using shell::WebViewRef;

// Knows which window hosts each web view; scripts are not used here.
class Windows : public shell::WebViewDirectory {
 public:
  std::map<std::uint64_t, std::string> hosts;
  bool is_current(const shell::WebViewRef& w) const override { return hosts.contains(w.id); }
  std::optional<std::string> window_label(const shell::WebViewRef& w) const override {
    auto it = hosts.find(w.id);
    // No entry means no hosting window, which the orphan case relies on.
    if (it == hosts.end()) return std::nullopt;
    return it->second;
  }
  void evaluate_script(const shell::WebViewRef&, std::string) override {}
  std::vector<shell::WebViewRef> webviews() const override { return {}; }
};

class ClosingMenu : public Resource {
 public:
  explicit ClosingMenu(int& closes) : closes_(closes) {}
  std::string_view type_name() const override { return "Menu"; }
  void close() override { ++closes_; }

 private:
  // The counter is a test's local and is gone before the fixture's tables, so only close() may
  // touch it; a destructor that counted would write to a dead variable.
  int& closes_;
};

class ResourcesCommandsTest : public ::testing::Test {
 protected:
  ResourcesCommandsTest() {
    windows.hosts[main.id] = "main";
    windows.hosts[child.id] = "main";
    windows.hosts[other.id] = "other";
  }

  InvokeResult call(bridge::CommandGroup& group, const shell::WebViewRef& webview,
                    const std::string& command, Json body) {
    auto call = testing::call_group(group, webview, command, std::move(body));
    EXPECT_TRUE(call.handled) << command;
    EXPECT_TRUE(call.result.has_value()) << command;
    // The expectations above do not stop the test, so a missing result becomes an empty one here
    // instead of being dereferenced.
    return call.result.value_or(InvokeResult{});
  }
  InvokeResult close(ResourceId rid, const shell::WebViewRef& webview) {
    return call(resources, webview, "close", {{"rid", rid}});
  }
  static std::string invalid(ResourceId id) {
    return Json("The resource id " + std::to_string(id) + " is invalid.").dump();
  }

  Windows windows;
  // An odd multiplier modulo 2^32 gives distinct ids until the counter wraps: 2654435761, then
  // 1013904226. The counter is shared by copies of the function, so ids differ between tables as
  // well and no case can hit a resource by a chance match.
  ResourceTables tables{
      [next = std::make_shared<std::uint32_t>(0)] { return (++*next) * 2654435761u; }};
  ResourcesCommands resources{bridge::CommandRuntime{}, tables, windows};
  ImageCommands images{bridge::CommandRuntime{}, tables};
  const shell::WebViewRef main{"main", 1};
  const shell::WebViewRef child{"child", 2};  // a second web view in window "main"
  const shell::WebViewRef other{"other", 3};
};

TEST_F(ResourcesCommandsTest, ClosesAnImageOnceThenTheIdIsInvalid) {
  auto made = call(images, main, "new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}});
  const auto id = Json::parse(made.body).get<ResourceId>();

  auto first = close(id, main);
  EXPECT_EQ(first.kind, InvokeResult::Kind::Json);
  EXPECT_EQ(first.body, "null");

  auto second = close(id, main);
  EXPECT_EQ(second.kind, InvokeResult::Kind::Error);
  EXPECT_EQ(second.body, invalid(id));
  EXPECT_EQ(call(images, main, "size", {{"rid", id}}).body, invalid(id));
}

TEST_F(ResourcesCommandsTest, ClosesAnyKindAndRunsItsCloseAction) {
  int closes = 0;
  const auto menu = tables.webview_table(main)->add(std::make_shared<ClosingMenu>(closes));
  // An id of another type gets the same text as an unknown one, and the refused lookup leaves the
  // menu in place for the close below.
  EXPECT_EQ(call(images, main, "size", {{"rid", menu}}).body, invalid(menu));
  EXPECT_EQ(close(menu, main).body, "null");
  EXPECT_EQ(closes, 1);
}

TEST_F(ResourcesCommandsTest, FallsBackToTheWindowThenTheApplicationTable) {
  int closes = 0;
  const auto in_webview = tables.webview_table(main)->add(std::make_shared<ClosingMenu>(closes));
  const auto in_window = tables.window_table("main")->add(std::make_shared<ClosingMenu>(closes));
  const auto in_other_window =
      tables.window_table("other")->add(std::make_shared<ClosingMenu>(closes));
  const auto in_app = tables.app_table().add(std::make_shared<ClosingMenu>(closes));
  const auto in_other_webview =
      tables.webview_table(other)->add(std::make_shared<ClosingMenu>(closes));

  // From web view "child" (no table of its own yet, hosted by window "main").
  const struct {
    ResourceId rid;
    bool closed;
  } cases[] = {
      {in_webview, false},                                  // another web view's table
      {in_other_webview, false}, {in_other_window, false},  // not the hosting window
      {in_window, true},         {in_app, true},           {in_window, false},  // already closed
      {in_app, false},
  };
  int expected_closes = 0;
  // The order matters: in_window and in_app each come twice, closed the first time and invalid the
  // second. A refused close must leave the counter alone, so it ends at 2.
  for (const auto& c : cases) {
    auto r = close(c.rid, child);
    if (c.closed) {
      ++expected_closes;
      EXPECT_EQ(r.body, "null") << c.rid;
    } else {
      EXPECT_EQ(r.body, invalid(c.rid)) << c.rid;
    }
    EXPECT_EQ(closes, expected_closes) << c.rid;
  }
  EXPECT_EQ(tables.webview_table(main)->size(), 1u);
  EXPECT_EQ(tables.window_table("other")->size(), 1u);
}

TEST_F(ResourcesCommandsTest, AWebViewThatLostItsWindowStillReachesTheApplicationTable) {
  int closes = 0;
  const auto in_app = tables.app_table().add(std::make_shared<ClosingMenu>(closes));
  // Id 9 has no entry in the directory, so the search must go past the window step to reach the
  // application's table.
  const shell::WebViewRef orphan{"orphan", 9};
  EXPECT_EQ(close(in_app, orphan).body, "null");
  EXPECT_EQ(close(in_app, orphan).body, invalid(in_app));
}

TEST_F(ResourcesCommandsTest, BadRidIsAnArgumentError) {
  auto r = call(resources, main, "close", {{"rid", "7"}});
  EXPECT_EQ(r.body,
            Json("invalid args `rid` for command `close`: invalid type: string \"7\", expected u32")
                .dump());
  // Built by hand, because call() expects each command to be handled.
  bridge::Invoke unknown{"open", Json::object(), {},
                         "",     main,           bridge::Resolver([](InvokeResult) {})};
  EXPECT_FALSE(resources.handle(unknown));
}

TEST_F(ResourcesCommandsTest, ClosingAWebViewDropsItsTable) {
  auto made = call(images, main, "new", {{"rgba", Json::array()}, {"width", 0}, {"height", 0}});
  const auto id = Json::parse(made.body).get<ResourceId>();
  resources.webview_closed(main);
  // find_webview_table is used because webview_table would create a new table and hide the drop.
  EXPECT_EQ(tables.find_webview_table(main), nullptr);
  EXPECT_EQ(close(id, main).body, invalid(id));
}

}  // namespace
}  // namespace quenora::commands
