/*
 * Checks how the window icon is chosen and converted. finish_icon_pixels works in place on B, G,
 * R, A bytes: it swaps blue and red, and fetches a mask through the callback when no pixel has
 * alpha of its own. The last test compares the embedded icon with the source file it must match
 * byte for byte.
 */
#include "app/default_icon.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/embedded_icon.hpp"

namespace quenora::app {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(DefaultIcon, RequestedSizeFallsBackTo32) {
  // Zero and negative metrics fall back to 32; positive ones pass unchanged, so 48 is not rounded
  // to 32.
  const std::pair<int, std::uint32_t> cases[] = {{-5, 32}, {0, 32},  {1, 1},
                                                 {16, 16}, {32, 32}, {48, 48}};
  for (const auto& [metric, size] : cases) EXPECT_EQ(requested_icon_dimension(metric), size);
}

TEST(DefaultIcon, PartialAlphaIsKeptAndTheMaskIgnored) {
  // B, G, R, A
  Bytes pixels = {1, 2, 3, 0, 10, 20, 30, 128, 40, 50, 60, 0};
  int mask_reads = 0;
  ASSERT_TRUE(finish_icon_pixels(pixels, [&]() -> std::optional<Bytes> {
    ++mask_reads;
    return Bytes(12, 0);
  }));
  // One pixel with alpha 128 is enough for the alpha to count as real, so the callback must not
  // run and the two zero alphas stay zero.
  EXPECT_EQ(mask_reads, 0);
  EXPECT_EQ(pixels, (Bytes{3, 2, 1, 0, 30, 20, 10, 128, 60, 50, 40, 0}));
}

TEST(DefaultIcon, MissingAlphaComesFromTheMask) {
  struct Case {
    Bytes pixels;
    Bytes mask;
    Bytes expected;
  };
  const std::vector<Case> cases = {
      // Mask pixel first byte 0: opaque; anything else: transparent.
      {{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0},
       {0, 9, 9, 9, 255, 0, 0, 0, 1, 0, 0, 0},
       {3, 2, 1, 255, 6, 5, 4, 0, 9, 8, 7, 0}},
      // A shorter mask changes only the pixels it covers.
      {{1, 2, 3, 0, 4, 5, 6, 0}, {0, 0, 0, 0}, {3, 2, 1, 255, 6, 5, 4, 0}},
      // A longer one is read only as far as the image goes.
      {{1, 2, 3, 0}, {0, 0, 0, 0, 255, 255, 255, 255}, {3, 2, 1, 255}},
  };
  for (const auto& c : cases) {
    // The conversion overwrites its input, so it gets a copy of the row.
    Bytes pixels = c.pixels;
    ASSERT_TRUE(finish_icon_pixels(pixels, [&]() -> std::optional<Bytes> { return c.mask; }));
    EXPECT_EQ(pixels, c.expected);
  }
}

TEST(DefaultIcon, UnreadableMaskFailsWithoutTouchingThePixels) {
  Bytes pixels = {1, 2, 3, 0, 4, 5, 6, 0};
  const Bytes before = pixels;
  EXPECT_FALSE(finish_icon_pixels(pixels, []() -> std::optional<Bytes> { return std::nullopt; }));
  // The mask has to be read before the first swap, or a failure would leave the pixels half
  // converted.
  EXPECT_EQ(pixels, before);
}

TEST(DefaultIcon, BuiltInIconIsThe32x32ImageOfTheIconSet) {
  const RgbaImage icon = embedded_window_icon();
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  ASSERT_EQ(icon.rgba.size(), 4096u);
  EXPECT_EQ(embedded_icon_rgba().size(), std::size_t{kEmbeddedIconSize} * kEmbeddedIconSize * 4);

  std::ifstream file(std::filesystem::path(QUENORA_ICON_DIR) / "32x32.rgba", std::ios::binary);
  ASSERT_TRUE(file);
  const Bytes source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(icon.rgba, source);

  // Four bytes per pixel with alpha last: (31, 31) gives (31 * 32 + 31) * 4 + 3 = 4095, the final
  // byte.
  auto alpha = [&](int x, int y) { return icon.rgba[(y * 32 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0);  // rounded corners are transparent
  EXPECT_EQ(alpha(31, 31), 0);
  EXPECT_EQ(alpha(16, 1), 255);
  EXPECT_EQ(alpha(16, 16), 255);
}

}  // namespace
}  // namespace quenora::app
