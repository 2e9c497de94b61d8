// The system's light or dark appearance as GTK describes it, and per-window
// overrides of it.
#pragma once

#include <optional>
#include <string_view>

#include "host/host.hpp"

namespace quenora::host::gtk {

// Dark when the application asks GTK for the dark variant or when the theme
// itself is a dark one ("Adwaita-dark", "Yaru-dark", "HighContrastInverse",
// a "theme:dark" variant name).
Theme theme_from_settings(bool prefer_dark, std::string_view theme_name);

// The appearance the system asks for, ignoring overrides made by `set_theme`.
Theme system_theme();

// Overrides the appearance of the process's GTK widgets and pages (GTK3 has
// one setting for all windows); nullopt returns to the system's choice.
void apply_theme_override(std::optional<Theme> theme);

// The appearance windows have now: the override, or the system's.
Theme effective_theme();

}  // namespace quenora::host::gtk
