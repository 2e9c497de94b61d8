// Channel references ("__CHANNEL__:<id>") and the fetch command's id header.
#include "bridge/channel.hpp"
#include "fuzz_support.hpp"
#include "support/text.hpp"

using namespace quenora;

int quenora_fuzz_channel(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);

  if (is_visible_ascii(text)) {
    if (auto id = parse_decimal_u32(text)) {
      // The numbers are compared, not the texts, so the input need not be spelled the way
      // std::to_string writes it.
      auto again = parse_decimal_u32(std::to_string(*id));
      fuzz::check(again == id, "a fetch id reads back from its decimal text");
    }
  }

  auto ref = json_decode::decode<bridge::ChannelRef>(Json(std::string(text)));
  if (ref) {
    // The second reference is rebuilt from the prefix and the decoded id alone, so an id that lost
    // information would show here.
    auto again = json_decode::decode<bridge::ChannelRef>(
        Json(std::string(bridge::kChannelPrefix) + std::to_string(ref->id)));
    fuzz::check(again.has_value() && *again == *ref, "a channel reference reads back");
  } else {
    fuzz::check(!ref.error().empty(), "a refused channel names its problem");
  }
  // Here the input may be any JSON type, not just a string; the result is not checked.
  if (auto json = fuzz::page_json(text)) (void)json_decode::decode<bridge::ChannelRef>(*json);
  return 0;
}
