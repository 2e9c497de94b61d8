/*
 * Fills page-script templates by turning each marker into its token and substituting it in a
 * working copy of the text. Values pass through JSON serialisation and quoting first, while raw
 * text goes in unchanged.
 */
#include "bridge/script_template.hpp"

#include <exception>
#include <utility>

namespace quenora::bridge {

Marker Marker::of_value(std::string name, Json value) {
  Marker m;
  m.kind = Kind::value;
  m.name = std::move(name);
  m.value = std::move(value);
  return m;
}

Marker Marker::of_raw(std::string name, std::string text) {
  Marker m;
  m.kind = Kind::raw;
  m.name = std::move(name);
  m.text = std::move(text);
  return m;
}

std::string Marker::token() const {
  return (kind == Kind::value ? "__TEMPLATE_" : "__RAW_") + name + "__";
}

std::string escape_single_quoted(std::string_view json_text) {
  std::string out;
  out.reserve(json_text.size() + json_text.size() / 8 + 2);
  for (char c : json_text) {
    // JSON's own escapes must survive the script string: a \n escape becomes \\n, which the script
    // reads back as \n for JSON.parse. A quote in it's becomes it\'s.
    if (c == '\\' || c == '\'') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

std::string json_parse_expression(std::string_view json_text) {
  return "JSON.parse('" + escape_single_quoted(json_text) + "')";
}

Expected<std::string, std::string> value_expression(const Json& value) {
  try {
    return json_parse_expression(value.dump());
  } catch (const std::exception& e) {
    return Unexpected(std::string(e.what()));
  }
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // An empty pattern matches at every position, so the loop would not end.
  if (from.empty()) return;
  std::size_t pos = text.find(from);
  while (pos != std::string::npos) {
    text.replace(pos, from.size(), to);
    // Resuming after the inserted text keeps a replacement that contains `from` from being
    // expanded again without end.
    pos = text.find(from, pos + to.size());
  }
}

Expected<std::string, std::string> render(std::string_view template_text,
                                          const std::vector<Marker>& markers) {
  std::string out(template_text);
  for (const Marker& m : markers) {
    if (m.kind == Marker::Kind::raw) {
      replace_all(out, m.token(), m.text);
      continue;
    }
    auto expr = value_expression(m.value);
    // The partly filled text is discarded on failure.
    if (!expr) return Unexpected(std::move(expr).error());
    replace_all(out, m.token(), *expr);
  }
  return out;
}

}  // namespace quenora::bridge
