// Images as a page gives them to commands, and their conversion to pixels.
#include "commands/image_value.hpp"
#include "fuzz_support.hpp"

using namespace quenora;

int quenora_fuzz_image_value(const std::uint8_t* data, std::size_t size) {
  auto json = fuzz::page_json(fuzz::as_text(data, size));
  if (!json) return 0;
  (void)json_decode::decode<commands::ByteArray>(*json);
  auto value = json_decode::decode<commands::ImageValue>(*json);
  if (!value) return 0;
  // A table holding one image, under id 1, so resource ids can be found.
  std::uint32_t next_id = 1;
  commands::NativeResourceTable table([&next_id] { return next_id++; });
  table.add(std::make_shared<commands::Image>(RgbaImage{1, 1, {1, 2, 3, 4}}));
  auto image = commands::to_image(std::move(*value), table);
  if (!image) fuzz::check(!image.error().empty(), "a refused image names its problem");
  return 0;
}
