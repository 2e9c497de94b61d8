// Named command arguments and the typed decoder: one payload read by the
// parameter lists of a few representative commands. A payload that is not
// JSON is handed over as raw bytes, as an octet-stream body is.
#include "bridge/channel.hpp"
#include "bridge/command_args.hpp"
#include "bridge/event_bus.hpp"
#include "bridge/event_name.hpp"
#include "commands/image_value.hpp"
#include "fuzz_support.hpp"

using namespace quenora;
using bridge::Optional;
using bridge::Required;

namespace {

template <class Result>
void expect_reason(const Result& result) {
  if (!result) fuzz::check(!result.error().empty(), "a refused argument names its problem");
}

}  // namespace

int quenora_fuzz_command_args(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  bridge::InvokeBody body = bridge::RawBytes{std::string(text)};
  if (auto json = fuzz::page_json(text)) body = std::move(*json);

  expect_reason(bridge::decode_args("emit", body, Required<bridge::EventName>{"event"},
                                    Optional<Json>{"payload"}));
  expect_reason(bridge::decode_args("emit_to", body, Required<bridge::EventTarget>{"target"},
                                    Required<bridge::EventName>{"event"}));
  expect_reason(bridge::decode_args("listen", body, Required<std::string>{"event"},
                                    Required<bridge::ChannelRef>{"handler"},
                                    Optional<std::uint32_t>{"eventId"}));
  expect_reason(bridge::decode_args("set_size", body, Required<std::int32_t>{"width"},
                                    Optional<double>{"scale"}, Optional<bool>{"focus"}));
  expect_reason(bridge::decode_args("resolve", body, Required<std::vector<std::string>>{"paths"},
                                    Optional<std::uint64_t>{"rid"}, Optional<std::int8_t>{"n"}));
  expect_reason(bridge::decode_args("set_icon", body, Required<commands::ImageValue>{"value"}));
  expect_reason(bridge::decode_args("open", body, Required<Url>{"url"}));
  return 0;
}
