// Menu payloads: the options of a new menu or item and the elements of an
// items array, down to predefined items, icons and accelerators.
#include "commands/menu/accelerator.hpp"
#include "commands/menu/menu_payload.hpp"
#include "fuzz_support.hpp"

using namespace quenora;
using namespace quenora::commands;

int quenora_fuzz_menu_payload(const std::uint8_t* data, std::size_t size) {
  auto json = fuzz::page_json(fuzz::as_text(data, size));
  if (!json) return 0;
  (void)json_decode::decode<MenuKind>(*json);
  (void)json_decode::decode<PredefinedValue>(*json);
  (void)json_decode::decode<PredefinedValue>(Json{{"About", *json}});
  (void)json_decode::decode<IconValue>(*json);
  (void)json_decode::decode<MenuItemRef>(*json);
  (void)json_decode::decode<MenuItemPayload>(*json);
  (void)json_decode::decode<std::vector<MenuItemPayload>>(*json);
  if (auto options = json_decode::decode<MenuItemOptions>(*json)) {
    if (options->accelerator) (void)parse_accelerator(*options->accelerator);
  }
  return 0;
}
