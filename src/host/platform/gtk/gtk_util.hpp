// Small GLib/GTK helpers shared by the GTK host's files.
#pragma once

#include <glib-object.h>
#include <gtk/gtk.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

namespace quenora::host::gtk {

// Owns one reference to a GObject.
template <class T>
class Ref {
 public:
  Ref() = default;
  // Takes over a reference the caller owns (a "transfer full" result).
  static Ref adopt(T* object) {
    Ref r;
    r.object_ = object;
    return r;
  }
  // Adds a reference of its own.
  static Ref share(T* object) {
    if (object) g_object_ref(object);
    return adopt(object);
  }
  Ref(const Ref& other) : object_(other.object_) {
    if (object_) g_object_ref(object_);
  }
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Ref& operator=(Ref other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~Ref() {
    if (object_) g_object_unref(object_);
  }
  T* get() const { return object_; }
  T* release() { return std::exchange(object_, nullptr); }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

// Device pixels of `logical` at an integer GTK scale factor.
inline std::int32_t to_physical(double logical, int scale) {
  return static_cast<std::int32_t>(std::lround(logical * scale));
}
inline int to_logical(double physical, int scale) {
  return static_cast<int>(std::lround(physical / (scale > 0 ? scale : 1)));
}

inline std::string take_string(gchar* text) {
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

}  // namespace quenora::host::gtk
