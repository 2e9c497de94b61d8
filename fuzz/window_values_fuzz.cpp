// The value types of the window commands: one JSON input read as each of them,
// and the logical values turned into device pixels at a few scale factors.
#include <limits>

#include "commands/window_values.hpp"
#include "fuzz_support.hpp"

using namespace quenora;
using namespace quenora::commands;

namespace {

constexpr double kScales[] = {
    1.0, 1.25, 2.0, 0.0, -1.0, 1e300, std::numeric_limits<double>::quiet_NaN()};

}  // namespace

int quenora_fuzz_window_values(const std::uint8_t* data, std::size_t size) {
  auto json = fuzz::page_json(fuzz::as_text(data, size));
  if (!json) return 0;

  if (auto value = json_decode::decode<Size>(*json)) {
    for (double scale : kScales) (void)to_physical(*value, scale);
  }
  if (auto value = json_decode::decode<Position>(*json)) {
    for (double scale : kScales) (void)to_physical(*value, scale);
  }
  if (auto value = json_decode::decode<PixelUnit>(*json)) {
    for (double scale : kScales) (void)to_physical(*value, scale);
  }
  if (auto value = json_decode::decode<SizeConstraints>(*json)) {
    fuzz::check(*value == *value, "decoded constraints equal themselves");
  }
  (void)json_decode::decode<CursorIcon>(*json);
  (void)json_decode::decode<UserAttention>(*json);
  (void)json_decode::decode<std::optional<UserAttention>>(*json);
  (void)json_decode::decode<ProgressStatus>(*json);
  if (auto value = json_decode::decode<ProgressState>(*json)) {
    if (value->progress) (void)shown_progress(*value->progress);
  }
  (void)json_decode::decode<ResizeDirection>(*json);
  if (auto value = json_decode::decode<ScreenPoint>(*json)) (void)to_pixel(*value);
  (void)json_decode::decode<ScreenCoordinate>(*json);
  return 0;
}
