// The one JSON type of the system. Objects are std::map based, so members are
// kept in byte order of their names, and a repeated name keeps its last value:
// the bridge relies on both when it re-serializes page payloads.
#pragma once

#include <nlohmann/json.hpp>

namespace quenora {
using Json = nlohmann::json;
}  // namespace quenora
