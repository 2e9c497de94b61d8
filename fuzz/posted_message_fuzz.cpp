// The message channel's reader of one posted string.
#include "bridge/message_transport.hpp"
#include "fuzz_support.hpp"

using namespace quenora;

// A refusal must carry a non-empty error text; an accepted JSON body is also written out again,
// which walks the whole parsed value.
int quenora_fuzz_posted_message(const std::uint8_t* data, std::size_t size) {
  auto message = bridge::parse_posted_message(fuzz::as_text(data, size));
  if (!message) {
    fuzz::check(!message.error().empty(), "a refused message names its problem");
    return 0;
  }
  if (const Json* body = std::get_if<Json>(&message->request.body)) (void)body->dump();
  return 0;
}
