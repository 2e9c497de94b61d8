/*
 * Turns the JSON a page sends for an image into an Image resource, in two stages. Decoding only
 * decides which of the accepted forms the value has. Conversion then looks up an id, wraps raw
 * pixels, or refuses a path or encoded bytes with a text of its own. A refused form thus still
 * decodes, and its error comes from to_image.
 */
#include "commands/image_value.hpp"

#include <optional>
#include <utility>

namespace quenora::commands {

Expected<std::shared_ptr<Image>, std::string> to_image(ImageValue value,
                                                       const NativeResourceTable& table) {
  // One overload for each form, so std::visit will not compile if a form is added without a
  // conversion.
  struct Convert {
    const NativeResourceTable& table;
    Expected<std::shared_ptr<Image>, std::string> operator()(ImageValue::FilePath&) const {
      return Unexpected(std::string(kImageFromPathRefused));
    }
    Expected<std::shared_ptr<Image>, std::string> operator()(ImageValue::EncodedBytes&) const {
      return Unexpected(std::string(kImageFromBytesRefused));
    }
    Expected<std::shared_ptr<Image>, std::string> operator()(ResourceId id) const {
      return table.get<Image>(id);
    }
    // `value` is to_image's own copy, so its pixels can be moved out instead of copied.
    Expected<std::shared_ptr<Image>, std::string> operator()(RgbaImage& pixels) const {
      return std::make_shared<Image>(std::move(pixels));
    }
  };
  return std::visit(Convert{table}, value.form);
}

}  // namespace quenora::commands

namespace quenora::json_decode {

Expected<commands::ByteArray, Error> Decode<commands::ByteArray>::from(const Json& value) {
  // Bytes the transport has already packed need no check of each element.
  if (value.is_binary()) {
    const auto& bytes = value.get_binary();
    return commands::ByteArray{std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
  }
  if (!value.is_array()) return Unexpected(invalid_type(value, "a sequence"));
  const auto& items = value.get_ref<const Json::array_t&>();
  commands::ByteArray out;
  // Sized once up front: each element writes exactly one byte through `next` or ends the decoding
  // with an error.
  out.bytes.resize(items.size());
  std::uint8_t* next = out.bytes.data();
  for (const Json& item : items) {
    // The page's numbers arrive as unsigned integers; anything else, or out of
    // range, takes the general path for its error text.
    if (item.is_number_unsigned()) {
      const auto v = item.get_ref<const Json::number_unsigned_t&>();
      if (v <= 0xff) {
        *next++ = static_cast<std::uint8_t>(v);
        continue;
      }
    }
    // For example, 300 is unsigned but above 0xff, so it reaches this decoder and its error is
    // returned.
    auto byte = Decode<std::uint8_t>::from(item);
    if (!byte) return Unexpected(std::move(byte).error());
    *next++ = *byte;
  }
  return out;
}

namespace {

// Form 4, or nullopt when the object is not one.
std::optional<RgbaImage> raw_pixels(const Json& value) {
  auto rgba = value.find("rgba");
  auto width = value.find("width");
  auto height = value.find("height");
  if (rgba == value.end() || width == value.end() || height == value.end()) return std::nullopt;
  // The two numbers are decoded before the pixels, so a bad size costs no pass over a long array.
  auto w = Decode<std::uint32_t>::from(*width);
  auto h = Decode<std::uint32_t>::from(*height);
  if (!w || !h) return std::nullopt;
  auto bytes = Decode<commands::ByteArray>::from(*rgba);
  if (!bytes) return std::nullopt;
  return RgbaImage{*w, *h, std::move(bytes->bytes)};
}

}  // namespace

Expected<commands::ImageValue, Error> Decode<commands::ImageValue>::from(const Json& value) {
  using commands::ImageValue;
  if (value.is_string()) {
    return ImageValue{ImageValue::FilePath{value.get_ref<const std::string&>()}};
  }
  if (value.is_array()) {
    // A failed attempt falls through without reporting its own error: [1, 300] ends in the general
    // message at the bottom, not in a complaint about 300.
    if (auto bytes = Decode<commands::ByteArray>::from(value)) {
      return ImageValue{ImageValue::EncodedBytes{std::move(bytes->bytes)}};
    }
  }
  if (value.is_number()) {
    if (auto id = Decode<std::uint32_t>::from(value)) return ImageValue{*id};
  }
  if (value.is_object()) {
    if (auto pixels = raw_pixels(value)) return ImageValue{std::move(*pixels)};
  }
  return Unexpected(std::string(commands::kNoImageForm));
}

}  // namespace quenora::json_decode
