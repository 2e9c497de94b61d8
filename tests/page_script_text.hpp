// The scripts the shell evaluates in a page, as tests expect them: the
// callback call and the channel fetch built from their parts, and a delivery
// script read back into its parts. (The delivery script's full text is
// spelled out once, in the event-scripts tests.)
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace quenora::testing {

// window.__KAVRA_INTERNALS__.runCallback(<id>, <argument>)
inline std::string run_callback_script(std::uint32_t id, std::string_view argument) {
  return "window.__KAVRA_INTERNALS__.runCallback(" + std::to_string(id) + ", " +
         std::string(argument) + ")";
}

// The script that pulls parked data `data_id` with the channel fetch and
// hands `then_argument` (an expression of `response`) to callback `callback`.
inline std::string channel_fetch_script(std::uint32_t data_id, std::uint32_t callback,
                                        std::string_view then_argument = "response") {
  return "window.__KAVRA_INTERNALS__.invoke('plugin:__KAVRA_CHANNEL__|fetch', null, { headers: { "
         "'Kavra-Channel-Id': '" +
         std::to_string(data_id) + "' } }).then((response) => " +
         run_callback_script(callback, then_argument) + ").catch(console.error)";
}

// A delivery of one event to the listeners of a page.
struct Delivery {
  std::string event;
  std::string payload;  // JSON text as inserted
  std::vector<std::uint32_t> ids;
  friend bool operator==(const Delivery&, const Delivery&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Delivery& d) {
  out << "{event " << d.event << ", payload " << d.payload << ", ids [";
  for (std::size_t i = 0; i < d.ids.size(); ++i) out << (i ? "," : "") << d.ids[i];
  return out << "]}";
}

// The parts of a delivery script; nullopt for any other script.
inline std::optional<Delivery> read_delivery(const std::string& script) {
  static const std::regex shape(
      R"(\(function \(\) \{ const fn = window\['__internal_unstable_listeners_function_id__'\]; )"
      R"(fn && fn\(\{event: '(.*)', payload: (.*)\}, \[([0-9,]*)\]\) \}\)\(\))");
  std::smatch m;
  if (!std::regex_match(script, m, shape)) return std::nullopt;
  Delivery d{m[1], m[2], {}};
  const std::string list = m[3];
  for (std::size_t start = 0; start < list.size();) {
    auto end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    d.ids.push_back(static_cast<std::uint32_t>(std::stoul(list.substr(start, end - start))));
    start = end + 1;
  }
  return d;
}

}  // namespace quenora::testing
