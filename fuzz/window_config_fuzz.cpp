// Window records as a page hands them to create a window.
#include "fuzz_support.hpp"
#include "shell/window_config.hpp"

using namespace quenora;

int quenora_fuzz_window_config(const std::uint8_t* data, std::size_t size) {
  auto json = fuzz::page_json(fuzz::as_text(data, size));
  if (!json) return 0;
  auto config = json_decode::decode<shell::WindowConfig>(*json);
  if (!config) {
    fuzz::check(!config.error().empty(), "a refused record names its problem");
    return 0;
  }
  fuzz::check(*config == *config, "a decoded record equals itself");
  return 0;
}
