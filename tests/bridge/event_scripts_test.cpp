/*
 * Pins down the JavaScript text that the event script builders return, comparing whole strings in
 * some tests and searching for fragments in others. The scripts work together in the page: a
 * listen script stores a handler id under a table, an event name and an event id, the
 * initialization script defines the function that turns ids back into handler calls, and a
 * delivery script calls that function. The table and function names must therefore agree between
 * the builders.
 */
#include "bridge/event_scripts.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quenora::bridge {
namespace {

// The payload is spliced in as a JavaScript expression, while the event name goes between single
// quotes. The `fn &&` guard makes delivery do nothing in a page where the function is not defined.
TEST(EventScripts, DeliveryScriptFormat) {
  struct Case {
    std::string event;
    std::string payload;
    std::vector<std::uint32_t> ids;
    std::string expected;
  };
  // Id 4294967295 is the largest 32-bit unsigned value, so a signed conversion would show up as
  // -1. An empty id list must still give `[]`.
  const std::vector<Case> cases = {
      {"kavra://resize",
       R"({"height":600,"width":800})",
       {3, 4294967295u},
       "(function () { const fn = window['__internal_unstable_listeners_function_id__']; fn && "
       "fn({event: 'kavra://resize', payload: {\"height\":600,\"width\":800}}, [3,4294967295]) "
       "})()"},
      {"ping",
       "null",
       {},
       "(function () { const fn = window['__internal_unstable_listeners_function_id__']; fn && "
       "fn({event: 'ping', payload: null}, []) })()"},
      {"x",
       "\"s\"",
       {7},
       "(function () { const fn = window['__internal_unstable_listeners_function_id__']; fn && "
       "fn({event: 'x', payload: \"s\"}, [7]) })()"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(delivery_script(kListenersFunctionName, c.event, c.payload, c.ids), c.expected);
  }
}

// Event id 12 becomes the property key and handler id 99 is stored in the entry. Only the entry is
// marked configurable, so it can be deleted later while the table and the per-event object cannot.
TEST(EventScripts, ListenScriptCarriesItsValues) {
  const std::string s = listen_script("tbl", "my-event/1:x_y", 12, R"({"kind":"Any"})", 99);
  EXPECT_TRUE(s.starts_with("(function () { ")) << s;
  EXPECT_TRUE(s.ends_with(" })()")) << s;
  EXPECT_NE(s.find("Object.defineProperty(window, 'tbl', { value: Object.create(null) })"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("Object.defineProperty(window['tbl'], 'my-event/1:x_y', { value: "
                   "Object.create(null) })"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("Object.defineProperty(window['tbl']['my-event/1:x_y'], '12', { value: { "
                   "target: {\"kind\":\"Any\"}, handlerId: 99 }, configurable: true })"),
            std::string::npos)
      << s;
}

TEST(EventScripts, UnregisterFunctionUsesItsParameters) {
  EXPECT_EQ(unregister_listener_function(),
            "(event, eventId) => (function () { const listeners = "
            "(window['__internal_unstable_listeners_object_id__'] || {})[event]; const listener = "
            "listeners && listeners[eventId]; if (listener) { "
            "window.__KAVRA_INTERNALS__.unregisterCallback(listener.handlerId) } })()");
  // The first two arguments are JavaScript expressions, not text to be quoted: `'e'` gives `['e']`
  // and `7` gives `[7]`.
  const std::string s = unregister_listener_snippet("'e'", "7", "tbl");
  EXPECT_NE(s.find("(window['tbl'] || {})['e']"), std::string::npos) << s;
  EXPECT_NE(s.find("listeners[7]"), std::string::npos) << s;
  EXPECT_NE(s.find("unregisterCallback(listener.handlerId)"), std::string::npos) << s;
  EXPECT_NE(unregister_listener_snippet("e", "i").find("window['" +
                                                       std::string(kListenersObjectName) + "']"),
            std::string::npos);
}

TEST(EventScripts, InitializationScriptNamesBothProperties) {
  const std::string s = event_initialization_script("fnName", "objName");
  EXPECT_TRUE(s.starts_with("Object.defineProperty(window, 'fnName', { value: (eventData, ids) =>"))
      << s;
  EXPECT_NE(s.find("window['objName']"), std::string::npos) << s;
  EXPECT_NE(s.find("runCallback(listener.handlerId, eventData)"), std::string::npos) << s;
}

}  // namespace
}  // namespace quenora::bridge
