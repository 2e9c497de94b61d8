/*
 * Copies pixels between the tightly packed rows of RgbaImage and GdkPixbuf, whose rows may be
 * padded and lack alpha; both directions check the layout before touching pixels.
 */
#include "platform/gtk/gtk_images.hpp"

#include <cstring>
#include <vector>

namespace quenora::host::gtk {

Ref<GdkPixbuf> pixbuf_from_rgba(const RgbaImage& image) {
  // The size must match exactly (2 x 3 pixels need 24 bytes), or the pixbuf would read past the
  // buffer. The 32768 limit per side keeps the int casts and the row stride in range.
  if (image.width == 0 || image.height == 0 || image.width > 1u << 15 || image.height > 1u << 15 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    return {};
  }
  GBytes* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                static_cast<int>(image.height), static_cast<int>(image.width * 4));
  // The pixbuf holds its own reference to the copied bytes, so they outlive this one.
  g_bytes_unref(bytes);
  return Ref<GdkPixbuf>::adopt(pixbuf);
}

std::optional<RgbaImage> rgba_from_pixbuf(GdkPixbuf* pixbuf) {
  if (!pixbuf || gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
      gdk_pixbuf_get_bits_per_sample(pixbuf) != 8) {
    return std::nullopt;
  }
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  if (width <= 0 || height <= 0 || channels < (alpha ? 4 : 3)) return std::nullopt;
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);

  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    // Rows start a stride apart, not width * channels: three RGB pixels fill 9 bytes, yet with a
    // stride of 12 row 2 starts at byte 24.
    const guint8* row = pixels + static_cast<std::size_t>(y) * stride;
    std::uint8_t* out = rgba.data() + static_cast<std::size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      const guint8* p = row + static_cast<std::size_t>(x) * channels;
      out[0] = p[0];
      out[1] = p[1];
      out[2] = p[2];
      out[3] = alpha ? p[3] : 255;
      out += 4;
    }
  }
  return RgbaImage{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                   std::move(rgba)};
}

}  // namespace quenora::host::gtk
