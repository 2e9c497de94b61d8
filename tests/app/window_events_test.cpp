// Window events through the whole shell on the headless host: what a window
// reports (display scale and theme changes, file drags, close requests)
// reaches exactly the page listeners whose targets match, with the payloads
// pages are promised. The pages listen on every kind of target; each case
// names the targets that must hear the event.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/shell_harness.hpp"
#include "page_script_text.hpp"

namespace quenora::app {
namespace {

using bridge::EventTarget;
using host::DragEvent;
using testing::Delivery;
using testing::ShellHarness;

// The listener targets a page registers, by the name the cases use.
struct NamedTarget {
  const char* name;
  const char* json;
  EventTarget target;
};

const std::vector<NamedTarget>& all_targets() {
  static const std::vector<NamedTarget> targets = {
      {"Any", R"({"kind":"Any"})", EventTarget::any()},
      {"App", R"({"kind":"App"})", EventTarget::app()},
      {"AnyLabel main", R"({"kind":"AnyLabel","label":"main"})", EventTarget::any_label("main")},
      {"Window main", R"({"kind":"Window","label":"main"})", EventTarget::window("main")},
      {"Webview main", R"({"kind":"Webview","label":"main"})", EventTarget::webview("main")},
      {"WebviewWindow main", R"({"kind":"WebviewWindow","label":"main"})",
       EventTarget::webview_window("main")},
      {"AnyLabel other", R"({"kind":"AnyLabel","label":"other"})", EventTarget::any_label("other")},
      {"Window other", R"({"kind":"Window","label":"other"})", EventTarget::window("other")},
  };
  return targets;
}

// What an event sent to the window target reaches: Any, and the listeners of
// that window's label that take window events.
const std::vector<std::string> kWindowTargeted = {"Any", "AnyLabel main", "Window main"};
// What an event sent to the label target reaches: Any, and every listener of
// that label.
const std::vector<std::string> kLabelTargeted = {"Any", "AnyLabel main", "Window main",
                                                 "Webview main", "WebviewWindow main"};

class WindowEvents : public ::testing::Test {
 protected:
  // Listens for `event` in the main page, through the event group as the
  // page does, once on every target; remembers the event ids by target name.
  void listen_in_main(const std::string& event) {
    for (const auto& target : all_targets()) {
      auto listened =
          shell.invoke("plugin:event|listen", R"({"event":")" + event + R"(","target":)" +
                                                  target.json + R"(,"handler":7})");
      ASSERT_TRUE(listened);
      ASSERT_EQ(*listened->headers.find("Kavra-Response"), "ok") << listened->body;
      main_ids[event][target.name] = static_cast<std::uint32_t>(std::stoul(listened->body));
    }
    shell.webview().take_evaluated();  // the listen scripts
  }

  // A second window, "other", with its own page.
  void open_other_window() {
    shell::WindowConfig record = shell::main_window_config();
    record.label = "other";
    ASSERT_TRUE(shell.app->shell().create_window(record));
    shell.host.run_until_idle();
    ASSERT_NE(shell.host.window("other"), nullptr);
  }

  host::headless::HeadlessWebView& other_page() { return *shell.host.window("other")->webview(); }

  // Registers listeners for `event` in the other window's page, on the
  // given targets. (The access table grants the event group only to the
  // main window, so they go to the bus directly, as the group would.)
  void listen_in_other(const std::string& event, const std::vector<std::string>& names) {
    shell::WebViewRef ref;
    for (const auto& webview : shell.app->shell().webviews()) {
      if (webview.label == "other") ref = webview;
    }
    ASSERT_EQ(ref.label, "other");
    for (const auto& name : names) {
      auto target = std::find_if(all_targets().begin(), all_targets().end(),
                                 [&](const NamedTarget& t) { return t.name == name; });
      ASSERT_NE(target, all_targets().end()) << name;
      other_ids[event][name] = shell.app->events().listen(ref, event, target->target, 9);
    }
    other_page().take_evaluated();
  }

  // The event ids of the named listeners, in ascending order.
  static std::vector<std::uint32_t> ids_of(const std::map<std::string, std::uint32_t>& ids,
                                           const std::vector<std::string>& names) {
    std::vector<std::uint32_t> out;
    for (const auto& name : names) out.push_back(ids.at(name));
    std::sort(out.begin(), out.end());
    return out;
  }

  Delivery to_main(const std::string& event, const std::string& payload,
                   const std::vector<std::string>& names) {
    return {event, payload, ids_of(main_ids.at(event), names)};
  }
  Delivery to_other(const std::string& event, const std::string& payload,
                    const std::vector<std::string>& names) {
    return {event, payload, ids_of(other_ids.at(event), names)};
  }

  // Waits (with a deadline) until `page` has evaluated `count` scripts and
  // reads them all back as deliveries (ids in ascending order: their order
  // within one delivery is not fixed).
  std::vector<Delivery> deliveries(host::headless::HeadlessWebView& page, std::size_t count) {
    shell.host.run_until([&] { return page.evaluated().size() >= count; }, std::chrono::seconds(5));
    std::vector<Delivery> out;
    for (const auto& script : page.take_evaluated()) {
      auto delivery = testing::read_delivery(script);
      if (!delivery) {
        ADD_FAILURE() << "not a delivery script: " << script;
        continue;
      }
      std::sort(delivery->ids.begin(), delivery->ids.end());
      out.push_back(*delivery);
    }
    return out;
  }
  std::vector<Delivery> main_deliveries(std::size_t count) {
    return deliveries(shell.webview(), count);
  }

  static DragEvent drag(DragEvent::Kind kind, double x, double y,
                        std::vector<std::string> paths = {}) {
    DragEvent event;
    event.kind = kind;
    event.x = x;
    event.y = y;
    event.paths = std::move(paths);
    return event;
  }

  ShellHarness shell;
  std::map<std::string, std::map<std::string, std::uint32_t>> main_ids;
  std::map<std::string, std::map<std::string, std::uint32_t>> other_ids;
};

TEST_F(WindowEvents, ScaleChangeGivesTheFactorAndTheNewClientSizeToTheWindow) {
  listen_in_main("kavra://scale-change");
  // The main window is 1280 × 800 logical pixels.
  shell.window().change_scale(1.5);
  EXPECT_EQ(main_deliveries(1),
            (std::vector{to_main("kavra://scale-change",
                                 R"({"scaleFactor":1.5,"size":{"width":1920,"height":1200}})",
                                 kWindowTargeted)}));
  shell.window().change_scale(1.25);
  EXPECT_EQ(main_deliveries(1),
            (std::vector{to_main("kavra://scale-change",
                                 R"({"scaleFactor":1.25,"size":{"width":1600,"height":1000}})",
                                 kWindowTargeted)}));
}

TEST_F(WindowEvents, SystemThemeChangeGivesLightOrDarkToTheWindow) {
  listen_in_main("kavra://theme-changed");
  shell.window().change_system_theme(host::Theme::Dark);
  EXPECT_EQ(main_deliveries(1),
            (std::vector{to_main("kavra://theme-changed", R"("dark")", kWindowTargeted)}));
  shell.window().change_system_theme(host::Theme::Light);
  EXPECT_EQ(main_deliveries(1),
            (std::vector{to_main("kavra://theme-changed", R"("light")", kWindowTargeted)}));
}

TEST_F(WindowEvents, FilesDraggedOverTheMainWindowReachEveryListenerOfItsLabel) {
  for (const char* event :
       {"kavra://drag-enter", "kavra://drag-over", "kavra://drag-drop", "kavra://drag-leave"}) {
    listen_in_main(event);
  }
  const std::vector<std::string> paths = {"/home/ana/Informe final.pdf", "/tmp/ñandú.txt"};
  const std::string paths_json = R"(["/home/ana/Informe final.pdf","/tmp/ñandú.txt"])";

  // In, about, and out again.
  shell.window().drag_files(drag(DragEvent::Kind::Enter, 10.5, 20.25, paths));
  shell.window().drag_files(drag(DragEvent::Kind::Over, 11.5, 21.75));
  shell.window().drag_files(drag(DragEvent::Kind::Over, 400.25, 300.5));
  shell.window().drag_files(drag(DragEvent::Kind::Leave, 0, 0));
  EXPECT_EQ(
      main_deliveries(4),
      (std::vector{
          to_main("kavra://drag-enter",
                  R"({"paths":)" + paths_json + R"(,"position":{"x":10.5,"y":20.25}})",
                  kLabelTargeted),
          to_main("kavra://drag-over", R"({"position":{"x":11.5,"y":21.75}})", kLabelTargeted),
          to_main("kavra://drag-over", R"({"position":{"x":400.25,"y":300.5}})", kLabelTargeted),
          to_main("kavra://drag-leave", "null", kLabelTargeted),
      }));

  // In, about, and dropped.
  shell.window().drag_files(drag(DragEvent::Kind::Enter, 1.5, 2.5, {paths[1]}));
  shell.window().drag_files(drag(DragEvent::Kind::Over, 640.5, 399.5));
  shell.window().drag_files(drag(DragEvent::Kind::Drop, 641.75, 398.25, {paths[1]}));
  EXPECT_EQ(
      main_deliveries(3),
      (std::vector{
          to_main("kavra://drag-enter",
                  R"({"paths":["/tmp/ñandú.txt"],"position":{"x":1.5,"y":2.5}})", kLabelTargeted),
          to_main("kavra://drag-over", R"({"position":{"x":640.5,"y":399.5}})", kLabelTargeted),
          to_main("kavra://drag-drop",
                  R"({"paths":["/tmp/ñandú.txt"],"position":{"x":641.75,"y":398.25}})",
                  kLabelTargeted),
      }));
}

TEST_F(WindowEvents, ADragOverAWindowWithoutItsOwnWebViewGoesToTheWindowOnly) {
  open_other_window();
  listen_in_other("kavra://drag-over",
                  {"Any", "AnyLabel main", "Window main", "Webview main", "WebviewWindow main"});
  // While the main window shows its web view (of the same label), every
  // listener of the label hears the drag.
  shell.window().drag_files(drag(DragEvent::Kind::Over, 5.5, 6.5));
  EXPECT_EQ(deliveries(other_page(), 1),
            (std::vector{to_other("kavra://drag-over", R"({"position":{"x":5.5,"y":6.5}})",
                                  kLabelTargeted)}));

  // Once its web view is gone, the window alone is the target.
  shell.webview().close_by_script();
  shell.host.run_until_idle();
  ASSERT_EQ(shell.app->shell().window_labels(), (std::vector<std::string>{"main", "other"}));
  shell.window().drag_files(drag(DragEvent::Kind::Over, 7.5, 8.5));
  EXPECT_EQ(deliveries(other_page(), 1),
            (std::vector{to_other("kavra://drag-over", R"({"position":{"x":7.5,"y":8.5}})",
                                  kWindowTargeted)}));
}

TEST_F(WindowEvents, AWindowWithDragAndDropDisabledReportsNoDrags) {
  shell::WindowConfig record = shell::main_window_config();
  record.label = "nodrop";
  record.drag_drop_enabled = false;
  ASSERT_TRUE(shell.app->shell().create_window(record));
  shell.host.run_until_idle();
  auto listened =
      shell.invoke("plugin:event|listen",
                   R"({"event":"kavra://drag-over","target":{"kind":"Any"},"handler":3})");
  ASSERT_TRUE(listened);
  const auto id = static_cast<std::uint32_t>(std::stoul(listened->body));
  shell.webview().take_evaluated();
  shell.host.window("nodrop")->drag_files(drag(DragEvent::Kind::Over, 1.5, 1.5));
  // The drag over the main window is the sentinel: it is the only delivery.
  shell.window().drag_files(drag(DragEvent::Kind::Over, 2.5, 2.5));
  EXPECT_EQ(
      main_deliveries(1),
      (std::vector{Delivery{"kavra://drag-over", R"({"position":{"x":2.5,"y":2.5}})", {id}}}));
  EXPECT_TRUE(deliveries(*shell.host.window("nodrop")->webview(), 0).empty());
}

TEST_F(WindowEvents, APathThatIsNotUnicodeDropsThatOneEventOnly) {
  listen_in_main("kavra://drag-enter");
  listen_in_main("kavra://drag-over");
  shell.window().drag_files(drag(DragEvent::Kind::Enter, 1.5, 1.5, {"/tmp/\xff\xfe.txt"}));
  // The window keeps reporting: the next event is delivered, and it is the
  // only one.
  shell.window().drag_files(drag(DragEvent::Kind::Over, 3.5, 4.5));
  EXPECT_EQ(main_deliveries(1),
            (std::vector{to_main("kavra://drag-over", R"({"position":{"x":3.5,"y":4.5}})",
                                 kLabelTargeted)}));
  EXPECT_EQ(shell.app->shell().window_labels(), std::vector<std::string>{"main"});
}

// A close request: a page listener on the window's own label (of any kind)
// holds the window open; other listeners do not. Either way the request is
// delivered once, to the window target, and a window that was not held is
// destroyed right after.
struct CloseCase {
  const char* listener;  // the main page's listener target
  bool held;
  bool hears;  // whether that listener hears the request
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.listener; }

class CloseRequests : public WindowEvents, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseRequests, AreHeldOnlyByListenersOfTheWindowsLabel) {
  const CloseCase& c = GetParam();
  open_other_window();
  // The other window's page watches the main window go (its Any listeners
  // hold nothing).
  listen_in_other("kavra://close-requested", {"Any"});
  listen_in_other("kavra://destroyed", {"Any"});
  auto target = std::find_if(all_targets().begin(), all_targets().end(), [&](const NamedTarget& t) {
    return t.name == std::string(c.listener);
  });
  ASSERT_NE(target, all_targets().end());
  auto listened = shell.invoke("plugin:event|listen",
                               std::string(R"({"event":"kavra://close-requested","target":)") +
                                   target->json + R"(,"handler":5})");
  ASSERT_TRUE(listened);
  ASSERT_EQ(*listened->headers.find("Kavra-Response"), "ok") << listened->body;
  const auto id = static_cast<std::uint32_t>(std::stoul(listened->body));
  shell.webview().take_evaluated();

  auto& main_page = shell.webview();
  shell.window().user_close();
  if (c.held) {
    EXPECT_EQ(deliveries(main_page, 1),
              (std::vector{Delivery{
                  "kavra://close-requested", "null",
                  c.hears ? std::vector<std::uint32_t>{id} : std::vector<std::uint32_t>{}}}));
    EXPECT_EQ(deliveries(other_page(), 1),
              (std::vector{to_other("kavra://close-requested", "null", {"Any"})}));
    EXPECT_FALSE(shell.window().destroyed());
    EXPECT_EQ(shell.app->shell().window_labels(), (std::vector<std::string>{"main", "other"}));
  } else {
    EXPECT_EQ(deliveries(other_page(), 2),
              (std::vector{to_other("kavra://close-requested", "null", {"Any"}),
                           to_other("kavra://destroyed", "null", {"Any"})}));
    shell.host.run_until_idle();
    EXPECT_EQ(shell.host.window("main"), nullptr);
    EXPECT_EQ(shell.app->shell().window_labels(), std::vector<std::string>{"other"});
  }
  EXPECT_FALSE(shell.host.exit_requested());
}

INSTANTIATE_TEST_SUITE_P(WindowEvents, CloseRequests,
                         ::testing::Values(CloseCase{"Any", false, true},
                                           CloseCase{"App", false, false},
                                           CloseCase{"AnyLabel main", true, true},
                                           CloseCase{"Window main", true, true},
                                           CloseCase{"Webview main", true, false},
                                           CloseCase{"WebviewWindow main", true, false},
                                           CloseCase{"AnyLabel other", false, false},
                                           CloseCase{"Window other", false, false}));

}  // namespace
}  // namespace quenora::app
