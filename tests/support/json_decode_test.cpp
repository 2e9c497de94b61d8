/*
 * Fixes the results and exact error texts of the JSON decoding helpers. The tests build up in
 * layers: the wording for an unexpected value, the message builders, then decoding of scalars,
 * containers, named variants and whole records. Decoding returns either a value or an error
 * string, and an inner error comes out of a container or record unchanged. The record tests share
 * one sample struct and one field table, which drives name lookup, aliases, required fields and
 * positional order.
 */
#include "support/json_decode.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quenora::json_decode {
namespace {

Json parse(const std::string& text) { return Json::parse(text); }

// Gives a successful decode a marker text, so a value that should have been refused shows up as an
// ordinary string mismatch, and error() is read only when there is an error.
template <class T>
std::string error_of(const std::string& json) {
  auto r = decode<T>(parse(json));
  return r ? std::string("<decoded>") : r.error();
}

TEST(JsonDecodeUnexpected, NamesEveryKindOfValue) {
  // The wording follows how the number is stored, not whether it is whole: 5 is an integer while
  // 5.0 is floating point and keeps its ".0". The two 64-bit extremes need unsigned and signed
  // storage respectively, so neither may pass through the other type when printed.
  const std::vector<std::pair<Json, std::string>> cases = {
      {parse("null"), "null"},
      {parse("true"), "boolean `true`"},
      {parse("false"), "boolean `false`"},
      {parse("5"), "integer `5`"},
      {Json(5), "integer `5`"},  // built signed, still printed as a plain integer
      {parse("-5"), "integer `-5`"},
      {parse("18446744073709551615"), "integer `18446744073709551615`"},
      {parse("-9223372036854775808"), "integer `-9223372036854775808`"},
      {parse("1.5"), "floating point `1.5`"},
      {parse("5.0"), "floating point `5.0`"},
      {parse("-0.0"), "floating point `-0.0`"},
      {parse("0.1"), "floating point `0.1`"},
      {parse("1e300"), "floating point `1e+300`"},
      {parse("[]"), "sequence"},
      {parse("[1,2]"), "sequence"},
      {parse("{}"), "map"},
      {parse(R"("x")"), R"(string "x")"},
      {parse(R"("")"), R"(string "")"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(unexpected(value), text) << value.dump();
}

TEST(JsonDecodeUnexpected, EscapesStringsLikeDebugOutput) {
  // The expected texts are raw strings, so their backslashes are literal output. The NUL case
  // passes its length, 5, because construction from a plain C string would stop after "nul". The
  // bytes c2 85 are one character, U+0085, and so give one escape rather than two.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\"b", R"(string "a\"b")"},
      {"a\\b", R"(string "a\\b")"},
      {"l1\nl2\r\t", R"(string "l1\nl2\r\t")"},
      {std::string("nul\0x", 5), R"(string "nul\0x")"},
      {"\x01\x1b\x7f", R"(string "\u{1}\u{1b}\u{7f}")"},
      {"\xc2\x85", R"(string "\u{85}")"},    // C1 control
      {"it's é ☃", R"(string "it's é ☃")"},  // printable text stays as it is
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(unexpected(Json(text)), expected);
}

TEST(JsonDecodeErrors, FormatsEveryMessage) {
  // List sizes from zero to three cover every form of the wording: no names, a single name, two
  // joined by "or", and "one of" from three on.
  const std::array<std::string_view, 0> none{};
  const std::array<std::string_view, 1> one{"a"};
  const std::array<std::string_view, 2> two{"a", "b"};
  const std::array<std::string_view, 3> three{"a", "b", "c"};
  EXPECT_EQ(unknown_field("x", none), "unknown field `x`, there are no fields");
  EXPECT_EQ(unknown_field("x", one), "unknown field `x`, expected `a`");
  EXPECT_EQ(unknown_field("x", two), "unknown field `x`, expected `a` or `b`");
  EXPECT_EQ(unknown_field("x", three), "unknown field `x`, expected one of `a`, `b`, `c`");
  EXPECT_EQ(unknown_variant("x", none), "unknown variant `x`, there are no variants");
  EXPECT_EQ(unknown_variant("x", one), "unknown variant `x`, expected `a`");
  EXPECT_EQ(unknown_variant("x", two), "unknown variant `x`, expected `a` or `b`");
  EXPECT_EQ(unknown_variant("x", three), "unknown variant `x`, expected one of `a`, `b`, `c`");
  EXPECT_EQ(missing_field("label"), "missing field `label`");
  EXPECT_EQ(duplicate_field("label"), "duplicate field `label`");
  EXPECT_EQ(invalid_length(3, "an array of length 16"),
            "invalid length 3, expected an array of length 16");
  // A wrong kind of value is an invalid type; a value of the right kind that does not fit is an
  // invalid value. Both share the same description of what was found.
  EXPECT_EQ(invalid_type(Json("x"), "u32"), R"(invalid type: string "x", expected u32)");
  EXPECT_EQ(invalid_value(Json(-5), "u32"), "invalid value: integer `-5`, expected u32");
}

TEST(JsonDecodeScalars, DecodesAcceptedValues) {
  EXPECT_EQ(*decode<bool>(parse("true")), true);
  EXPECT_EQ(*decode<std::string>(parse(R"("hé")")), "hé");
  EXPECT_EQ(*decode<double>(parse("1.5")), 1.5);
  EXPECT_EQ(*decode<double>(parse("-3")), -3.0);
  // This number is 2^64 - 1, which a double cannot hold exactly. Both sides round to 2^64, so the
  // comparison holds although precision is lost.
  EXPECT_EQ(*decode<double>(parse("18446744073709551615")), 18446744073709551615.0);
  // The integer cases sit on the limits of their types, and the refusal test below takes the next
  // value out: 255 decodes as u8 and 256 does not, -128 decodes as i8 and -129 does not.
  EXPECT_EQ(*decode<std::uint8_t>(parse("255")), 255);
  EXPECT_EQ(*decode<std::uint32_t>(parse("4294967295")), 4294967295u);
  EXPECT_EQ(*decode<std::uint64_t>(parse("18446744073709551615")), 18446744073709551615ull);
  EXPECT_EQ(*decode<std::uint32_t>(Json(7)), 7u);  // non-negative signed storage
  EXPECT_EQ(*decode<std::int8_t>(parse("-128")), -128);
  EXPECT_EQ(*decode<std::int32_t>(parse("2147483647")), 2147483647);
  EXPECT_EQ(*decode<std::int64_t>(parse("-9223372036854775808")), INT64_MIN);
  EXPECT_EQ(*decode<std::int64_t>(parse("9223372036854775807")), INT64_MAX);
  EXPECT_EQ(*decode<Json>(parse(R"({"a":[1]})")), parse(R"({"a":[1]})"));
}

TEST(JsonDecodeScalars, RefusesWithTheExpectedName) {
  // For integer targets the kind is checked apart from the range: -5 for u32 is an integer that
  // does not fit, so it is an invalid value, while 5.0 is an invalid type even though it is whole.
  // Nothing is converted from strings, and 1 is not accepted as a boolean.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {error_of<bool>("1"), "invalid type: integer `1`, expected a boolean"},
      {error_of<bool>("null"), "invalid type: null, expected a boolean"},
      {error_of<std::string>("[]"), "invalid type: sequence, expected a string"},
      {error_of<std::string>("{}"), "invalid type: map, expected a string"},
      {error_of<double>(R"("1.5")"), R"(invalid type: string "1.5", expected f64)"},
      {error_of<double>("true"), "invalid type: boolean `true`, expected f64"},
      {error_of<std::uint32_t>("5.0"), "invalid type: floating point `5.0`, expected u32"},
      {error_of<std::uint32_t>("-5"), "invalid value: integer `-5`, expected u32"},
      {error_of<std::uint32_t>("4294967296"), "invalid value: integer `4294967296`, expected u32"},
      {error_of<std::uint32_t>(R"("5")"), R"(invalid type: string "5", expected u32)"},
      {error_of<std::uint8_t>("256"), "invalid value: integer `256`, expected u8"},
      {error_of<std::uint16_t>("65536"), "invalid value: integer `65536`, expected u16"},
      {error_of<std::uint64_t>("-1"), "invalid value: integer `-1`, expected u64"},
      {error_of<std::uint64_t>("1.5"), "invalid type: floating point `1.5`, expected u64"},
      {error_of<std::int8_t>("-129"), "invalid value: integer `-129`, expected i8"},
      {error_of<std::int16_t>("32768"), "invalid value: integer `32768`, expected i16"},
      {error_of<std::int32_t>("2147483648"), "invalid value: integer `2147483648`, expected i32"},
      {error_of<std::int32_t>("-2147483649"), "invalid value: integer `-2147483649`, expected i32"},
      {error_of<std::int64_t>("9223372036854775808"),
       "invalid value: integer `9223372036854775808`, expected i64"},
      {error_of<std::int64_t>("null"), "invalid type: null, expected i64"},
  };
  for (const auto& [got, expected] : cases) EXPECT_EQ(got, expected);
}

TEST(JsonDecodeContainers, OptionalAndVector) {
  EXPECT_EQ(*decode<std::optional<std::uint32_t>>(parse("null")), std::nullopt);
  EXPECT_EQ(*decode<std::optional<std::uint32_t>>(parse("3")), 3u);
  // Only null means absent. Other input goes to the inner type, whose message names u32 and does
  // not mention that null was allowed too.
  EXPECT_EQ(error_of<std::optional<std::uint32_t>>("-3"),
            "invalid value: integer `-3`, expected u32");
  EXPECT_EQ(*decode<std::vector<std::string>>(parse(R"(["a","b"])")),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(error_of<std::vector<std::string>>(R"({"a":1})"),
            "invalid type: map, expected a sequence");
  // The message comes from the failing element alone and carries no index.
  EXPECT_EQ(error_of<std::vector<std::string>>(R"(["a",1])"),
            "invalid type: integer `1`, expected a string");
}

TEST(JsonDecodeContainers, FixedSizeArray) {
  using Four = std::array<std::uint8_t, 4>;
  EXPECT_EQ(*decode<Four>(parse("[1,2,3,255]")), (Four{1, 2, 3, 255}));
  // A short array reports its length and the length needed, while a long one only says that fewer
  // elements were expected. With the right length, a bad element gives its own error, as 256 does
  // here.
  const std::vector<std::pair<std::string, std::string>> failures = {
      {error_of<Four>("[1,2,3]"), "invalid length 3, expected an array of length 4"},
      {error_of<Four>("[]"), "invalid length 0, expected an array of length 4"},
      {error_of<Four>("[1,2,3,4,5]"), "invalid length 5, expected fewer elements in array"},
      {error_of<Four>("[1,2,256,4]"), "invalid value: integer `256`, expected u8"},
      {error_of<Four>(R"("abcd")"),
       R"(invalid type: string "abcd", expected an array of length 4)"},
  };
  for (const auto& [got, expected] : failures) EXPECT_EQ(got, expected);
}

TEST(JsonDecodeVariants, UnitVariantsByExactName) {
  constexpr std::array<std::string_view, 3> names{"East", "North", "West"};
  // The result is the position in the names table, so "North" gives 1. Reordering that table
  // changes the decoded number.
  EXPECT_EQ(*decode_unit_variant(parse(R"("North")"), "Direction", names), 1u);
  const std::vector<std::pair<std::string, std::string>> failures = {
      {R"("north")", "unknown variant `north`, expected one of `East`, `North`, `West`"},
      {R"("")", "unknown variant ``, expected one of `East`, `North`, `West`"},
      {"1", "invalid type: integer `1`, expected enum Direction"},
      {"null", "invalid type: null, expected enum Direction"},
  };
  // A string that matches no name lists the accepted names, with case taken into account; a value
  // that is no string names the enum instead.
  for (const auto& [json, error] : failures) {
    auto r = decode_unit_variant(parse(json), "Direction", names);
    ASSERT_FALSE(r) << json;
    EXPECT_EQ(r.error(), error);
  }
}

// A record shaped like the option records of the commands.
struct Sample {
  // The defaults "default" and true differ from an empty string and false, so a decoder that
  // cleared absent fields would be noticed.
  std::string name = "default";
  std::optional<std::uint32_t> count;
  bool flag = true;
  std::uint32_t level = 0;
};

// The first name of each entry is the one used in duplicate errors, and the names after it are
// aliases. Table order matters twice: unknown-field messages list the names in this order, and the
// positional form assigns array elements by it.
constexpr RecordField<Sample> kSampleFields[] = {
    field<&Sample::name>("name"),
    field<&Sample::count>("count", "item-count", "item_count"),
    field<&Sample::flag>("flag", "the-flag"),
    required_field<&Sample::level>("level"),
};

// Arrays are refused unless a test asks for the positional form.
Expected<Sample, Error> decode_sample(const std::string& json,
                                      SequenceForm form = SequenceForm::refused) {
  return decode_record<Sample>(parse(json), "Sample", kSampleFields, form);
}

TEST(JsonDecodeRecord, ReadsFieldsAndAliasesKeepingDefaults) {
  auto only_required = decode_sample(R"({"level": 2})");
  ASSERT_TRUE(only_required) << only_required.error();
  EXPECT_EQ(only_required->name, "default");
  EXPECT_EQ(only_required->count, std::nullopt);
  EXPECT_TRUE(only_required->flag);
  EXPECT_EQ(only_required->level, 2u);

  // All three spellings must fill the same field. The key is spliced into the text, so each round
  // decodes a fresh record.
  for (const char* key : {"count", "item-count", "item_count"}) {
    auto r = decode_sample(std::string(R"({"level": 1, ")") + key + R"(": 9, "the-flag": false})");
    ASSERT_TRUE(r) << key << ": " << r.error();
    EXPECT_EQ(r->count, 9u) << key;
    EXPECT_FALSE(r->flag);
  }
  // For an optional field an explicit null gives the same result as leaving it out. The refusal
  // test below shows that a plain field with a default does not accept null.
  auto null_optional = decode_sample(R"({"level": 1, "count": null})");
  ASSERT_TRUE(null_optional);
  EXPECT_EQ(null_optional->count, std::nullopt);
}

TEST(JsonDecodeRecord, RefusesBadRecords) {
  // Duplicates are counted per field, not per key: "count" and "item-count" are different JSON
  // keys but fill one field, so the second is refused under the name "count". A missing required
  // field is reported only once the members present have passed: the record with "zzz" and a bad
  // "count" lacks "level" too, yet the type error wins.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[]", "invalid type: sequence, expected struct Sample"},
      {"null", "invalid type: null, expected struct Sample"},
      {R"("x")", R"(invalid type: string "x", expected struct Sample)"},
      {"{}", "missing field `level`"},
      {R"({"name": "n"})", "missing field `level`"},
      {R"({"level": 1, "colour": 1})",
       "unknown field `colour`, expected one of `name`, `count`, `item-count`, `item_count`, "
       "`flag`, `the-flag`, `level`"},
      {R"({"level": 1, "Name": "x"})",
       "unknown field `Name`, expected one of `name`, `count`, `item-count`, `item_count`, "
       "`flag`, `the-flag`, `level`"},
      {R"({"level": 1, "count": 1, "item-count": 2})", "duplicate field `count`"},
      {R"({"level": 1, "item_count": 1, "item-count": 2})", "duplicate field `count`"},
      {R"({"level": 1, "flag": true, "the-flag": true})", "duplicate field `flag`"},
      {R"({"level": -1})", "invalid value: integer `-1`, expected u32"},
      {R"({"level": 1, "flag": null})", "invalid type: null, expected a boolean"},
      {R"({"level": 1, "name": null})", "invalid type: null, expected a string"},
      // Members are visited in key order: the first offending key decides.
      {R"({"zzz": 1, "count": "x"})", R"(invalid type: string "x", expected u32)"},
      {R"({"aaa": 1, "count": "x"})",
       "unknown field `aaa`, expected one of `name`, `count`, `item-count`, `item_count`, "
       "`flag`, `the-flag`, `level`"},
  };
  for (const auto& [json, error] : cases) {
    auto r = decode_sample(json);
    // Stops the test here on an unexpected success, since the next line reads the error.
    ASSERT_FALSE(r) << json;
    EXPECT_EQ(r.error(), error) << json;
  }
}

TEST(JsonDecodeRecord, PositionalFormWhenAccepted) {
  // Elements fill the fields in table order: name, count, flag, level.
  auto r = decode_sample(R"(["n", 4, false, 7])", SequenceForm::positional);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->name, "n");
  EXPECT_EQ(r->count, 4u);
  EXPECT_FALSE(r->flag);
  EXPECT_EQ(r->level, 7u);

  // All four elements are needed, even for fields that have defaults. Elements are decoded before
  // a shortage is reported: [1] fails on its first element as a non-string, while ["n", 4] decodes
  // both and then reports length 2.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"(["n", 4])", "invalid length 2, expected struct Sample with 4 elements"},
      {"[]", "invalid length 0, expected struct Sample with 4 elements"},
      {R"(["n", 4, false, 7, 8])", "invalid length 5, expected fewer elements in array"},
      {R"([1])", "invalid type: integer `1`, expected a string"},
      {"7", "invalid type: integer `7`, expected struct Sample"},
  };
  for (const auto& [json, error] : cases) {
    auto res = decode_sample(json, SequenceForm::positional);
    ASSERT_FALSE(res) << json;
    EXPECT_EQ(res.error(), error) << json;
  }
  // The object form still works alongside it.
  EXPECT_TRUE(decode_sample(R"({"level": 1})", SequenceForm::positional));
}

TEST(JsonDecodeRecord, EmptyTableHasNoFields) {
  struct Empty {};
  // A default-constructed span has no entries, so an empty object is accepted and the first key of
  // any other is unknown.
  const std::span<const RecordField<Empty>> none;
  EXPECT_TRUE(decode_record<Empty>(parse("{}"), "Empty", none));
  auto r = decode_record<Empty>(parse(R"({"a": 1})"), "Empty", none);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "unknown field `a`, there are no fields");
}

}  // namespace
}  // namespace quenora::json_decode
