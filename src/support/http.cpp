#include "support/http.hpp"

#include <algorithm>

namespace quenora {
namespace {
bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}
}  // namespace

const std::string* Headers::find(std::string_view name) const {
  for (const auto& [key, value] : items_) {
    if (iequals(key, name)) return &value;
  }
  return nullptr;
}

void Headers::set(std::string name, std::string value) {
  std::erase_if(items_, [&](const auto& item) { return iequals(item.first, name); });
  items_.emplace_back(std::move(name), std::move(value));
}

}  // namespace quenora
