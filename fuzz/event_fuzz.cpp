// Event names and event targets. The whole input is tried as a name; read as
// JSON it is decoded as a name and as a target.
#include "bridge/event_bus.hpp"
#include "bridge/event_name.hpp"
#include "fuzz_support.hpp"

using namespace quenora;

int quenora_fuzz_event(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  const bool valid = bridge::is_valid_event_name(text);
  auto decoded = json_decode::decode<bridge::EventName>(Json(std::string(text)));
  fuzz::check(decoded.has_value() == valid, "the name decoder follows the name rule");
  if (decoded) fuzz::check(decoded->value == text, "a decoded name keeps its text");

  if (auto json = fuzz::page_json(text)) {
    (void)json_decode::decode<bridge::EventName>(*json);
    (void)json_decode::decode<bridge::EventTarget>(*json);
  }
  return 0;
}
