/*
 * Checks the JSON form of EventTarget in both directions: writing gives exact text, and decoding
 * gives back an equal target or an exact error message. Decoding looks at the shape of the value
 * first, then at `kind`, then at `label` for the kinds that carry one. The error texts are
 * compared whole, so rewording a decoder message breaks these tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "bridge/event_bus.hpp"

namespace quenora::bridge {
namespace {

TEST(EventTargetJson, EachKindWritesCompactlyWithKindFirstAndReadsBack) {
  const struct {
    EventTarget target;
    const char* json;
  } cases[] = {
      {EventTarget::any(), R"({"kind":"Any"})"},
      {EventTarget::any_label("main"), R"({"kind":"AnyLabel","label":"main"})"},
      {EventTarget::app(), R"({"kind":"App"})"},
      {EventTarget::window("main"), R"({"kind":"Window","label":"main"})"},
      {EventTarget::webview("w\"1"), R"({"kind":"Webview","label":"w\"1"})"},
      {EventTarget::webview_window("main"), R"({"kind":"WebviewWindow","label":"main"})"},
  };
  for (const auto& c : cases) {
    // The text itself is compared, not a parsed value, so added whitespace or a different member
    // order fails here.
    EXPECT_EQ(c.target.to_json(), c.json);
    auto decoded = json_decode::decode<EventTarget>(Json::parse(c.json));
    // The stream operands are evaluated only when the assertion fails, so error() is not called on
    // a successful result.
    ASSERT_TRUE(decoded) << c.json << ": " << decoded.error();
    EXPECT_EQ(*decoded, c.target) << c.json;
  }
}

// The first case also puts `label` before `kind`, so decoding must not depend on member order. A
// label is ignored for a kind that has none.
TEST(EventTargetJson, IgnoresMembersItDoesNotUse) {
  auto any = json_decode::decode<EventTarget>(Json::parse(R"({"label":"x","kind":"Any"})"));
  ASSERT_TRUE(any);
  EXPECT_EQ(*any, EventTarget::any());
  auto window =
      json_decode::decode<EventTarget>(Json::parse(R"({"kind":"Window","label":"a","z":1})"));
  ASSERT_TRUE(window);
  EXPECT_EQ(*window, EventTarget::window("a"));
}

// Variant names are case-sensitive: `window` is unknown although `Window` exists. A null label
// counts as a value of the wrong type, not as a missing field.
TEST(EventTargetJson, RefusesOtherFormsWithTheDecoderMessages) {
  const struct {
    const char* json;
    const char* error;
  } cases[] = {
      {R"("Any")", R"(invalid type: string "Any", expected internally tagged enum EventTarget)"},
      {R"(["Window","main"])",
       "invalid type: sequence, expected internally tagged enum EventTarget"},
      {"null", "invalid type: null, expected internally tagged enum EventTarget"},
      {"{}", "missing field `kind`"},
      {R"({"label":"main"})", "missing field `kind`"},
      {R"({"kind":3})", "invalid type: integer `3`, expected variant identifier"},
      {R"({"kind":"window","label":"main"})",
       "unknown variant `window`, expected one of `Any`, `AnyLabel`, `App`, `Window`, `Webview`, "
       "`WebviewWindow`"},
      {R"({"kind":"Window"})", "missing field `label`"},
      {R"({"kind":"AnyLabel","label":null})", "invalid type: null, expected a string"},
      {R"({"kind":"WebviewWindow","label":7})", "invalid type: integer `7`, expected a string"},
  };
  for (const auto& c : cases) {
    auto decoded = json_decode::decode<EventTarget>(Json::parse(c.json));
    ASSERT_FALSE(decoded) << c.json;
    EXPECT_EQ(decoded.error(), c.error) << c.json;
  }
}

}  // namespace
}  // namespace quenora::bridge
