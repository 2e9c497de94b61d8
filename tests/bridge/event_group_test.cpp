/*
 * Runs the event commands (listen, unlisten, emit, emit_to) through the event group, as a page's
 * call would reach it, and checks the answers, the evaluated scripts and the bus's listener
 * tables. Commands run on a pool of two threads, so the `call` helper waits for the pool to go
 * idle before it reads a result. Scripts collect in a recorder whose `take` empties it; tests take
 * once after their setup so that later checks see new scripts only. Delivery scripts are parsed
 * back into event, payload and ids, so these checks do not depend on the exact script text.
 */
#include "bridge/event_group.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bridge/event_scripts.hpp"
#include "bridge/task_pool.hpp"
#include "group_call.hpp"
#include "page_script_text.hpp"

namespace quenora::bridge {
namespace {

// Records every evaluated script; web views can be added and removed.
class RecordingWebViews : public shell::WebViewDirectory {
 public:
  // Here and below the lock is needed because commands run on pool threads while the test thread
  // changes the list or reads the scripts.
  void add(const shell::WebViewRef& webview) {
    std::lock_guard lock(mutex_);
    views_.push_back(webview);
  }
  void remove(const shell::WebViewRef& webview) {
    std::lock_guard lock(mutex_);
    std::erase(views_, webview);
  }
  bool is_current(const shell::WebViewRef& webview) const override {
    std::lock_guard lock(mutex_);
    return std::find(views_.begin(), views_.end(), webview) != views_.end();
  }
  std::optional<std::string> window_label(const shell::WebViewRef& webview) const override {
    // `is_current` takes the lock itself, so this method must not hold it: a std::mutex cannot be
    // locked twice by one thread.
    if (!is_current(webview)) return std::nullopt;
    return webview.label;
  }
  void evaluate_script(const shell::WebViewRef& webview, std::string script) override {
    std::lock_guard lock(mutex_);
    scripts_.emplace_back(webview.label, std::move(script));
  }
  std::vector<shell::WebViewRef> webviews() const override {
    std::lock_guard lock(mutex_);
    return views_;
  }
  // (web-view label, script) pairs since the last call.
  std::vector<std::pair<std::string, std::string>> take() {
    std::lock_guard lock(mutex_);
    // Hands the list over and leaves an empty one in the same step, under the lock, so no script
    // is returned twice or lost.
    return std::exchange(scripts_, {});
  }

 private:
  // Mutable so that the const lookups can lock it.
  mutable std::mutex mutex_;
  std::vector<shell::WebViewRef> views_;
  std::vector<std::pair<std::string, std::string>> scripts_;
};

// What a delivery script says, together with the label of the web view it was evaluated in.
struct Delivery {
  std::string webview;
  std::string event;
  std::string payload;
  std::vector<std::uint32_t> ids;
};

// Reads delivery scripts back; any other script fails the test.
std::vector<Delivery> deliveries(const std::vector<std::pair<std::string, std::string>>& scripts) {
  std::vector<Delivery> out;
  for (const auto& [label, script] : scripts) {
    // Empty when the text is not a delivery script. The failure is recorded and the loop goes on,
    // so one bad script does not hide the others.
    auto d = quenora::testing::read_delivery(script);
    if (!d) {
      ADD_FAILURE() << "not a delivery script: " << script;
      continue;
    }
    out.push_back({label, d->event, d->payload, d->ids});
  }
  return out;
}

class EventGroupTest : public ::testing::Test {
 protected:
  EventGroupTest() {
    webviews.add(main);
    webviews.add(other);
  }

  InvokeResult call(const shell::WebViewRef& webview, const std::string& command, Json body) {
    auto call = quenora::testing::call_group(group, webview, command, std::move(body));
    EXPECT_TRUE(call.handled) << command;
    // The result is written by a pool thread; reading it before the pool is idle could miss the
    // answer.
    pool.wait_idle();
    if (!call.result) {
      // Records a failure and returns an empty result, so the calling test goes on to its own
      // checks without reading an empty optional.
      ADD_FAILURE() << command << " was not answered";
      return {};
    }
    return *call.result;
  }

  // Listens through the command and returns the new id.
  std::uint32_t listen(const shell::WebViewRef& webview, const std::string& event,
                       const Json& target, std::uint32_t handler = 1) {
    auto r = call(webview, "listen", {{"event", event}, {"target", target}, {"handler", handler}});
    // Does not stop the helper: if the command failed, parsing or converting the error text below
    // is likely to throw and end the test.
    EXPECT_EQ(r.kind, InvokeResult::Kind::Json) << r.body;
    return Json::parse(r.body).get<std::uint32_t>();
  }

  static Json target(const char* kind, const char* label = nullptr) {
    Json t = {{"kind", kind}};
    // Left out when no label is given. `Any` and `App` need none, and a `Window` without one is
    // used to provoke the missing-field error.
    if (label) t["label"] = label;
    return t;
  }

  const shell::WebViewRef main{"main", 1};
  const shell::WebViewRef other{"other", 2};
  // Declared in order of use: the bus refers to the web views, and the group to the pool and the
  // bus. Destruction runs the other way, so the group goes first and the web views outlast the
  // bus.
  RecordingWebViews webviews;
  EventBus bus{webviews};
  TaskPool pool{2};
  EventGroup group{CommandRuntime{&pool, nullptr}, bus};
};

TEST_F(EventGroupTest, ListenEvaluatesTheListenScriptInTheCallerAndAnswersTheId) {
  const std::uint32_t id = listen(main, "kavra://resize", target("Window", "main"), 42);
  // Listening evaluates exactly one script, in the web view that called, even though the target
  // could name another one.
  auto scripts = webviews.take();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0].first, "main");
  // The listener table's entry for the new id, with the target and handler.
  EXPECT_TRUE(scripts[0].second.ends_with(
      "Object.defineProperty(window['__internal_unstable_listeners_object_id__']['kavra://"
      "resize'], "
      "'" +
      std::to_string(id) +
      R"(', { value: { target: {"kind":"Window","label":"main"}, handlerId: 42 }, )"
      "configurable: true }) })()"))
      << scripts[0].second;
  // The entry is stored under the label of the calling web view, which is why "other" has none.
  EXPECT_EQ(bus.page_listener_ids("main", "kavra://resize"), std::vector<std::uint32_t>{id});
  EXPECT_TRUE(bus.page_listener_ids("other", "kavra://resize").empty());
}

TEST_F(EventGroupTest, EmitToDeliversToTheListenersTheTargetMatches) {
  // Listeners in web view "main" on every kind, plus two in web view "other".
  const Json payload = Json::parse(R"({"b":1,"a":{"d":[2],"c":"x"}})");
  const std::string sorted = R"({"a":{"c":"x","d":[2]},"b":1})";
  // The keys describe a listener by its target; the prefix "o: " marks those registered from web
  // view "other".
  std::map<std::string, std::uint32_t> ids;
  ids["Any"] = listen(main, "e", target("Any"));
  ids["AnyLabel main"] = listen(main, "e", target("AnyLabel", "main"));
  ids["App"] = listen(main, "e", target("App"));
  ids["Window main"] = listen(main, "e", target("Window", "main"));
  ids["Webview main"] = listen(main, "e", target("Webview", "main"));
  ids["WebviewWindow main"] = listen(main, "e", target("WebviewWindow", "main"));
  ids["Window other"] = listen(main, "e", target("Window", "other"));
  ids["o: AnyLabel other"] = listen(other, "e", target("AnyLabel", "other"));
  ids["o: Window main"] = listen(other, "e", target("Window", "main"));
  // Its id is not kept in `ids`. If a delivery of "e" carried it, the comparison of id lists would
  // fail.
  listen(main, "unrelated", target("Any"));
  webviews.take();

  // `AnyLabel` matches on the label whatever the labelled kind, both as a listener's target and as
  // the emission's. `Window`, `Webview` and `WebviewWindow` match their own kind only, so an
  // emission to window "main" skips the webview listener of that name. A listener on `Any` hears
  // each of these emissions. Labels are compared with case: "MAIN" reaches the `Any` listener
  // alone.
  const struct {
    Json target;
    std::set<std::string> in_main;
    std::set<std::string> in_other;
  } cases[] = {
      {target("Any"),
       {"Any", "AnyLabel main", "App", "Window main", "Webview main", "WebviewWindow main",
        "Window other"},
       {"o: AnyLabel other", "o: Window main"}},
      {target("AnyLabel", "main"),
       {"Any", "AnyLabel main", "Window main", "Webview main", "WebviewWindow main"},
       {"o: Window main"}},
      {target("App"), {"Any", "App"}, {}},
      {target("Window", "main"), {"Any", "AnyLabel main", "Window main"}, {"o: Window main"}},
      {target("Webview", "main"), {"Any", "AnyLabel main", "Webview main"}, {}},
      {target("WebviewWindow", "main"), {"Any", "AnyLabel main", "WebviewWindow main"}, {}},
      {target("Window", "other"), {"Any", "Window other"}, {"o: AnyLabel other"}},
      {target("Window", "MAIN"), {"Any"}, {}},
  };
  // The names come out of the set alphabetically, so the ids are sorted to compare with the sorted
  // ids of the delivery. `at` throws on a name that was never registered, so a typing error in the
  // table cannot pass unnoticed.
  auto expected_ids = [&](const std::set<std::string>& names) {
    std::vector<std::uint32_t> out;
    for (const auto& n : names) out.push_back(ids.at(n));
    std::sort(out.begin(), out.end());
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target.dump());
    // Emitted from "other" throughout, although most matches are in "main": the caller's own web
    // view does not limit who is reached.
    auto r = call(other, "emit_to", {{"target", c.target}, {"event", "e"}, {"payload", payload}});
    EXPECT_EQ(r.body, "null");
    auto got = deliveries(webviews.take());
    ASSERT_EQ(got.size(), 2u);  // one evaluation per web view, even with no id
    std::map<std::string, Delivery> by_webview;
    for (auto& d : got) {
      EXPECT_EQ(d.event, "e");
      EXPECT_EQ(d.payload, sorted);
      std::sort(d.ids.begin(), d.ids.end());
      by_webview[d.webview] = d;
    }
    // For an emission to `App` the second list is empty, but "other" still gets its script because
    // it has an entry set for the event.
    EXPECT_EQ(by_webview["main"].ids, expected_ids(c.in_main));
    EXPECT_EQ(by_webview["other"].ids, expected_ids(c.in_other));
  }
}

TEST_F(EventGroupTest, EmitReachesEveryListenerOfTheEventInEveryWebView) {
  const auto a = listen(main, "e", target("Window", "main"));
  const auto b = listen(main, "e", target("App"));
  // No web view is called "nobody". A plain emit does not compare targets, so this listener is
  // reached all the same.
  const auto c = listen(other, "e", target("Webview", "nobody"));
  webviews.take();

  EXPECT_EQ(call(main, "emit", {{"event", "e"}, {"payload", 1}}).body, "null");
  auto got = deliveries(webviews.take());
  ASSERT_EQ(got.size(), 2u);
  std::map<std::string, std::vector<std::uint32_t>> ids;
  // Left unsorted on purpose: the ids in a delivery are expected in the order the listeners were
  // registered.
  for (auto& d : got) ids[d.webview] = d.ids;
  EXPECT_EQ(ids["main"], (std::vector<std::uint32_t>{a, b}));  // both in one evaluation
  EXPECT_EQ(ids["other"], std::vector<std::uint32_t>{c});
}

TEST_F(EventGroupTest, DeliveryScriptCarriesEventPayloadAndIds) {
  // The name contains all four punctuation characters that event names may hold.
  const auto id = listen(main, "my-event/1:x_y", target("Any"));
  webviews.take();
  call(main, "emit", {{"event", "my-event/1:x_y"}, {"payload", "hi"}});
  auto scripts = webviews.take();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(quenora::testing::read_delivery(scripts[0].second),
            (quenora::testing::Delivery{"my-event/1:x_y", "\"hi\"", {id}}));
}

TEST_F(EventGroupTest, PayloadIsSerializedAgainWithSortedMembers) {
  listen(main, "e", target("Any"));
  webviews.take();
  // A missing payload and an explicit null are delivered alike. White space goes away, the escapes
  // for é and the slash become the plain characters in UTF-8, and the apostrophe stays as it is,
  // since the payload text uses double quotes.
  const struct {
    const char* body;
    const char* delivered;
  } cases[] = {
      {R"({"event":"e"})", "null"},
      {R"({"event":"e","payload":null})", "null"},
      {R"({"event":"e","payload":{"b":1,"a":2}})", R"({"a":2,"b":1})"},
      {R"({"event":"e","payload":{"b":1,"a":2,"a":3}})", R"({"a":3,"b":1})"},  // last one kept
      {R"({"event":"e","payload":[ {"z" : true, "y" : "\u00e9\/"} ]})",
       "[{\"y\":\"\xc3\xa9/\",\"z\":true}]"},
      {R"({"event":"e","payload":"it's"})", R"("it's")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call(main, "emit", Json::parse(c.body)).body, "null");
    auto got = deliveries(webviews.take());
    ASSERT_EQ(got.size(), 1u) << c.body;
    EXPECT_EQ(got[0].payload, c.delivered) << c.body;
  }
  // emit_to the same way.
  call(main, "emit_to", {{"target", target("Any")}, {"event", "e"}});
  auto got = deliveries(webviews.take());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].payload, "null");
}

TEST_F(EventGroupTest, BadArgumentsAreRefusedAndChangeNothing) {
  // The expected error is the complete text. Covered are names with a space, a dot or quotes,
  // missing keys, wrong types, a target without its label or of an unknown kind, and numbers on
  // both sides of the unsigned 32-bit range: -1 and 4294967296.
  const struct {
    const char* command;
    Json body;
    const char* error;
  } cases[] = {
      {"listen",
       {{"event", "my event"}, {"target", target("Any")}, {"handler", 1}},
       "invalid args `event` for command `listen`: Event name must include only alphanumeric "
       "characters, `-`, `/`, `:` and `_`."},
      {"listen",
       {{"event", "my.event"}, {"target", target("Any")}, {"handler", 1}},
       "invalid args `event` for command `listen`: Event name must include only alphanumeric "
       "characters, `-`, `/`, `:` and `_`."},
      {"listen",
       {{"target", target("Any")}, {"handler", 1}},
       "invalid args `event` for command `listen`: command listen missing required key event"},
      {"listen",
       {{"event", "e"}, {"target", target("Window")}, {"handler", 1}},
       "invalid args `target` for command `listen`: missing field `label`"},
      {"listen",
       {{"event", "e"}, {"target", target("Everywhere")}, {"handler", 1}},
       "invalid args `target` for command `listen`: unknown variant `Everywhere`, expected one of "
       "`Any`, `AnyLabel`, `App`, `Window`, `Webview`, `WebviewWindow`"},
      {"listen",
       {{"event", "e"}, {"target", target("Any")}, {"handler", -1}},
       "invalid args `handler` for command `listen`: invalid value: integer `-1`, expected u32"},
      {"listen",
       {{"event", "e"}, {"target", target("Any")}, {"handler", 4294967296ull}},
       "invalid args `handler` for command `listen`: invalid value: integer `4294967296`, "
       "expected u32"},
      {"unlisten",
       {{"event", "e"}, {"eventId", "1"}},
       "invalid args `eventId` for command `unlisten`: invalid type: string \"1\", expected u32"},
      {"emit",
       {{"event", Json::array({"e"})}},
       "invalid args `event` for command `emit`: invalid type: sequence, expected a string"},
      {"emit",
       {{"event", "e'); alert(1); ('"}},
       "invalid args `event` for command `emit`: Event name must include only alphanumeric "
       "characters, `-`, `/`, `:` and `_`."},
      {"emit_to",
       {{"event", "e"}, {"target", "main"}},
       "invalid args `target` for command `emit_to`: invalid type: string \"main\", expected "
       "internally tagged enum EventTarget"},
      {"emit_to",
       {{"target", target("Any")}, {"event", "a b"}},
       "invalid args `event` for command `emit_to`: Event name must include only alphanumeric "
       "characters, `-`, `/`, `:` and `_`."},
  };
  // One listener stays registered through all cases. Comparing the list with exactly this id shows
  // that a refused command neither added an entry nor removed one.
  const auto kept = listen(main, "e", target("Any"));
  webviews.take();
  for (const auto& c : cases) {
    auto r = call(main, c.command, c.body);
    EXPECT_EQ(r.kind, InvokeResult::Kind::Error) << c.body.dump();
    // The error travels as a JSON string, so the expected text is dumped to get the same quotes
    // and escapes.
    EXPECT_EQ(r.body, Json(c.error).dump()) << c.body.dump();
    EXPECT_TRUE(webviews.take().empty()) << c.body.dump();
    EXPECT_EQ(bus.page_listener_ids("main", "e"), std::vector<std::uint32_t>{kept});
  }
  // A bytes payload fails on the first argument.
  auto raw = std::make_shared<std::optional<InvokeResult>>();
  Invoke invoke{"emit", RawBytes{"xyz"},
                {},     "",
                main,   Resolver([raw](InvokeResult r) { *raw = std::move(r); })};
  // The group reports the command as handled although its arguments are bad; the failure reaches
  // the caller through the resolver. Returning false is kept for commands the group does not know.
  ASSERT_TRUE(group.handle(invoke));
  pool.wait_idle();
  ASSERT_TRUE(raw->has_value());
  EXPECT_EQ((*raw)->body,
            Json("invalid args `event` for command `emit`: command emit expected a value for key "
                 "event but the IPC call used a bytes payload")
                .dump());
}

TEST_F(EventGroupTest, NonLatinEventNamesAreAccepted) {
  // Written as UTF-8 bytes. Letters outside ASCII count as alphanumeric in the name check, and the
  // name must come back from the delivery byte for byte.
  const std::string name = "\xd1\x81\xd0\xbe\xd0\xb1\xd1\x8b\xd1\x82\xd0\xb8\xd0\xb5";  // событие
  const auto id = listen(main, name, target("Any"));
  webviews.take();
  call(main, "emit", {{"event", name}});
  auto got = deliveries(webviews.take());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].event, name);
  EXPECT_EQ(got[0].ids, std::vector<std::uint32_t>{id});
}

TEST_F(EventGroupTest, UnlistenRemovesOnlyThatEntryAndAnswersNullForUnknownIds) {
  const auto a = listen(main, "e", target("Any"));
  const auto b = listen(main, "e", target("Any"));
  webviews.take();

  // An unknown id, an unknown event and an id owned by another web view are answered with null,
  // the same as a successful removal, so a page cannot tell from the answer whether an entry
  // existed.
  EXPECT_EQ(call(main, "unlisten", {{"event", "e"}, {"eventId", 4000000000u}}).body, "null");
  EXPECT_EQ(call(main, "unlisten", {{"event", "never"}, {"eventId", a}}).body, "null");
  EXPECT_EQ(call(other, "unlisten", {{"event", "e"}, {"eventId", a}}).body, "null");  // not its own
  EXPECT_EQ(bus.page_listener_ids("main", "e"), (std::vector<std::uint32_t>{a, b}));

  EXPECT_EQ(call(main, "unlisten", {{"event", "e"}, {"eventId", a}}).body, "null");
  EXPECT_TRUE(webviews.take().empty());  // no script for an unlisten
  EXPECT_EQ(bus.page_listener_ids("main", "e"), std::vector<std::uint32_t>{b});

  // Removes the last entry. The set for this event remains, though empty, so "main" still gets a
  // script with no ids, unlike a web view that never listened.
  call(main, "unlisten", {{"event", "e"}, {"eventId", b}});
  call(main, "emit", {{"event", "e"}});
  auto got = deliveries(webviews.take());
  ASSERT_EQ(got.size(), 1u);  // the emptied set still gets its evaluation
  EXPECT_TRUE(got[0].ids.empty());
}

TEST_F(EventGroupTest, ClosingAWebViewDropsItsListeners) {
  listen(main, "e", target("Any"));
  const auto kept = listen(other, "e", target("Any"));
  webviews.take();

  // The web view leaves the directory first and the group is told afterwards, so the bus sees it
  // as gone while its entries are dropped.
  webviews.remove(main);
  group.webview_closed(main);
  EXPECT_TRUE(bus.page_listener_ids("main", "e").empty());

  // A new web view under the same label starts without the old entries.
  const shell::WebViewRef reborn{"main", 3};
  webviews.add(reborn);
  // The new "main" is current but has no entry set, so it gets no script at all; with leftovers
  // from the old one there would be two deliveries.
  call(other, "emit", {{"event", "e"}});
  auto got = deliveries(webviews.take());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].webview, "other");
  EXPECT_EQ(got[0].ids, std::vector<std::uint32_t>{kept});
}

TEST_F(EventGroupTest, ListenFromAWebViewThatIsGoneRegistersNothing) {
  webviews.remove(main);
  // The helper still expects a number as the answer, so the command succeeds and hands out an id
  // even though no entry is stored.
  listen(main, "e", target("Any"));
  EXPECT_TRUE(bus.page_listener_ids("main", "e").empty());
}

TEST_F(EventGroupTest, UnknownCommandsAreLeftToTheRouter) {
  // Command names are compared exactly, including case, and the empty name is unknown too.
  for (const char* name : {"listen_all", "Listen", "", "emitTo"}) {
    auto slot = std::make_shared<bool>(false);
    Invoke invoke{name, Json::object(), {},
                  "",   main,           Resolver([slot](InvokeResult) { *slot = true; })};
    EXPECT_FALSE(group.handle(invoke)) << name;
    // The resolver must stay unanswered, so that the router can still give the answer for an
    // unknown command.
    EXPECT_FALSE(invoke.resolver.answered()) << name;
  }
}

TEST_F(EventGroupTest, ConcurrentListensGetDistinctIdsAndAllRegister) {
  constexpr int kCalls = 200;
  // Guards `answered`, because the two pool threads can deliver ids at the same time.
  std::mutex mutex;
  std::set<std::uint32_t> answered;
  for (int i = 0; i < kCalls; ++i) {
    Invoke invoke{"listen",
                  Json{{"event", "e"}, {"target", target("Any")}, {"handler", i}},
                  {},
                  "",
                  i % 2 ? main : other,
                  Resolver([&](InvokeResult r) {
                    std::lock_guard lock(mutex);
                    answered.insert(Json::parse(r.body).get<std::uint32_t>());
                  })};
    ASSERT_TRUE(group.handle(invoke));
    // Mixes in an emission after every third listen, so that the listener tables are read on one
    // thread while another may be adding to them.
    if (i % 3 == 0) {
      Invoke emit{"emit", Json{{"event", "e"}}, {}, "", main, Resolver([](InvokeResult) {})};
      ASSERT_TRUE(group.handle(emit));
    }
  }
  // All callbacks write to locals of this test, so the pool has to finish before they are read.
  pool.wait_idle();
  // A set drops repeats, so 200 entries from 200 calls mean that no id was given out twice.
  EXPECT_EQ(answered.size(), static_cast<std::size_t>(kCalls));
  // The calls alternate between the two web views, so the registrations are summed over both; a
  // lost entry would make the total fall below 200.
  EXPECT_EQ(bus.page_listener_ids("main", "e").size() + bus.page_listener_ids("other", "e").size(),
            static_cast<std::size_t>(kCalls));
}

}  // namespace
}  // namespace quenora::bridge
