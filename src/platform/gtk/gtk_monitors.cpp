/*
 * Reads the monitors and the pointer from GDK's default display and turns GDK's logical
 * coordinates into device pixels. Values are scaled by the factor of the monitor they belong to,
 * so screens with different factors are converted separately. Both monitor queries build their
 * results through describe_monitor, and without a display the queries return an empty result.
 */
#include "platform/gtk/gtk_monitors.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include "platform/gtk/gtk_util.hpp"

namespace quenora::host::gtk {
// Needs a non-null monitor; both callers check before calling.
Monitor describe_monitor(GdkMonitor* monitor) {
  const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  GdkRectangle geometry;
  GdkRectangle workarea;
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &workarea);
  Monitor out;
  if (const char* model = gdk_monitor_get_model(monitor)) out.name = model;
  out.position = {to_physical(geometry.x, scale), to_physical(geometry.y, scale)};
  // A negative size would wrap to a huge number in the unsigned cast, so it is raised to 0 first.
  // A 1920 by 1080 monitor at scale 2 gives 3840 by 2160.
  out.size = {static_cast<std::uint32_t>(std::max(0, geometry.width) * scale),
              static_cast<std::uint32_t>(std::max(0, geometry.height) * scale)};
  out.work_area_position = {to_physical(workarea.x, scale), to_physical(workarea.y, scale)};
  out.work_area_size = {static_cast<std::uint32_t>(std::max(0, workarea.width) * scale),
                        static_cast<std::uint32_t>(std::max(0, workarea.height) * scale)};
  out.scale_factor = scale;
  return out;
}

std::vector<Monitor> list_monitors() {
  std::vector<Monitor> out;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return out;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    if (GdkMonitor* monitor = gdk_display_get_monitor(display, i))
      out.push_back(describe_monitor(monitor));
  }
  return out;
}

std::optional<Monitor> find_primary_monitor() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // X servers without RandR primary output (Xvfb) name none: the first one
  // stands in, as the system's own placement does.
  if (!monitor && gdk_display_get_n_monitors(display) > 0) {
    monitor = gdk_display_get_monitor(display, 0);
  }
  if (!monitor) return std::nullopt;
  return describe_monitor(monitor);
}

std::optional<CursorPosition> pointer_position() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return std::nullopt;
  double x = 0, y = 0;
  gdk_device_get_position_double(pointer, nullptr, &x, &y);
  GdkMonitor* monitor =
      gdk_display_get_monitor_at_point(display, static_cast<int>(x), static_cast<int>(y));
  // The pointer takes the factor of the monitor under it, or 1 when none is found: x = 100.5 on a
  // scale 2 monitor becomes 201.
  const int scale = monitor ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1;
  return CursorPosition{x * scale, y * scale};
}

}  // namespace quenora::host::gtk
