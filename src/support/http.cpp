/*
 * Finds and replaces headers by a linear scan that ignores ASCII case.
 */
#include "support/http.hpp"

#include <algorithm>

#include "support/text.hpp"

namespace quenora {

// The pointer refers into the list, so a later set or add can invalidate it.
const std::string* Headers::find(std::string_view name) const {
  for (const auto& [key, value] : items_) {
    if (ascii_iequals(key, name)) return &value;
  }
  return nullptr;
}

void Headers::set(std::string name, std::string value) {
  // Must run before name is moved from; the new entry goes last.
  std::erase_if(items_, [&](const auto& item) { return ascii_iequals(item.first, name); });
  items_.emplace_back(std::move(name), std::move(value));
}

}  // namespace quenora
