/*
 * Decides between light and dark from GTK's prefer-dark flag and theme name, and lets the process
 * force either. An override is written into the same flag the system's preference is read from, so
 * the flag's earlier value is kept aside while the override lasts.
 */
#include "platform/gtk/gtk_theme.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace quenora::host::gtk {
namespace {

// The override in force, and the system's own "prefer dark" value from
// before it was made.
std::optional<Theme> g_override;
bool g_system_prefers_dark = false;

bool setting_prefers_dark(GtkSettings* settings) {
  gboolean prefer_dark = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, nullptr);
  return prefer_dark;
}

}  // namespace

Theme theme_from_settings(bool prefer_dark, std::string_view theme_name) {
  if (prefer_dark) return Theme::Dark;
  std::string name(theme_name);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto ends_with = [&](std::string_view suffix) {
    return name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  // The name is lower case by now, so "HighContrastInverse" matches "inverse".
  if (ends_with("-dark") || ends_with(":dark") || ends_with("_dark") || ends_with("inverse")) {
    return Theme::Dark;
  }
  return Theme::Light;
}

Theme system_theme() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return Theme::Light;
  // During an override the live flag holds the forced value, so the saved one is used.
  bool prefer_dark = g_override ? g_system_prefers_dark : setting_prefers_dark(settings);
  gchar* name = nullptr;
  g_object_get(settings, "gtk-theme-name", &name, nullptr);
  Theme theme = theme_from_settings(prefer_dark, name ? name : "");
  g_free(name);
  return theme;
}

void apply_theme_override(std::optional<Theme> theme) {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  // Saved only when no override is in force: going from Dark to Light would otherwise save the
  // forced Dark as the system's choice. With a saved false, Dark writes true and nullopt writes
  // false again.
  if (!g_override) g_system_prefers_dark = setting_prefers_dark(settings);
  g_override = theme;
  gboolean prefer_dark = theme ? (*theme == Theme::Dark) : g_system_prefers_dark;
  g_object_set(settings, "gtk-application-prefer-dark-theme", prefer_dark, nullptr);
}

Theme effective_theme() { return g_override ? *g_override : system_theme(); }

}  // namespace quenora::host::gtk
