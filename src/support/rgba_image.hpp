// An image as raw pixels: `width` × `height` pixels, rows top to bottom,
// 4 bytes per pixel (red, green, blue, alpha).
#pragma once

#include <cstdint>
#include <vector>

namespace quenora {

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
  friend bool operator==(const RgbaImage&, const RgbaImage&) = default;
};

}  // namespace quenora
