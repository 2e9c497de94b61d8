#include "commands/window_values.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "bridge/page_json.hpp"
#include "support/geometry_json.hpp"
#include "support/text.hpp"

namespace quenora::commands {

namespace {

// Converting a double that is outside the integer's range is undefined behaviour, so both limits
// are tested before the cast. As std::uint32_t, -5.0 gives 0 and 5e9 gives 4294967295.
template <class Int>
Int clamped(double value) {
  constexpr double low = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double high = static_cast<double>(std::numeric_limits<Int>::max());
  // NaN compares false with both limits and would otherwise reach the cast.
  if (std::isnan(value)) return 0;
  if (value <= low) return std::numeric_limits<Int>::min();
  if (value >= high) return std::numeric_limits<Int>::max();
  return static_cast<Int>(value);
}

// std::round rounds half away from zero, as the window system does.
template <class Int>
Int device_pixels(double logical, double scale_factor) {
  // Rounding comes before clamping, so the cast only ever sees a whole number: 101 logical pixels
  // at a scale of 1.5 are 151.5, which becomes 152.
  return clamped<Int>(std::round(logical * scale_factor));
}

}  // namespace

// Each side is scaled and rounded on its own. The unsigned target turns a negative logical size
// into 0.
host::PhysicalSize to_physical(const Size& size, double scale_factor) {
  if (const auto* physical = std::get_if<host::PhysicalSize>(&size.value)) return *physical;
  const auto& logical = std::get<LogicalSize>(size.value);
  return {device_pixels<std::uint32_t>(logical.width, scale_factor),
          device_pixels<std::uint32_t>(logical.height, scale_factor)};
}

// Positions use a signed target, so points left of or above the origin survive: x = -100.5 at
// scale 1.0 becomes -101.
host::PhysicalPosition to_physical(const Position& position, double scale_factor) {
  if (const auto* physical = std::get_if<host::PhysicalPosition>(&position.value)) {
    return *physical;
  }
  const auto& logical = std::get<shell::LogicalPosition>(position.value);
  return {device_pixels<std::int32_t>(logical.x, scale_factor),
          device_pixels<std::int32_t>(logical.y, scale_factor)};
}

std::int32_t to_physical(const PixelUnit& unit, double scale_factor) {
  if (const auto* physical = std::get_if<PixelUnit::Physical>(&unit.value)) {
    return physical->pixels;
  }
  return device_pixels<std::int32_t>(std::get<PixelUnit::Logical>(unit.value).pixels, scale_factor);
}

// The result is not rounded, so a round trip need not return the starting value: 101 logical at
// 1.5 becomes 152 physical, which comes back as about 101.33. The scale factor must not be zero,
// or the division gives infinity or NaN.
LogicalSize to_logical(const Size& size, double scale_factor) {
  if (const auto* logical = std::get_if<LogicalSize>(&size.value)) return *logical;
  const auto& physical = std::get<host::PhysicalSize>(size.value);
  return {physical.width / scale_factor, physical.height / scale_factor};
}

double to_logical(const PixelUnit& unit, double scale_factor) {
  if (const auto* logical = std::get_if<PixelUnit::Logical>(&unit.value)) return logical->pixels;
  return std::get<PixelUnit::Physical>(unit.value).pixels / scale_factor;
}

// With kSizeConstraintsOnce, the path "value" and member "minWidth" give true. A repeated
// "Physical" inside minWidth has a two-step path and gives false. Several records may name the
// same argument; the search goes on through all of them until one lists the member.
bool must_be_unique(std::span<const UniqueArgumentMembers> records,
                    std::span<const bridge::JsonStep> object_path, std::string_view member) {
  // Only an object held directly by a named argument qualifies. Testing the size first also keeps
  // object_path[0] from being read for the empty path of the payload itself.
  if (object_path.size() != 1 || object_path[0].in_array) return false;
  for (const auto& record : records) {
    if (object_path[0].key != record.argument) continue;
    for (auto name : record.members) {
      if (name == member) return true;
    }
  }
  return false;
}

// The comparison is made in 64 bits, before narrowing; cast first, 4294967297 would turn into 1
// instead of 100.
std::uint32_t shown_progress(std::uint64_t progress) {
  return progress > 100 ? 100 : static_cast<std::uint32_t>(progress);
}

// The point is already in device pixels, so a scale of 1.0 only borrows the rounding and clamping:
// 2.5 becomes 3 and NaN becomes 0.
host::PhysicalPosition to_pixel(ScreenPoint point) {
  return {device_pixels<std::int32_t>(point.x, 1.0), device_pixels<std::int32_t>(point.y, 1.0)};
}

std::optional<std::size_t> monitor_containing(std::span<const host::Monitor> monitors,
                                              host::PhysicalPosition point) {
  // 64-bit sums: a monitor at the far end of the i32 range cannot wrap.
  const std::int64_t x = point.x;
  const std::int64_t y = point.y;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const auto& m = monitors[i];
    const std::int64_t left = m.position.x;
    const std::int64_t top = m.position.y;
    // Excluding the far edges gives a shared border to one monitor only: with widths of 1920
    // starting at 0 and 1920, x = 1919 is on the first and x = 1920 on the second. A monitor with
    // no width or height contains no point.
    if (x >= left && x < left + m.size.width && y >= top && y < top + m.size.height) return i;
  }
  return std::nullopt;
}

namespace {

nlohmann::ordered_json monitor_value(const host::Monitor& monitor) {
  nlohmann::ordered_json value;
  // A monitor without a name still gets the member, as null, so the object has the same members
  // for every monitor.
  value["name"] = monitor.name ? nlohmann::ordered_json(*monitor.name) : nullptr;
  value["size"] = size_value(monitor.size.width, monitor.size.height);
  value["position"] = position_value(monitor.position.x, monitor.position.y);
  // This reference points into value's own storage. Adding another member to value may move that
  // storage, so the work area must be filled in completely before scaleFactor is added.
  nlohmann::ordered_json& work_area = value["workArea"];
  work_area["position"] =
      position_value(monitor.work_area_position.x, monitor.work_area_position.y);
  work_area["size"] = size_value(monitor.work_area_size.width, monitor.work_area_size.height);
  value["scaleFactor"] = monitor.scale_factor;
  return value;
}

}  // namespace

JsonText cursor_position_json(const host::CursorPosition& cursor) {
  nlohmann::ordered_json value;
  value["x"] = cursor.x;
  value["y"] = cursor.y;
  return JsonText::of(value);
}

JsonText monitor_json(const host::Monitor& monitor) { return JsonText::of(monitor_value(monitor)); }

JsonText monitor_json(const std::optional<host::Monitor>& monitor) {
  return monitor ? monitor_json(*monitor) : JsonText();
}

JsonText monitors_json(std::span<const host::Monitor> monitors) {
  // Starting from an explicit array makes an empty monitor list come out as [] rather than null.
  nlohmann::ordered_json value = nlohmann::ordered_json::array();
  for (const auto& monitor : monitors) value.push_back(monitor_value(monitor));
  return JsonText::of(value);
}

Expected<void, std::string> check_icon_pixels(const RgbaImage& image) {
  const std::string dimensions = std::to_string(image.width) + "x" + std::to_string(image.height);
  // This test has to stand on its own: a 0x0 image with an empty buffer would satisfy the length
  // comparison below.
  if (image.width == 0 || image.height == 0) {
    return Unexpected("invalid icon: a " + dimensions + " image has no pixels");
  }
  // Two u32 factors always fit a u64; the factor 4 may not.
  const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
  // Dividing the limit avoids the overflow being tested for. An image of 2147483648x2147483648 has
  // 2^62 pixels, one more than the quotient, and is refused.
  if (pixels > std::numeric_limits<std::uint64_t>::max() / 4) {
    return Unexpected("invalid icon: a " + dimensions + " image is too large");
  }
  const std::uint64_t expected = pixels * 4;
  // The length must match exactly, so surplus bytes fail as well: a 16x16 image needs 1024.
  if (image.rgba.size() != expected) {
    return Unexpected("invalid icon: a " + dimensions + " image needs " + std::to_string(expected) +
                      " bytes of RGBA data, but " + std::to_string(image.rgba.size()) +
                      " were given");
  }
  return {};
}

}  // namespace quenora::commands

namespace quenora::json_decode {

using namespace commands;

namespace {

enum class Unit { physical, logical };
constexpr EnumNames<Unit> kUnitNames{"Physical", "Logical"};

// The unit an externally tagged value names, and the value it holds.
Expected<std::pair<Unit, const Json*>, Error> tagged_unit(const Json& value) {
  auto unit_of = [](const std::string& name) -> Expected<Unit, Error> {
    if (auto unit = kUnitNames.find(name)) return *unit;
    return Unexpected(unknown_variant(name, kUnitNames));
  };
  if (value.is_string()) {
    // Only the name, without the value it must carry.
    auto unit = unit_of(value.get_ref<const std::string&>());
    if (!unit) return Unexpected(std::move(unit).error());
    return Unexpected(Error("invalid type: unit variant, expected newtype variant"));
  }
  if (!value.is_object()) return Unexpected(invalid_type(value, "string or map"));
  if (value.size() != 1) return Unexpected(invalid_value(value, "map with a single key"));
  auto member = value.begin();
  auto unit = unit_of(member.key());
  if (!unit) return Unexpected(std::move(unit).error());
  return std::pair<Unit, const Json*>{*unit, &*member};
}

// The order of entries in these tables is also the order of the array form: [800, 600] reads as
// width 800, height 600.
constexpr RecordField<host::PhysicalSize> kPhysicalSizeFields[] = {
    required_field<&host::PhysicalSize::width>("width"),
    required_field<&host::PhysicalSize::height>("height"),
};
constexpr RecordField<LogicalSize> kLogicalSizeFields[] = {
    required_field<&LogicalSize::width>("width"),
    required_field<&LogicalSize::height>("height"),
};
constexpr RecordField<host::PhysicalPosition> kPhysicalPositionFields[] = {
    required_field<&host::PhysicalPosition::x>("x"),
    required_field<&host::PhysicalPosition::y>("y"),
};
constexpr RecordField<ScreenPoint> kScreenPointFields[] = {
    required_field<&ScreenPoint::x>("x"),
    required_field<&ScreenPoint::y>("y"),
};
// The keys come from kSizeConstraintKeys, which the duplicate-member rule uses too, so both agree
// on the names. Each index must stay paired with its field.
constexpr RecordField<SizeConstraints> kSizeConstraintsFields[] = {
    field<&SizeConstraints::min_width>(kSizeConstraintKeys[0]),
    field<&SizeConstraints::min_height>(kSizeConstraintKeys[1]),
    field<&SizeConstraints::max_width>(kSizeConstraintKeys[2]),
    field<&SizeConstraints::max_height>(kSizeConstraintKeys[3]),
};
constexpr RecordField<ProgressState> kProgressStateFields[] = {
    field<&ProgressState::status>("status"),
    field<&ProgressState::progress>("progress"),
};

// The members of `object` that `fields` reads, for records that ignore the rest.
template <class Record>
Json known_members(const Json& object, std::span<const RecordField<Record>> fields) {
  // The result is a new object with copies of the matching members; the page's value is left
  // untouched.
  Json out = Json::object();
  for (auto it = object.begin(); it != object.end(); ++it) {
    for (const auto& f : fields) {
      if (f.answers_to(it.key())) {
        out[it.key()] = *it;
        break;
      }
    }
  }
  return out;
}

}  // namespace

// The tag alone decides which record is read, and the unit is kept in the variant: {"Logical":
// [800, 600]} yields a LogicalSize, with no scaling yet.
Expected<Size, Error> Decode<Size>::from(const Json& value) {
  auto tagged = tagged_unit(value);
  if (!tagged) return Unexpected(std::move(tagged).error());
  const Json& inner = *tagged->second;
  if (tagged->first == Unit::physical) {
    auto size = decode_record<host::PhysicalSize>(inner, "PhysicalSize", kPhysicalSizeFields,
                                                  SequenceForm::positional);
    if (!size) return Unexpected(std::move(size).error());
    return Size{*size};
  }
  auto size = decode_record<LogicalSize>(inner, "LogicalSize", kLogicalSizeFields,
                                         SequenceForm::positional);
  if (!size) return Unexpected(std::move(size).error());
  return Size{*size};
}

Expected<Position, Error> Decode<Position>::from(const Json& value) {
  auto tagged = tagged_unit(value);
  if (!tagged) return Unexpected(std::move(tagged).error());
  const Json& inner = *tagged->second;
  if (tagged->first == Unit::physical) {
    auto position = decode_record<host::PhysicalPosition>(
        inner, "PhysicalPosition", kPhysicalPositionFields, SequenceForm::positional);
    if (!position) return Unexpected(std::move(position).error());
    return Position{*position};
  }
  // The logical form uses the decoder of shell::LogicalPosition, so its accepted forms and error
  // texts are set there, not by a table here.
  auto position = decode<shell::LogicalPosition>(inner);
  if (!position) return Unexpected(std::move(position).error());
  return Position{*position};
}

Expected<PixelUnit, Error> Decode<PixelUnit>::from(const Json& value) {
  auto tagged = tagged_unit(value);
  if (!tagged) return Unexpected(std::move(tagged).error());
  const Json& inner = *tagged->second;
  if (tagged->first == Unit::physical) {
    auto pixels = decode<std::int32_t>(inner);
    if (!pixels) return Unexpected(std::move(pixels).error());
    return PixelUnit::physical(*pixels);
  }
  auto pixels = decode<double>(inner);
  if (!pixels) return Unexpected(std::move(pixels).error());
  return PixelUnit::logical(*pixels);
}

Expected<SizeConstraints, Error> Decode<SizeConstraints>::from(const Json& value) {
  constexpr std::string_view name = "WindowSizeConstraints";
  const std::span<const RecordField<SizeConstraints>> fields(kSizeConstraintsFields);
  // Only an object can carry extra members, so only an object is filtered. Arrays and other values
  // go to decode_record as they are, which reports errors about their type or length.
  if (value.is_object()) {
    return decode_record<SizeConstraints>(known_members(value, fields), name, fields);
  }
  return decode_record<SizeConstraints>(value, name, fields, SequenceForm::positional);
}

Expected<CursorIcon, Error> Decode<CursorIcon>::from(const Json& value) {
  if (!value.is_string()) return Unexpected(invalid_type(value, "a string"));
  const std::string name = ascii_lower(value.get_ref<const std::string&>());
  return kCursorIconNames.find(name).value_or(CursorIcon::default_icon);
}

Expected<UserAttention, Error> Decode<UserAttention>::from(const Json& value) {
  if (!value.is_object()) {
    return Unexpected(invalid_type(value, "internally tagged enum UserAttentionType"));
  }
  auto type = value.find("type");
  if (type == value.end()) return Unexpected(missing_field("type"));
  if (!type->is_string()) return Unexpected(invalid_type(*type, "variant identifier"));
  const auto& name = type->get_ref<const std::string&>();
  if (auto attention = kUserAttentionNames.find(name)) return *attention;
  return Unexpected(unknown_variant(name, kUserAttentionNames));
}

Expected<ProgressStatus, Error> Decode<ProgressStatus>::from(const Json& value) {
  return decode_named(value, "ProgressBarStatus", kProgressStatusNames);
}

// Objects are filtered as for SizeConstraints, but no positional form is requested for other
// values.
Expected<ProgressState, Error> Decode<ProgressState>::from(const Json& value) {
  constexpr std::string_view name = "ProgressBarState";
  const std::span<const RecordField<ProgressState>> fields(kProgressStateFields);
  if (value.is_object()) {
    return decode_record<ProgressState>(known_members(value, fields), name, fields);
  }
  return decode_record<ProgressState>(value, name, fields);
}

Expected<ResizeDirection, Error> Decode<ResizeDirection>::from(const Json& value) {
  return decode_named(value, "ResizeDirection", kResizeDirectionNames);
}

// Coordinates are read as doubles, so fractions are accepted here; to_pixel does the rounding
// later.
Expected<ScreenPoint, Error> Decode<ScreenPoint>::from(const Json& value) {
  return decode_record<ScreenPoint>(value, "PhysicalPosition", kScreenPointFields,
                                    SequenceForm::positional);
}

Expected<ScreenCoordinate, Error> Decode<ScreenCoordinate>::from(const Json& value) {
  constexpr auto low = std::numeric_limits<std::int32_t>::min();
  constexpr auto high = std::numeric_limits<std::int32_t>::max();
  // Each JSON number type is handled separately, so integers are clamped in their own 64-bit type
  // without passing through double. An unsigned 3000000000 becomes 2147483647, and the float -2.9
  // becomes -2.
  switch (value.type()) {
    case Json::value_t::number_unsigned: {
      const auto v = value.get_ref<const Json::number_unsigned_t&>();
      return ScreenCoordinate{v > static_cast<std::uint64_t>(high) ? high
                                                                   : static_cast<std::int32_t>(v)};
    }
    case Json::value_t::number_integer: {
      const auto v = value.get_ref<const Json::number_integer_t&>();
      return ScreenCoordinate{v < low ? low : v > high ? high : static_cast<std::int32_t>(v)};
    }
    case Json::value_t::number_float:
      // Clamped first, so the truncation cannot overflow.
      return ScreenCoordinate{clamped<std::int32_t>(value.get_ref<const Json::number_float_t&>())};
    default:
      // Strings, null, booleans, arrays and objects all end here and count as 0 rather than as an
      // error.
      return ScreenCoordinate{0};
  }
}

}  // namespace quenora::json_decode
