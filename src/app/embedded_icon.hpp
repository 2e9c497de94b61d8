// The default window icon built into the program: the 32 x 32 image of the
// icon set as RGBA pixels, rows top to bottom (the source is generated at
// build time from resources/icons/32x32.rgba).
#pragma once

#include <cstdint>
#include <span>

namespace quenora::app {

inline constexpr std::uint32_t kEmbeddedIconSize = 32;

// kEmbeddedIconSize * kEmbeddedIconSize * 4 bytes.
std::span<const std::uint8_t> embedded_icon_rgba();

}  // namespace quenora::app
