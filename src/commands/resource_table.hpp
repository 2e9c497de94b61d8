// Resource tables: native objects that outlive one command call (images,
// menus, menu items) are held here and named to the page by a random u32 id.
//
// There is one table per web view, one per window and one for the
// application; ResourceTables owns them all. Each table has its own lock,
// held for exactly one add, get or close.
//
// How other groups use them:
//   auto table = tables.webview_table(invoke.webview);      // created on first use
//   std::uint32_t id = table->add(std::make_shared<Image>(RgbaImage{...}));
//   auto image = table->get<Image>(id);   // Expected<std::shared_ptr<Image>, std::string>
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>

#include "shell/webview_directory.hpp"
#include "support/expected.hpp"

namespace quenora::commands {

using ResourceId = std::uint32_t;

// Draws a fresh u32 from the system's cryptographic random source.
using RandomSource = std::function<std::uint32_t()>;

// A RandomSource that reads 4 bytes from `fill` as a native-endian u32, e.g.
//   ids_from_random_bytes([&host](std::span<std::uint8_t> b) { host.random_bytes(b); })
RandomSource ids_from_random_bytes(std::function<void(std::span<std::uint8_t>)> fill);

// An id that names no resource of the kind asked for.
inline constexpr std::string_view kInvalidResourceId = "The resource id {} is invalid.";
std::string invalid_resource_id(ResourceId id);

// Anything a table can hold. The type identity is the dynamic type: a get for
// T finds only objects whose most-derived type is exactly T.
class Resource {
 public:
  virtual ~Resource() = default;
  // For diagnostics only.
  virtual std::string_view type_name() const = 0;
  // Run once, by the resource-close command, while the table's lock is held:
  // it must not use the same table.
  virtual void close() {}
};

class NativeResourceTable {
 public:
  explicit NativeResourceTable(RandomSource random);
  NativeResourceTable(const NativeResourceTable&) = delete;
  NativeResourceTable& operator=(const NativeResourceTable&) = delete;

  // A new id not in use in this table (drawn again while it is).
  ResourceId add(std::shared_ptr<Resource> resource);

  // The resource under `id` if it is exactly a T; else invalid_resource_id(id).
  template <class T>
  Expected<std::shared_ptr<T>, std::string> get(ResourceId id) const {
    auto found = find(id, typeid(T));
    if (!found) return Unexpected(invalid_resource_id(id));
    return std::static_pointer_cast<T>(std::move(found));
  }

  // Removes the entry and runs its close action, under the lock; an unknown
  // id gives invalid_resource_id(id).
  Expected<void, std::string> close(ResourceId id);

  std::size_t size() const;

 private:
  std::shared_ptr<Resource> find(ResourceId id, const std::type_info& type) const;

  RandomSource random_;
  mutable std::mutex mutex_;
  std::map<ResourceId, std::shared_ptr<Resource>> entries_;
};

// Every table of the process. Web-view tables are keyed by the web view's
// process-unique id (shell::WebViewRef::id), so a web view that replaces another
// under the same label starts with an empty table; window tables are keyed by
// window label.
//
// Tables are handed out as shared pointers: a command that still works on a
// table when its owner goes finishes on it safely. Dropping a table runs no
// close actions; its resources are released with their last reference.
class ResourceTables {
 public:
  explicit ResourceTables(RandomSource random);
  ResourceTables(const ResourceTables&) = delete;
  ResourceTables& operator=(const ResourceTables&) = delete;

  // The web view's or window's table, created when it does not exist yet.
  std::shared_ptr<NativeResourceTable> webview_table(const shell::WebViewRef& webview);
  std::shared_ptr<NativeResourceTable> window_table(std::string_view label);
  NativeResourceTable& app_table() { return app_; }

  // The table if it exists, else null (lookups that must not create one).
  std::shared_ptr<NativeResourceTable> find_webview_table(const shell::WebViewRef& webview) const;
  std::shared_ptr<NativeResourceTable> find_window_table(std::string_view label) const;

  // The owner is gone: forget its table.
  void drop_webview(const shell::WebViewRef& webview);
  void drop_window(std::string_view label);

 private:
  RandomSource random_;
  NativeResourceTable app_;
  mutable std::mutex mutex_;  // guards the two maps, never held with a table's lock
  std::map<std::uint64_t, std::shared_ptr<NativeResourceTable>> webviews_;
  std::map<std::string, std::shared_ptr<NativeResourceTable>, std::less<>> windows_;
};

}  // namespace quenora::commands
