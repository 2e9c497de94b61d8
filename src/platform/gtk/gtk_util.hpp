// Small GLib/GTK helpers shared by the GTK host's files.
#pragma once

#include <glib-object.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <climits>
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
// Clamped to what GTK can lay out (a quarter of the int range, as its own
// "no limit" is), so a huge size from a page cannot wrap into a tiny one.
inline int to_logical(double physical, int scale) {
  constexpr long kLimit = INT_MAX / 4;
  return static_cast<int>(
      std::clamp(std::lround(physical / (scale > 0 ? scale : 1)), -kLimit, kLimit));
}

inline std::string take_string(gchar* text) {
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

}  // namespace quenora::host::gtk
