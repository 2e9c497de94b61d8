/*
 * Builds the source text that hands a value to a page callback: the argument is pasted in
 * unescaped, so it must already be a JavaScript expression, which callback_argument makes from
 * JSON text and byte_array_json from raw bytes.
 */
#include "bridge/callback_script.hpp"

namespace quenora::bridge {

std::string run_callback_script(std::uint32_t callback, std::string_view argument) {
  std::string script = "window.__KAVRA_INTERNALS__.runCallback(";
  script.reserve(script.size() + argument.size() + 16);
  script += std::to_string(callback);
  script += ", ";
  script += argument;
  script += ')';
  return script;
}

std::string byte_array_json(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 4 + 2);
  out += '[';
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) out += ',';
    // The cast keeps bytes from 128 up positive where char is signed: 0xFF gives 255, not -1.
    out += std::to_string(static_cast<unsigned char>(bytes[i]));
  }
  out += ']';
  return out;
}

std::string callback_argument(std::string_view json, std::size_t literal_limit) {
  // Exactly 10240 bytes still goes as a literal, and so does a string or number of any length.
  if (json.size() <= kJsonParseThreshold || !(json.starts_with('{') || json.starts_with('['))) {
    return std::string(json);
  }
  std::size_t escaped_size = json.size();
  for (char c : json) {
    if (c == '\\' || c == '\'') ++escaped_size;
  }
  // Each backslash or quote costs one more character, so the limit is tested on the escaped size.
  if (escaped_size > literal_limit) return std::string(json);

  std::string argument;
  argument.reserve(escaped_size + 14);
  argument += "JSON.parse('";
  for (char c : json) {
    if (c == '\\' || c == '\'') argument += '\\';
    argument += c;
  }
  argument += "')";
  return argument;
}

std::string json_callback_script(std::uint32_t id, std::string_view json) {
  return run_callback_script(id, callback_argument(json));
}

}  // namespace quenora::bridge
