#include "commands/resource_table.hpp"

#include <cstring>
#include <typeindex>
#include <utility>

#include "support/error_text.hpp"

namespace quenora::commands {

RandomSource ids_from_random_bytes(std::function<void(std::span<std::uint8_t>)> fill) {
  return [fill = std::move(fill)] {
    std::uint8_t bytes[4] = {};
    fill(bytes);
    // memcpy takes the bytes in machine order: on a little-endian machine 01 02 00 00 becomes 513.
    std::uint32_t id = 0;
    std::memcpy(&id, bytes, sizeof id);
    return id;
  };
}

std::string invalid_resource_id(ResourceId id) {
  return fill_text(kInvalidResourceId, {std::to_string(id)});
}

NativeResourceTable::NativeResourceTable(RandomSource random) : random_(std::move(random)) {}

ResourceId NativeResourceTable::add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  // Drawing and inserting share one lock, so two threads cannot settle on the same id. The source
  // must in time yield a free id, or the loop never ends.
  ResourceId id = random_();
  while (entries_.contains(id)) id = random_();
  entries_.emplace(id, std::move(resource));
  return id;
}

std::shared_ptr<Resource> NativeResourceTable::find(ResourceId id,
                                                    const std::type_info& type) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  if (it == entries_.end() || !it->second) return nullptr;
  const Resource& resource = *it->second;
  // typeid of a polymorphic reference gives the most-derived type; this exact match is what makes
  // the static cast in get valid.
  if (std::type_index(typeid(resource)) != std::type_index(type)) return nullptr;
  return it->second;
}

Expected<void, std::string> NativeResourceTable::close(ResourceId id) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  if (it == entries_.end()) return Unexpected(invalid_resource_id(id));
  // Taken out before close runs, so the entry is gone even if that throws. The local is destroyed
  // before the guard, so a destructor run here is still under the lock.
  auto resource = std::move(it->second);
  entries_.erase(it);
  if (resource) resource->close();
  return {};
}

std::size_t NativeResourceTable::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

// random_ is declared before app_, so the copy is made before the parameter is moved from.
ResourceTables::ResourceTables(RandomSource random) : random_(random), app_(std::move(random)) {}

std::shared_ptr<NativeResourceTable> ResourceTables::webview_table(
    const shell::WebViewRef& webview) {
  std::lock_guard lock(mutex_);
  // A new id first gets a null pointer here, which the next line replaces.
  auto& table = webviews_[webview.id];
  if (!table) table = std::make_shared<NativeResourceTable>(random_);
  return table;
}

std::shared_ptr<NativeResourceTable> ResourceTables::window_table(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) {
    it = windows_.emplace(std::string(label), std::make_shared<NativeResourceTable>(random_)).first;
  }
  return it->second;
}

std::shared_ptr<NativeResourceTable> ResourceTables::find_webview_table(
    const shell::WebViewRef& webview) const {
  std::lock_guard lock(mutex_);
  auto it = webviews_.find(webview.id);
  return it == webviews_.end() ? nullptr : it->second;
}

std::shared_ptr<NativeResourceTable> ResourceTables::find_window_table(
    std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

void ResourceTables::drop_webview(const shell::WebViewRef& webview) {
  std::shared_ptr<NativeResourceTable> dropped;  // released after the lock
  std::lock_guard lock(mutex_);
  auto it = webviews_.find(webview.id);
  if (it == webviews_.end()) return;
  dropped = std::move(it->second);
  webviews_.erase(it);
}

void ResourceTables::drop_window(std::string_view label) {
  std::shared_ptr<NativeResourceTable> dropped;
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return;
  dropped = std::move(it->second);
  windows_.erase(it);
}

}  // namespace quenora::commands
