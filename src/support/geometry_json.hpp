// Result shapes of geometry as pages read them: {"width","height"} and
// {"x","y"}, in that order (not the byte order of the names).
#pragma once

#include <cstdint>

#include "support/json_text.hpp"

namespace quenora {

inline nlohmann::ordered_json size_value(std::uint32_t width, std::uint32_t height) {
  nlohmann::ordered_json value;
  value["width"] = width;
  value["height"] = height;
  return value;
}

inline nlohmann::ordered_json position_value(std::int32_t x, std::int32_t y) {
  nlohmann::ordered_json value;
  value["x"] = x;
  value["y"] = y;
  return value;
}

inline JsonText size_json(std::uint32_t width, std::uint32_t height) {
  return JsonText::of(size_value(width, height));
}

inline JsonText position_json(std::int32_t x, std::int32_t y) {
  return JsonText::of(position_value(x, y));
}

}  // namespace quenora
