// Rendering of page-script templates.
//
// A template holds two kinds of markers, each replaced by plain string
// replacement of every occurrence:
//   __TEMPLATE_name__  a value marker: replaced by JSON.parse('…') around the
//                      value's compact JSON text, with every backslash and
//                      single quote in that text escaped by a backslash;
//   __RAW_name__       a raw marker: replaced by the given text verbatim.
// Markers are applied one after the other in the order given, each over the
// result of the previous one; a marker the template does not contain is
// simply not found.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/expected.hpp"
#include "support/json.hpp"

namespace quenora::bridge {

struct Marker {
  enum class Kind { value, raw };

  Kind kind = Kind::raw;
  std::string name;  // without the "__TEMPLATE_"/"__RAW_" frame
  Json value;        // Kind::value
  std::string text;  // Kind::raw

  static Marker of_value(std::string name, Json value);
  static Marker of_raw(std::string name, std::string text);

  // The marker as written in a template: "__TEMPLATE_name__" or "__RAW_name__".
  std::string token() const;
};

// `json_text` with every backslash and single quote preceded by a backslash,
// so it can sit inside a single-quoted script string.
std::string escape_single_quoted(std::string_view json_text);

// JSON.parse('…') around an already serialised JSON text (escaped as above).
std::string json_parse_expression(std::string_view json_text);

// The script expression that rebuilds `value` in the page. Fails with the
// serialiser's message when the value cannot be written as JSON (a string
// that is not valid UTF-8).
Expected<std::string, std::string> value_expression(const Json& value);

// Replaces every occurrence of `from` in `text` with `to`, scanning forward
// past each inserted copy.
void replace_all(std::string& text, std::string_view from, std::string_view to);

// Renders `template_text` with `markers`, in order. Fails only when a value
// cannot be serialised.
Expected<std::string, std::string> render(std::string_view template_text,
                                          const std::vector<Marker>& markers);

}  // namespace quenora::bridge
