#include "support/plain_json.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quenora {
namespace {

constexpr std::size_t kDepth = 128;

// Equal values with equal types all the way down (1u and 1 compare equal
// in the JSON library; for a decoder they are not the same value).
bool same(const Json& a, const Json& b) {
  if (a.type() != b.type() || a != b) return false;
  if (a.is_array()) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!same(a[i], b[i])) return false;
    }
  } else if (a.is_object()) {
    for (auto it = a.begin(); it != a.end(); ++it) {
      if (!same(it.value(), b.at(it.key()))) return false;
    }
  }
  return true;
}

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(PlainJson, ReadsThePlainSubsetAsTheFullParserDoes) {
  const std::vector<std::string> texts = {
      "{}",
      "[]",
      " \t\r\n[ 1 , 2 ]\n",
      "0",
      "-0",
      "-7",
      "true",
      "null",
      R"("text with spaces ~ and / and 'quotes'")",
      R"({"b":[1,-2,"s",null,true,false,{}],"a":{"b":{"c":[[]]}}})",
      R"({"a":1,"a":{"x":2},"b":2,"a":[3]})",  // a repeated member keeps its last value
      R"({"":""})",
      "9999999999999999999",  // 19 digits: unsigned
      "-999999999999999999",  // 18 digits: signed
      "[0,255,256,1000,18446744073709551]",
      nested(kDepth),
  };
  for (const auto& text : texts) {
    auto value = read_plain_json(text, kDepth);
    ASSERT_TRUE(value) << text;
    EXPECT_TRUE(same(*value, Json::parse(text))) << text << " -> " << value->dump();
  }
}

TEST(PlainJson, LeavesEverythingElseToTheFullParser) {
  const std::vector<std::string> texts = {
      // Outside the subset, but valid.
      "1.5", "[1e3]", "-2E-1", R"("a\nb")", R"(["\u00e9"])", "\"\xc3\xa9\"", "\"\x7f\"",
      "\xef\xbb\xbf{}",        // byte order mark
      "18446744073709551615",  // 20 digits
      "-9223372036854775808",  // 19 digits, signed
      nested(kDepth + 1),
      // Not JSON at all.
      "", " ", "[1,]", "[1 2]", "{}{}", "{} x", "01", "-", "-a", "tru", "nul", "[", "{\"a\"}",
      "{\"a\":}", "{a:1}", "[1,2", "\"open", "\"tab\there\"", "{\"a\":1,}", "]", "+1", ".5"};
  for (const auto& text : texts) {
    EXPECT_FALSE(read_plain_json(text, kDepth)) << text;
  }
}

TEST(PlainJson, ByteMembersOfTheOutermostObjectAreReadIntoBytes) {
  const std::vector<std::string_view> members = {"rgba", "data"};
  auto value = read_plain_json(
      R"({"rgba":[0, 255 ,7 ,10],"width":[1,2],"data":[ ],"inner":{"rgba":[1]}})", kDepth, members);
  ASSERT_TRUE(value);
  EXPECT_EQ((*value)["rgba"], Json::binary({0, 255, 7, 10}));
  EXPECT_EQ((*value)["data"], Json::binary({}));
  EXPECT_TRUE(same((*value)["width"], Json::parse("[1,2]")));            // not named
  EXPECT_TRUE(same((*value)["inner"], Json::parse(R"({"rgba":[1]})")));  // not outermost

  // Arrays that are not all bytes are read as the arrays they are.
  const std::vector<std::string> others = {R"([256])",    R"([1,-1])",  R"([01])",
                                           R"(["1"])",    R"([1,[2]])", R"([1,2.5])",
                                           R"([1,null])", R"([1000])",  R"([1,2,])"};
  for (const auto& array : others) {
    const std::string text = R"({"rgba":)" + array + R"(,"after":[3]})";
    auto read = read_plain_json(text, kDepth, members);
    const bool plain = read.has_value();
    EXPECT_EQ(plain, read_plain_json(text, kDepth).has_value()) << text;
    if (plain) {
      EXPECT_TRUE(same(*read, Json::parse(text))) << text;
    }
  }
  // A repeated byte member keeps its last value, whatever kind it is.
  auto repeated = read_plain_json(R"({"rgba":[1],"rgba":[2,300]})", kDepth, members);
  ASSERT_TRUE(repeated);
  EXPECT_TRUE(same((*repeated)["rgba"], Json::parse("[2,300]")));
  // Only an object's members: an outermost array is read as usual.
  auto array = read_plain_json("[1,2]", kDepth, members);
  ASSERT_TRUE(array);
  EXPECT_TRUE(array->is_array());
}

TEST(PlainJson, RandomByteArraysComeBackByteForByte) {
  std::mt19937 random(7);
  const std::vector<std::string_view> members = {"rgba"};
  const char* spaces[] = {"", "", "", " ", "\n", " \t "};
  for (int round = 0; round < 200; ++round) {
    std::vector<std::uint8_t> bytes(random() % 300);
    std::string text = R"({"rgba":[)";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<std::uint8_t>(random());
      if (i) text += ',';
      text += spaces[random() % 6];
      text += std::to_string(bytes[i]);
      text += spaces[random() % 6];
    }
    text += R"(],"w":1})";
    auto value = read_plain_json(text, kDepth, members);
    ASSERT_TRUE(value) << text;
    ASSERT_EQ((*value)["rgba"], Json::binary(bytes)) << text;
  }
}

}  // namespace
}  // namespace quenora
