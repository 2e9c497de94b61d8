/*
 * Checks how JSON becomes a ByteArray or an ImageValue, and how to_image() turns an ImageValue
 * into an image. Decoding picks the form from the JSON alone, without a table; the conversion then
 * accepts pixels or the id of a stored image and refuses paths and encoded bytes. A value can
 * therefore decode well and still fail to convert.
 */
#include "commands/image_value.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quenora::commands {
namespace {

// Ids count up from 100, so the small id 5 used below is unknown to the table. The shared counter
// lets copies of the source continue one sequence.
RandomSource counting() {
  auto next = std::make_shared<std::uint32_t>(100);
  return [next] { return (*next)++; };
}

class StoredMenu : public Resource {
 public:
  std::string_view type_name() const override { return "Menu"; }
};

TEST(ByteArrayDecode, ReadsBytesAndReportsTheFirstBadElementAsAU8) {
  auto ok = json_decode::decode<ByteArray>(Json::parse("[0, 1, 254, 255]"));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->bytes, (std::vector<std::uint8_t>{0, 1, 254, 255}));
  // Values built natively as signed integers take the general path.
  auto built = json_decode::decode<ByteArray>(Json::array({Json(7), Json(std::int64_t{200})}));
  ASSERT_TRUE(built);
  EXPECT_EQ(built->bytes, (std::vector<std::uint8_t>{7, 200}));

  // Decoding stops at the first bad element: "[1, 256, 300]" names 256, not 300. A float is
  // refused by type even when its value is whole, as with 1.0.
  const struct {
    const char* json;
    const char* error;
  } refused[] = {
      {R"("abc")", R"(invalid type: string "abc", expected a sequence)"},
      {"{}", "invalid type: map, expected a sequence"},
      {"[1, 256, 300]", "invalid value: integer `256`, expected u8"},
      {"[1, -1]", "invalid value: integer `-1`, expected u8"},
      {"[1.0]", "invalid type: floating point `1.0`, expected u8"},
      {R"([1, "2"])", R"(invalid type: string "2", expected u8)"},
      {"[[1]]", "invalid type: sequence, expected u8"},
      {"[null]", "invalid type: null, expected u8"},
  };
  for (const auto& c : refused) {
    auto r = json_decode::decode<ByteArray>(Json::parse(c.json));
    ASSERT_FALSE(r) << c.json;
    EXPECT_EQ(r.error(), c.error) << c.json;
  }
}

TEST(ImageValueDecode, TriesPathThenBytesThenIdThenPixels) {
  auto path = json_decode::decode<ImageValue>(Json("icon.png"));
  ASSERT_TRUE(path);
  EXPECT_EQ(std::get<ImageValue::FilePath>(path->form).path, "icon.png");

  // The empty array is still encoded bytes of length zero; it does not fall through to a later
  // form.
  for (const char* json : {"[137, 80, 78, 71]", "[]"}) {
    auto bytes = json_decode::decode<ImageValue>(Json::parse(json));
    ASSERT_TRUE(bytes) << json;
    EXPECT_EQ(std::get<ImageValue::EncodedBytes>(bytes->form).bytes,
              Json::parse(json).get<std::vector<std::uint8_t>>());
  }

  for (std::uint32_t id : {0u, 7u, 4294967295u}) {
    auto rid = json_decode::decode<ImageValue>(Json(id));
    ASSERT_TRUE(rid) << id;
    EXPECT_EQ(std::get<ResourceId>(rid->form), id);
  }

  // Members may come in any order and unknown ones are ignored. Three bytes for 100 by 100 pixels
  // pass, since the length is not checked against the size.
  auto pixels = json_decode::decode<ImageValue>(
      Json::parse(R"({"width":100,"rgba":[1,2,3],"height":100,"extra":"ignored"})"));
  ASSERT_TRUE(pixels);
  EXPECT_EQ(std::get<RgbaImage>(pixels->form), (RgbaImage{100, 100, {1, 2, 3}}));
}

TEST(ImageValueDecode, RefusesWhatFitsNoForm) {
  for (const char* json :
       {"-1", "4294967296", "1.5", "true", "null",  //
        "[256]", R"([1, "a"])", "[[1]]",            //
        "{}", R"({"rgba":[1],"width":1})", R"({"rgba":[300],"width":1,"height":1})",
        R"({"rgba":"AAAA","width":1,"height":1})", R"({"rgba":[1],"width":-1,"height":1})",
        R"({"rgba":[1],"width":1,"height":4294967296})"}) {
    // When every form has failed, the reason of each single attempt is dropped, so all these
    // inputs give one text.
    auto r = json_decode::decode<ImageValue>(Json::parse(json));
    ASSERT_FALSE(r) << json;
    EXPECT_EQ(r.error(), "data did not match any variant of untagged enum ImageValue") << json;
  }
}

TEST(ImageValueConversion, GivesPixelsOrTableImagesAndRefusesTheRest) {
  NativeResourceTable table(counting());
  auto stored = std::make_shared<Image>(RgbaImage{1, 1, {9, 9, 9, 9}});
  const auto image_id = table.add(stored);
  const auto menu_id = table.add(std::make_shared<StoredMenu>());

  auto by_id = to_image(ImageValue{image_id}, table);
  ASSERT_TRUE(by_id);
  // Pointer equality shows that the caller gets the stored object itself, not a copy.
  EXPECT_EQ(by_id->get(), stored.get());

  auto raw = to_image(ImageValue{RgbaImage{100, 100, {}}}, table);  // no length check
  ASSERT_TRUE(raw);
  EXPECT_EQ((*raw)->width(), 100u);
  EXPECT_TRUE((*raw)->rgba().empty());
  EXPECT_EQ(table.size(), 2u);  // owned by the caller, not added

  // A menu's id gets the same text as an unknown id. The path and the bytes are refused by their
  // form, before any question of what they contain.
  const struct {
    ImageValue value;
    std::string error;
  } refused[] = {
      {ImageValue{ImageValue::FilePath{"icon.png"}}, "expected RGBA image data, found a file path"},
      {ImageValue{ImageValue::EncodedBytes{{137, 80, 78, 71}}},
       "expected RGBA image data, found raw bytes"},
      {ImageValue{menu_id}, "The resource id " + std::to_string(menu_id) + " is invalid."},
      {ImageValue{ResourceId{5}}, "The resource id 5 is invalid."},
  };
  for (const auto& c : refused) {
    auto r = to_image(c.value, table);
    ASSERT_FALSE(r) << c.error;
    EXPECT_EQ(r.error(), c.error);
  }
  EXPECT_EQ(table.size(), 2u);
}

}  // namespace
}  // namespace quenora::commands
