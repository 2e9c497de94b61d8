/*
 * Tests the event bus directly, with one log that receives both the scripts evaluated in pages and
 * the calls of native listeners, so their relative order can be checked. An emission first
 * evaluates one script in each current web view that has an entry set for the event, naming the
 * matching listener ids, and then calls the native listeners whose target matches. Most tests
 * clear the log after registering, so that what they count comes from the emission alone. The rest
 * covers event names, shared ids, listeners that call back into the bus, and the lookup of page
 * listeners by window label.
 */
#include "bridge/event_bus.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "json_text_literal.hpp"

namespace quenora::bridge {
using quenora::testing::jt;
namespace {

// Keeps one log of evaluations and native-listener calls, in order.
class LoggingWebViews : public shell::WebViewDirectory {
 public:
  // Keeps a reference, so the log must outlive this object.
  explicit LoggingWebViews(std::vector<std::string>& log) : log_(log) {}
  std::vector<shell::WebViewRef> views;
  bool is_current(const shell::WebViewRef& webview) const override {
    return std::find(views.begin(), views.end(), webview) != views.end();
  }
  // Treats the window label as equal to the web view's label.
  std::optional<std::string> window_label(const shell::WebViewRef& webview) const override {
    return webview.label;
  }
  void evaluate_script(const shell::WebViewRef& webview, std::string script) override {
    log_.push_back("eval " + webview.label + ": " + script);
  }
  std::vector<shell::WebViewRef> webviews() const override { return views; }

 private:
  std::vector<std::string>& log_;
};

class EventBusTest : public ::testing::Test {
 protected:
  // `main` and `other` are declared after `webviews`, but all members are initialised before this
  // body runs, so they can be copied here.
  EventBusTest() { webviews.views = {main, other}; }

  // The order of these three matters: `webviews` refers to `log` and `bus` refers to `webviews`,
  // so each must be built after, and destroyed before, the one it uses.
  std::vector<std::string> log;
  LoggingWebViews webviews{log};
  EventBus bus{webviews};
  const shell::WebViewRef main{"main", 1};
  const shell::WebViewRef other{"other", 2};
};

TEST_F(EventBusTest, ShellEmissionInsertsThePayloadTextAsGiven) {
  const auto id = bus.listen(main, "kavra://resize", EventTarget::window("main"), 9);
  // Drops whatever registering logged, so the count below covers the emission alone.
  log.clear();
  ASSERT_TRUE(bus.emit_to(EventTarget::window("main"), "kavra://resize",
                          jt(R"({"width":720,"height":1120})")));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0],
            "eval main: (function () { const fn = "
            "window['__internal_unstable_listeners_function_id__']; fn && fn({event: "
            "'kavra://resize', payload: {\"width\":720,\"height\":1120}}, [" +
                std::to_string(id) + "]) })()");

  log.clear();
  ASSERT_TRUE(bus.emit("kavra://resize", JsonText()));  // empty text: null
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("payload: null}"), std::string::npos) << log[0];
}

TEST_F(EventBusTest, ShellEmissionWithABadNameDeliversNothing) {
  bus.listen(main, "a", EventTarget::any(), 1);
  int native_calls = 0;
  // Registered under one of the refused names, so a bus that skipped the name check would reach
  // this counter.
  bus.listen_native("a b", EventTarget::any(), [&](const NativeEvent&) { ++native_calls; });
  log.clear();
  for (const char* name : {"a b", "a'", "x.y"}) {
    auto r = bus.emit(name, jt("1"));
    ASSERT_FALSE(r) << name;
    EXPECT_EQ(r.error(),
              "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
    EXPECT_FALSE(bus.emit_to(EventTarget::app(), name, jt("1")));
  }
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(native_calls, 0);
}

TEST_F(EventBusTest, NativeListenersRunAfterPageDeliveriesFilteredByTarget) {
  bus.listen(main, "menu", EventTarget::any(), 1);
  struct Listener {
    const char* name;
    EventTarget target;
  };
  const Listener listeners[] = {{"any", EventTarget::any()},
                                {"app", EventTarget::app()},
                                {"window main", EventTarget::window("main")},
                                {"webview main", EventTarget::webview("main")}};
  std::vector<std::uint32_t> native_ids;
  for (const auto& l : listeners) {
    // Copied into a string that the lambda captures by value, because the listener runs long after
    // this loop iteration has ended.
    std::string name = l.name;
    native_ids.push_back(bus.listen_native("menu", l.target, [this, name](const NativeEvent& e) {
      log.push_back("native " + name + ": " + std::string(e.name) + " " + std::string(e.payload));
    }));
  }
  // Listens to a different event; a call would add a log line and break the exact counts below.
  bus.listen_native("other-event", EventTarget::any(),
                    [this](const NativeEvent&) { log.push_back("native other-event"); });

  // Expected native listeners for each emission target, in the order they were registered. `any`
  // reaches all four, and a listener on `any` hears each of these targets. The label-only target
  // reaches window and webview listeners named "main", but an emission to the window does not
  // reach the webview listener of the same name.
  const struct {
    EventTarget target;
    std::vector<std::string> natives;
  } cases[] = {
      {EventTarget::any(), {"any", "app", "window main", "webview main"}},
      {EventTarget::app(), {"any", "app"}},
      {EventTarget::any_label("main"), {"any", "window main", "webview main"}},
      {EventTarget::window("main"), {"any", "window main"}},
      {EventTarget::window("other"), {"any"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target.to_json());
    log.clear();
    ASSERT_TRUE(bus.emit_to(c.target, "menu", jt("\"id-1\"")));
    // One page script comes first, then one line per matching native listener. Web view "other"
    // has no listener for this event and so adds no line.
    ASSERT_EQ(log.size(), 1 + c.natives.size());
    EXPECT_EQ(log[0].rfind("eval main: ", 0), 0u) << log[0];
    for (std::size_t i = 0; i < c.natives.size(); ++i) {
      EXPECT_EQ(log[1 + i], "native " + c.natives[i] + ": menu \"id-1\"");
    }
  }

  for (auto id : native_ids) bus.unlisten_native(id);
  log.clear();
  ASSERT_TRUE(bus.emit("menu", JsonText()));
  EXPECT_EQ(log.size(), 1u);  // the page delivery only
}

TEST_F(EventBusTest, NativeListenerGetsItsIdAndMayUseTheBus) {
  std::uint32_t seen = 0;
  std::uint32_t id = 0;
  // `id` is captured by reference and assigned when `listen_native` returns. That is early enough,
  // since the listener first runs at the emission below.
  id = bus.listen_native("ping", EventTarget::any(), [&](const NativeEvent& e) {
    seen = e.id;
    bus.unlisten_native(e.id);                        // no deadlock
    ASSERT_TRUE(bus.emit("pong", jt(R"("reply")")));  // nor here
  });
  ASSERT_TRUE(bus.emit("ping", JsonText()));
  EXPECT_EQ(seen, id);
  // The listener removed itself during the first emission, so a second one must leave this at
  // zero.
  seen = 0;
  ASSERT_TRUE(bus.emit("ping", JsonText()));
  EXPECT_EQ(seen, 0u);
}

TEST_F(EventBusTest, EventIdsAreSharedByPageAndNativeListeners) {
  const auto a = bus.listen(main, "e", EventTarget::any(), 1);
  const auto b = bus.listen_native("e", EventTarget::any(), [](const NativeEvent&) {});
  const auto c = bus.listen(other, "e", EventTarget::any(), 1);
  // One counter serves both kinds and grows with each registration, so an id names a single
  // listener whichever kind it is.
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
}

TEST_F(EventBusTest, HasPageListenerLooksForTheWindowLabelInListenerTargets) {
  const char* close = "kavra://close-requested";
  EXPECT_FALSE(bus.has_page_listener(close, "main"));

  // Listeners that do not hold window "main".
  bus.listen(main, close, EventTarget::any(), 1);
  // None of these counts for window "main": `any` and `app` carry no label, "Main" differs in
  // case, and the last listener is for another event. The listener on window "other" does count
  // for "other", although web view "main" registered it.
  bus.listen(main, close, EventTarget::app(), 1);
  bus.listen(main, close, EventTarget::window("other"), 1);
  bus.listen(main, close, EventTarget::window("Main"), 1);
  bus.listen(main, "kavra://focus", EventTarget::window("main"), 1);
  EXPECT_FALSE(bus.has_page_listener(close, "main"));
  EXPECT_TRUE(bus.has_page_listener(close, "other"));

  // Each labelled kind naming "main" does, whichever web view registered it.
  const EventTarget holders[] = {EventTarget::window("main"), EventTarget::webview_window("main"),
                                 EventTarget::any_label("main"), EventTarget::webview("main")};
  for (const auto& target : holders) {
    SCOPED_TRACE(target.to_json());
    // Registered from web view "other", so the lookup has to go by the label in the target and not
    // by who registered it. Removing the entry must turn the answer back to false before the next
    // kind is tried.
    const auto id = bus.listen(other, close, target, 1);
    EXPECT_TRUE(bus.has_page_listener(close, "main"));
    bus.unlisten(other, close, id);
    EXPECT_FALSE(bus.has_page_listener(close, "main"));
  }

  const auto id = bus.listen(main, close, EventTarget::webview_window("main"), 1);
  EXPECT_TRUE(bus.has_page_listener(close, "main"));
  webviews.views = {other};
  // Closing drops all that `main` registered, including its listener on window "other", which is
  // why both lookups are false afterwards.
  bus.webview_closed(main);
  EXPECT_FALSE(bus.has_page_listener(close, "main"));
  EXPECT_FALSE(bus.has_page_listener(close, "other"));
  (void)id;
}

TEST_F(EventBusTest, WebViewsWithoutAnEntrySetGetNoEvaluation) {
  bus.listen(other, "e", EventTarget::any(), 1);
  log.clear();
  ASSERT_TRUE(bus.emit("e", jt("1")));
  // Web view "main" is current too, but it has no listener for this event, so no script is
  // evaluated there.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("eval other: ", 0), 0u);
  // Entries of a label with no registered web view are not delivered anywhere.
  webviews.views = {main};
  log.clear();
  ASSERT_TRUE(bus.emit("e", jt("1")));
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace quenora::bridge
