/*
 * Asks the kernel and GLib about the machine and the running process, and resizes icons through
 * GdkPixbuf. The functions keep no state between calls, and only the program's directory builds on
 * another of them, the program's path. Failure comes back as an error text, an empty string or
 * nullopt, except that a failed read of random bytes ends the process.
 */
#include "platform/gtk/gtk_system.hpp"

#include <errno.h>
#include <glib.h>
#include <sys/random.h>
#include <unistd.h>

#include <cstring>
#include <limits>

#include "platform/gtk/gtk_images.hpp"

namespace quenora::host::gtk {

void fill_random(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    // May deliver fewer bytes than asked for, so each pass continues where the last one stopped.
    ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The kernel's source does not fail once it is seeded; without it the
      // process cannot make secrets at all.
      g_error("getrandom failed: %s", std::strerror(errno));
    }
    // g_error aborts, so a negative count never reaches this cast.
    done += static_cast<std::size_t>(n);
  }
}

Expected<std::string, std::string> read_program_path() {
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return Unexpected(std::string(std::strerror(errno)));
    // readlink cuts a long path without an error and adds no terminator. A result that fills the
    // buffer may be cut: 256 bytes in 256 are read again with 512.
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string program_directory() {
  auto path = read_program_path();
  if (!path) return {};
  gchar* directory = g_path_get_dirname(path->c_str());
  std::string out = directory;
  g_free(directory);
  return out;
}

Expected<std::string, std::string> read_current_directory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (getcwd(buffer.data(), buffer.size())) {
      // getcwd ends the path with a NUL; the padding after it is dropped.
      buffer.resize(std::strlen(buffer.c_str()));
      return buffer;
    }
    // ERANGE only means the buffer is too small; another error would repeat forever.
    if (errno != ERANGE) return Unexpected(std::string(std::strerror(errno)));
    buffer.resize(buffer.size() * 2);
  }
}

std::optional<std::string> user_folder(KnownFolder folder) {
  auto special = [](GUserDirectory directory) -> std::optional<std::string> {
    const char* path = g_get_user_special_dir(directory);
    // GLib returns null for a folder the user has not configured, and a std::string cannot be
    // built from null.
    if (!path || !*path) return std::nullopt;
    return std::string(path);
  };
  switch (folder) {
    case KnownFolder::Audio:
      return special(G_USER_DIRECTORY_MUSIC);
    case KnownFolder::LocalAppData:
      return std::string(g_get_user_data_dir());
    case KnownFolder::RoamingAppData:
      return std::string(g_get_user_config_dir());
    case KnownFolder::Documents:
      return special(G_USER_DIRECTORY_DOCUMENTS);
    case KnownFolder::Downloads:
      return special(G_USER_DIRECTORY_DOWNLOAD);
    case KnownFolder::Pictures:
      return special(G_USER_DIRECTORY_PICTURES);
    case KnownFolder::Public:
      return special(G_USER_DIRECTORY_PUBLIC_SHARE);
    case KnownFolder::Videos:
      return special(G_USER_DIRECTORY_VIDEOS);
    case KnownFolder::Desktop:
      return special(G_USER_DIRECTORY_DESKTOP);
    case KnownFolder::Profile:
      return std::string(g_get_home_dir());
    case KnownFolder::Templates:
      return special(G_USER_DIRECTORY_TEMPLATES);
  }
  return std::nullopt;
}

std::string temp_folder() {
  std::string path = g_get_tmp_dir();
  // Callers can append a file name directly: "/tmp" becomes "/tmp/".
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::optional<RgbaImage> scaled_icon(const RgbaImage& icon, std::uint32_t width,
                                     std::uint32_t height) {
  // Checked before the same-size return, so a malformed icon is not handed back either. A 16x16
  // icon needs 1024 bytes; the product is computed in size_t.
  if (width == 0 || height == 0 || icon.width == 0 || icon.height == 0 ||
      icon.rgba.size() != std::size_t{icon.width} * icon.height * 4) {
    return std::nullopt;
  }
  if (width == icon.width && height == icon.height) return icon;
  if (width > 4096 || height > 4096) return std::nullopt;
  Ref<GdkPixbuf> source = pixbuf_from_rgba(icon);
  if (!source) return std::nullopt;
  auto scaled = Ref<GdkPixbuf>::adopt(gdk_pixbuf_scale_simple(
      source.get(), static_cast<int>(width), static_cast<int>(height), GDK_INTERP_BILINEAR));
  return rgba_from_pixbuf(scaled.get());
}

}  // namespace quenora::host::gtk
