// Images as the page hands them to commands, and the Image resource.
//
// No image decoder is built into this program: an image is raw RGBA pixels.
// A page gives an image to a command (a window icon, a menu icon) as an
// `ImageValue`, which is tried in this order:
//   1. a JSON string                -> a file path          (refused on conversion)
//   2. an array of integers 0..255  -> encoded image bytes  (refused on conversion)
//   3. a number that fits a u32     -> the id of an Image resource
//   4. an object {rgba, width, height} (rgba: integers 0..255; width, height: u32;
//      other members ignored)       -> raw pixels
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "commands/resource_table.hpp"
#include "support/json_decode.hpp"
#include "support/rgba_image.hpp"

namespace quenora::commands {

// RGBA pixels held in a resource table. The byte count is not checked
// against width × height × 4.
class Image final : public Resource {
 public:
  explicit Image(RgbaImage pixels) : pixels_(std::move(pixels)) {}

  std::string_view type_name() const override { return "Image"; }
  const RgbaImage& pixels() const { return pixels_; }
  const std::vector<std::uint8_t>& rgba() const { return pixels_.rgba; }
  std::uint32_t width() const { return pixels_.width; }
  std::uint32_t height() const { return pixels_.height; }

 private:
  RgbaImage pixels_;
};

// A JSON array of integers 0..255, read in one pass straight into bytes (or
// taken as it is when the transport already read it into bytes).
// Errors are the ones of a u8 sequence: "invalid type: ..., expected a
// sequence", then the first bad element's u8 error.
struct ByteArray {
  std::vector<std::uint8_t> bytes;
};

struct ImageValue {
  struct FilePath {
    std::string path;
  };
  struct EncodedBytes {
    std::vector<std::uint8_t> bytes;
  };
  std::variant<FilePath, EncodedBytes, ResourceId, RgbaImage> form;
};

// The message of a value that fits none of the four forms.
inline constexpr std::string_view kNoImageForm =
    "data did not match any variant of untagged enum ImageValue";
inline constexpr std::string_view kImageFromPathRefused =
    "expected RGBA image data, found a file path";
inline constexpr std::string_view kImageFromBytesRefused =
    "expected RGBA image data, found raw bytes";

// The image a value stands for: an Image of `table` for a resource id
// (invalid_resource_id otherwise), a new Image owned by the caller for raw
// pixels; paths and encoded bytes are refused.
Expected<std::shared_ptr<Image>, std::string> to_image(ImageValue value,
                                                       const NativeResourceTable& table);

}  // namespace quenora::commands

namespace quenora::json_decode {

template <>
struct Decode<commands::ByteArray> {
  static constexpr bool kAcceptsPackedBytes = true;
  static Expected<commands::ByteArray, Error> from(const Json& value);
};

template <>
struct Decode<commands::ImageValue> {
  static Expected<commands::ImageValue, Error> from(const Json& value);
};

}  // namespace quenora::json_decode
