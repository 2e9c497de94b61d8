// Window records as a page hands them to create a window.
#include "fuzz_support.hpp"
#include "shell/window_config.hpp"

using namespace quenora;

int quenora_fuzz_window_config(const std::uint8_t* data, std::size_t size) {
  auto json = fuzz::page_json(fuzz::as_text(data, size));
  if (!json) return 0;
  auto config = json_decode::decode<shell::WindowConfig>(*json);
  if (!config) {
    fuzz::check(fuzz::is_decode_error(
                    config.error(), {"data did not match any variant of untagged enum ",
                                     shell::kHexColorLengthError, "invalid digit found in string"}),
                "a refused record names its problem in a known form");
    return 0;
  }
  // Decoding is a pure function of the value.
  auto again = json_decode::decode<shell::WindowConfig>(*json);
  fuzz::check(again.has_value() && *again == *config, "a record decodes the same way twice");
  // The record takes no member it does not know: the same record with one
  // more member is refused, naming that member.
  if (json->is_object() && !json->contains("fuzzExtra")) {
    Json extended = *json;
    extended["fuzzExtra"] = nullptr;
    auto refused = json_decode::decode<shell::WindowConfig>(extended);
    fuzz::check(!refused && refused.error().starts_with("unknown field `fuzzExtra`, expected "),
                "an unknown member of an accepted record is refused by name");
  }
  return 0;
}
