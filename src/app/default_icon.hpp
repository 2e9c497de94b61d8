// The default window icon: the program's own 32 x 32 icon, which every
// window shows. On Windows it is read from icon resource 32512 of the
// program file; the platform steps end in the pixel finishing below. Hosts
// without such a resource use the copy built into the program.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "support/rgba_image.hpp"

namespace quenora::app {

// The icon size to ask the system for, from its standard icon metric: a
// width or height below 1 becomes 32.
std::uint32_t requested_icon_dimension(int system_metric);

// Turns an icon's colour bitmap, read as BGRA rows, into RGBA in place.
// A bitmap whose every alpha byte is 0 carries no transparency of its own:
// then, and only then, `read_mask` is called for the icon's mask bitmap (read
// the same way) and each pixel becomes opaque (255) where the mask pixel's
// first byte is 0 and transparent (0) elsewhere, over as many pixels as both
// buffers hold. Any other alpha is kept as it is. Finally the first and third
// byte of every pixel are swapped. Returns false, leaving `pixels` as they
// were, when the mask was needed and `read_mask` gave none.
bool finish_icon_pixels(std::vector<std::uint8_t>& pixels,
                        const std::function<std::optional<std::vector<std::uint8_t>>()>& read_mask);

// The icon built into the program (app/embedded_icon.hpp) as an image.
RgbaImage embedded_window_icon();

}  // namespace quenora::app
