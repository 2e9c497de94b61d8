// Monitors and the pointer, in device pixels.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <vector>

#include "host/host.hpp"

namespace quenora::host::gtk {

// One monitor in device pixels.
Monitor describe_monitor(GdkMonitor* monitor);
std::vector<Monitor> list_monitors();
std::optional<Monitor> find_primary_monitor();
std::optional<CursorPosition> pointer_position();

}  // namespace quenora::host::gtk
