#include "support/geometry_json.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace quenora {
namespace {

// Pages read {"width","height"} and {"x","y"} in that order, whatever the
// byte order of the names.
TEST(GeometryJson, MembersInTheOrderThePageReads) {
  constexpr auto kI32Min = std::numeric_limits<std::int32_t>::min();
  constexpr auto kI32Max = std::numeric_limits<std::int32_t>::max();
  constexpr auto kU32Max = std::numeric_limits<std::uint32_t>::max();
  EXPECT_EQ(position_json(-5, 7).str(), R"({"x":-5,"y":7})");
  EXPECT_EQ(position_json(kI32Min, kI32Max).str(), R"({"x":-2147483648,"y":2147483647})");
  EXPECT_EQ(size_json(kU32Max, 0).str(), R"({"width":4294967295,"height":0})");

  nlohmann::ordered_json nested;
  nested["size"] = size_value(3, 4);
  nested["position"] = position_value(1, 2);
  EXPECT_EQ(JsonText::of(nested).str(),
            R"({"size":{"width":3,"height":4},"position":{"x":1,"y":2}})");
}

}  // namespace
}  // namespace quenora
