// The value types of the window commands: one JSON input read as each of them,
// and the logical values turned into device pixels at a few scale factors.
#include <limits>
#include <variant>

#include "commands/window_values.hpp"
#include "fuzz_support.hpp"

using namespace quenora;
using namespace quenora::commands;

namespace {

// After the ordinary factors come zero, a negative, a huge one and NaN, so the conversions also
// meet products that are out of range or not numbers: 2 at 1e300 is far beyond a 32-bit pixel
// count.
constexpr double kScales[] = {
    1.0, 1.25, 2.0, 0.0, -1.0, 1e300, std::numeric_limits<double>::quiet_NaN()};

// A refusal is in one of the decoders' known forms.
template <class T>
void check_refusal(const Expected<T, json_decode::Error>& value) {
  if (!value) {
    // No texts of a decoder's own are passed, so the error has to match one of the shared shapes.
    fuzz::check(fuzz::is_decode_error(value.error()), "a refused value names its problem");
  }
}

}  // namespace

// One JSON value goes to each decoder in turn, and a refusal by one does not stop the others.
int quenora_fuzz_window_values(const std::uint8_t* data, std::size_t size) {
  auto json = fuzz::page_json(fuzz::as_text(data, size));
  if (!json) return 0;

  auto size_value = json_decode::decode<Size>(*json);
  check_refusal(size_value);
  if (size_value) {
    for (double scale : kScales) {
      const host::PhysicalSize physical = to_physical(*size_value, scale);
      // Only a value given in device pixels has a known answer. For other values the conversion
      // still runs at each scale, but its result is not compared.
      if (auto* given = std::get_if<host::PhysicalSize>(&size_value->value)) {
        fuzz::check(physical == *given, "a physical size passes unchanged at any scale");
      }
    }
  }
  auto position = json_decode::decode<Position>(*json);
  check_refusal(position);
  if (position) {
    for (double scale : kScales) {
      const host::PhysicalPosition physical = to_physical(*position, scale);
      if (auto* given = std::get_if<host::PhysicalPosition>(&position->value)) {
        fuzz::check(physical == *given, "a physical position passes unchanged at any scale");
      }
    }
  }
  auto unit = json_decode::decode<PixelUnit>(*json);
  check_refusal(unit);
  if (unit) {
    for (double scale : kScales) {
      const std::int32_t physical = to_physical(*unit, scale);
      if (auto* given = std::get_if<PixelUnit::Physical>(&unit->value)) {
        fuzz::check(physical == given->pixels, "a physical length passes unchanged at any scale");
      }
    }
  }
  auto constraints = json_decode::decode<SizeConstraints>(*json);
  check_refusal(constraints);
  // An input that is itself an array is left out, because the rebuild below looks members up by
  // key.
  if (constraints && json->is_object()) {
    // The record and the array of its four limits in order are one value.
    Json array = Json::array();
    // A missing key becomes null in its place, so later limits keep their positions: a record with
    // only the third key gives [null, null, x, null].
    for (std::string_view key : kSizeConstraintKeys) {
      auto member = json->find(std::string(key));
      array.push_back(member == json->end() ? Json(nullptr) : *member);
    }
    auto as_array = json_decode::decode<SizeConstraints>(array);
    fuzz::check(as_array.has_value() && *as_array == *constraints,
                "size limits read the same as a record and as an array");
  }
  check_refusal(json_decode::decode<CursorIcon>(*json));
  check_refusal(json_decode::decode<UserAttention>(*json));
  check_refusal(json_decode::decode<std::optional<UserAttention>>(*json));
  check_refusal(json_decode::decode<ProgressStatus>(*json));
  // Unlike its neighbours, this decoder's refusal is not held to the known forms; only an accepted
  // state is examined, and only if it has a progress value.
  if (auto value = json_decode::decode<ProgressState>(*json)) {
    if (value->progress) {
      fuzz::check(shown_progress(*value->progress) <= 100, "a shown progress is at most 100");
    }
  }
  check_refusal(json_decode::decode<ResizeDirection>(*json));
  // The conversion is run for its own sake: the pixel is discarded, and a refused point is passed
  // over without a check.
  if (auto value = json_decode::decode<ScreenPoint>(*json)) (void)to_pixel(*value);
  check_refusal(json_decode::decode<ScreenCoordinate>(*json));
  return 0;
}
