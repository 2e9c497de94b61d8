// RGBA images of the seam to and from GdkPixbuf.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <optional>

#include "host/host.hpp"
#include "platform/gtk/gtk_util.hpp"

namespace quenora::host::gtk {

// A pixbuf holding a copy of the image; empty when the image is malformed.
Ref<GdkPixbuf> pixbuf_from_rgba(const RgbaImage& image);

// The pixbuf as an RGBA image (an opaque pixbuf gains an alpha of 255).
std::optional<RgbaImage> rgba_from_pixbuf(GdkPixbuf* pixbuf);

}  // namespace quenora::host::gtk
