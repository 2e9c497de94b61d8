/*
 * Checks the script text that calls a page callback: long JSON objects and arrays are passed
 * through JSON.parse, while strings, numbers and shorter values stay plain literals.
 */
#include "bridge/callback_script.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenora::bridge {
namespace {

// A JSON object text of exactly `size` bytes.
std::string object_of_size(std::size_t size, char fill = 'v') {
  // The frame around the fill takes 8 bytes, so `size` must be at least 8 or the subtraction wraps
  // around.
  return "{\"k\":\"" + std::string(size - 8, fill) + "\"}";
}

TEST(CallbackArgument, WrapsLongObjectsAndArraysInJsonParse) {
  struct Case {
    std::string json;
    bool wrapped;
  };
  // The limit is inclusive: 10240 bytes stay a literal and 10241 are wrapped.
  const std::vector<Case> cases = {
      {object_of_size(10240), false},
      {object_of_size(10241), true},
      {"[" + std::string(10240, '1') + "]", true},
      {"\"" + std::string(10241, 'x') + "\"", false},
      {std::string(10241, '1'), false},
  };
  for (const auto& c : cases) {
    const std::string argument = callback_argument(c.json);
    EXPECT_EQ(argument, c.wrapped ? "JSON.parse('" + c.json + "')" : c.json) << c.json.size();
  }
}

TEST(CallbackArgument, FallsBackToTheLiteralWhenTheQuotedTextWouldBeTooLong) {
  const std::string json = "{\"k\":\"" + std::string(10235, '\'') + "\"}";  // 10243 bytes
  // The second argument caps the quoted text, here one byte below what the escapes need.
  const std::string escaped_size_limit_hit = callback_argument(json, 20477);
  EXPECT_EQ(escaped_size_limit_hit, json);  // 10243 + 10235 escapes = 20478 > 20477
  EXPECT_TRUE(callback_argument(json, 20478).starts_with("JSON.parse('{\"k\":\"\\'\\'"));
}

TEST(CallbackScript, RunsTheCallbackWithTheArgument) {
  EXPECT_EQ(run_callback_script(7, "{ end: true, index: 0 }"),
            "window.__KAVRA_INTERNALS__.runCallback(7, { end: true, index: 0 })");
  EXPECT_EQ(json_callback_script(4294967295u, "\"s\""),
            "window.__KAVRA_INTERNALS__.runCallback(4294967295, \"s\")");
  // The explicit length keeps the leading NUL byte, which would otherwise end the string.
  EXPECT_EQ(byte_array_json(std::string("\x00\x7f\xff", 3)), "[0,127,255]");
  EXPECT_EQ(byte_array_json(""), "[]");
}

}  // namespace
}  // namespace quenora::bridge
