/*
 * Prepares icon pixels for windows, either by finishing a bitmap read from the system or by
 * copying the built-in image.
 */
#include "app/default_icon.hpp"

#include <algorithm>
#include <utility>

#include "app/embedded_icon.hpp"

namespace quenora::app {

std::uint32_t requested_icon_dimension(int system_metric) {
  return system_metric < 1 ? 32u : static_cast<std::uint32_t>(system_metric);
}

bool finish_icon_pixels(
    std::vector<std::uint8_t>& pixels,
    const std::function<std::optional<std::vector<std::uint8_t>>()>& read_mask) {
  const std::size_t count = pixels.size() / 4;
  // Stays true for a buffer without pixels, so an empty bitmap asks for the mask too.
  bool no_alpha = true;
  for (std::size_t i = 0; i < count && no_alpha; ++i) no_alpha = pixels[i * 4 + 3] == 0;

  if (no_alpha) {
    auto mask = read_mask ? read_mask() : std::nullopt;
    if (!mask) return false;
    // With 1024 pixels and a 4000-byte mask, the first 1000 pixels get an alpha value and the
    // other 24 keep 0.
    const std::size_t shared = std::min(count, mask->size() / 4);
    for (std::size_t i = 0; i < shared; ++i) {
      pixels[i * 4 + 3] = (*mask)[i * 4] == 0 ? 255 : 0;
    }
  }
  for (std::size_t i = 0; i < count; ++i) std::swap(pixels[i * 4], pixels[i * 4 + 2]);
  return true;
}

RgbaImage embedded_window_icon() {
  const auto pixels = embedded_icon_rgba();
  return RgbaImage{kEmbeddedIconSize, kEmbeddedIconSize, {pixels.begin(), pixels.end()}};
}

}  // namespace quenora::app
