/*
 * Turns the protocol's JSON descriptions of values into plain text: one line for the message, then
 * one for each stack frame. Both line builders fill a Message: value_text returns the text that
 * belongs in the line and, for an error, adds the frames to the Message's stack on the side.
 * Objects go on to properties_text or entries_text, which stay one level deep. lines_of puts the
 * line first, so the frames of several errors gather after it in argument order.
 */
#include "platform/chromium/console_format.hpp"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace quenora::host::chromium {
namespace {

// A missing key gives an empty string, so callers compare types and subtypes without checking
// first. What is no string comes out as its JSON text: true gives "true" and 4 gives "4".
std::string text_of(const Json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end()) return {};
  return found->is_string() ? found->get<std::string>() : found->dump();
}

std::string_view first_line(std::string_view text) { return text.substr(0, text.find('\n')); }

// One value inside an object or array (a PropertyPreview): its kind.
std::string property_text(const Json& property) {
  const std::string type = text_of(property, "type");
  const std::string subtype = text_of(property, "subtype");
  const std::string value = text_of(property, "value");
  if (type == "string") return "'" + value + "'";
  if (type == "function") return "ƒ";
  if (type == "accessor") return "(...)";
  if (type == "object") {
    if (subtype == "null") return "null";
    if (subtype == "error") return std::string(first_line(value));
    if (subtype.empty() && value == "Object") return "{…}";
  }
  return value;
}

// A key or value of a Map or Set entry (an ObjectPreview).
std::string entry_text(const Json& preview) {
  const std::string type = text_of(preview, "type");
  const std::string description = text_of(preview, "description");
  if (type == "string") return "'" + description + "'";
  if (type == "function") return "ƒ";
  if (type == "object" && text_of(preview, "subtype").empty() && description == "Object") {
    return "{…}";
  }
  return description;
}

bool is_index(const std::string& name) {
  return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

// "a: 1, b: 'x', …" or, for arrays, "1, 'x', …".
std::string properties_text(const Json& preview, bool array) {
  std::string out;
  for (const auto& property : preview.value("properties", Json::array())) {
    if (!property.is_object()) continue;
    if (!out.empty()) out += ", ";
    const std::string name = text_of(property, "name");
    // In an array only the indexes lose their name, so an extra property stays recognisable: [1,
    // 2, extra: 3].
    if (!array || !is_index(name)) out += name + ": ";
    out += property_text(property);
  }
  if (preview.value("overflow", false)) out += out.empty() ? "…" : ", …";
  return out;
}

std::string entries_text(const Json& preview, bool map) {
  std::string out;
  for (const auto& entry : preview.value("entries", Json::array())) {
    if (!entry.is_object()) continue;
    if (!out.empty()) out += ", ";
    // A Set's entries have no key, so only a Map asks for one. A missing part becomes an empty
    // object, which entry_text writes as nothing.
    if (map) out += entry_text(entry.value("key", Json::object())) + " => ";
    out += entry_text(entry.value("value", Json::object()));
  }
  if (preview.value("overflow", false)) out += out.empty() ? "…" : ", …";
  return out;
}

// ƒ name() from a function's source text; class Name for a class.
std::string function_text(std::string_view source) {
  if (source.starts_with("async ")) source.remove_prefix(6);
  // Skips spaces and a generator's star, then stops at a space, parenthesis or brace: "function*
  // gen(a)" gives gen, "class A extends B {" gives A and "class {" gives an empty name.
  auto name_after = [&](std::string_view keyword) {
    std::string_view rest = source.substr(keyword.size());
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '*')) rest.remove_prefix(1);
    const auto end = rest.find_first_of(" ({");
    return std::string(rest.substr(0, end));
  };
  if (source.starts_with("class")) {
    const std::string name = name_after("class");
    return name.empty() ? "class (anonymous)" : "class " + name;
  }
  // Only source that begins with the keyword yields a name; an arrow function such as "(a) => a"
  // is written ƒ anonymous().
  std::string name = source.starts_with("function") ? name_after("function") : std::string();
  return "ƒ " + (name.empty() ? std::string("anonymous") : name) + "()";
}

std::string number_text(const Json& object) {
  // NaN, the infinities and -0 come as unserializableValue, so that is tried first. The
  // description goes before the value because dumping a double of 1 would write 1.0.
  if (auto text = object.find("unserializableValue"); text != object.end() && text->is_string()) {
    return text->get<std::string>();
  }
  if (auto text = object.find("description"); text != object.end() && text->is_string()) {
    return text->get<std::string>();
  }
  return text_of(object, "value");
}

// What one console call or exception builds up: the text so far and the frames of the errors met
// in it, kept apart until lines_of.
struct Message {
  std::string line;
  std::vector<std::string> stack;
};

// A value where the message shows it. An error's frames go to the stack.
std::string value_text(const Json& object, bool quote, Message& message) {
  const std::string type = text_of(object, "type");
  const std::string subtype = text_of(object, "subtype");
  const std::string description = text_of(object, "description");
  if (type == "string") {
    const std::string value = text_of(object, "value");
    return quote ? "'" + value + "'" : value;
  }
  if (type == "number") return number_text(object);
  if (type == "boolean") return text_of(object, "value");
  if (type == "undefined") return "undefined";
  if (type == "bigint") return text_of(object, "unserializableValue");
  if (type == "symbol") return description;
  if (type == "function") return function_text(description);
  if (type != "object") return description.empty() ? type : description;
  if (subtype == "null") return "null";
  if (subtype == "error") {
    // The description is the error's stack: its first line, then frames.
    std::string_view rest = description;
    const std::string head(first_line(rest));
    // The extra one steps over the newline; the minimum covers a last line without one, where
    // head.size() + 1 would pass the end. "TypeError: x", a newline and "    at f" give that head
    // and one frame, "at f".
    rest.remove_prefix(std::min(rest.size(), head.size() + 1));
    while (!rest.empty()) {
      std::string_view frame = first_line(rest);
      rest.remove_prefix(std::min(rest.size(), frame.size() + 1));
      while (!frame.empty() && (frame.front() == ' ' || frame.front() == '\t')) {
        frame.remove_prefix(1);
      }
      if (!frame.empty()) message.stack.emplace_back(frame);
    }
    return head;
  }
  auto preview = object.find("preview");
  if (preview == object.end() || !preview->is_object()) return description;
  if (subtype == "array" || subtype == "typedarray") {
    std::string head = description;
    // Array(3) shows as (3), as the console shows it; typed arrays keep
    // their name.
    if (subtype == "array" && head.starts_with("Array(")) head = head.substr(5);
    return head + " [" + properties_text(*preview, true) + "]";
  }
  if (subtype == "map" || subtype == "set") {
    return description + " {" + entries_text(*preview, subtype == "map") + "}";
  }
  if (!subtype.empty()) return description;
  const std::string name = text_of(object, "className");
  const std::string body = "{" + properties_text(*preview, false) + "}";
  return name.empty() || name == "Object" ? body : name + " " + body;
}

std::string integer_text(const Json& object) {
  const std::string type = text_of(object, "type");
  if (type == "bigint") return text_of(object, "unserializableValue");
  if (type != "number") return "NaN";
  auto value = object.find("value");
  if (value == object.end() || !value->is_number()) {
    const std::string special = text_of(object, "unserializableValue");
    return special == "-0" ? "0" : special;
  }
  const double whole = std::trunc(value->get<double>());
  // Zero is caught before formatting, as -0.5 truncates to -0 and would print with its sign.
  if (whole == 0) return "0";
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", whole);
  return text;
}

// Moves the texts out, so the message is spent afterwards. There is at least one line, an empty
// one when nothing was written.
std::vector<std::string> lines_of(Message& message) {
  std::vector<std::string> lines = {std::move(message.line)};
  for (auto& frame : message.stack) lines.push_back(std::move(frame));
  return lines;
}

}  // namespace

std::vector<std::string> console_lines(const Json& args) {
  Message message;
  if (!args.is_array()) return lines_of(message);
  std::size_t next = 0;
  // A string as first argument is used up as the format even without directives; any other leaves
  // `next` at 0 and is written by the last loop.
  if (!args.empty() && args[0].is_object() && text_of(args[0], "type") == "string") {
    const std::string format = text_of(args[0], "value");
    next = 1;
    for (std::size_t i = 0; i < format.size(); ++i) {
      const char c = format[i];
      const char directive = i + 1 < format.size() ? format[i + 1] : '\0';
      if (c != '%' || std::string_view("sdifoOc%").find(directive) == std::string_view::npos ||
          directive == '\0') {
        // Only the current character is written: the one after it gets its own turn, so "%x" and a
        // closing "100%" come out unchanged.
        message.line.push_back(c);
        continue;
      }
      ++i;
      if (directive == '%') {
        message.line.push_back('%');
        continue;
      }
      if (next >= args.size() || !args[next].is_object()) {
        message.line.append({'%', directive});
        continue;
      }
      // The argument is used up before the directive is looked at, so a %c style appears neither
      // here nor among the arguments left over.
      const Json& arg = args[next++];
      switch (directive) {
        case 's':
          message.line += value_text(arg, false, message);
          break;
        case 'd':
        case 'i':
          message.line += integer_text(arg);
          break;
        case 'f':
          message.line += text_of(arg, "type") == "number" ? number_text(arg) : "NaN";
          break;
        case 'o':
        case 'O':
          message.line += value_text(arg, true, message);
          break;
        default:  // %c: a style, which standard error has no use for
          break;
      }
    }
  }
  for (; next < args.size(); ++next) {
    if (!args[next].is_object()) continue;
    // The test on `next` keeps the separator after an empty first string: ('', 'a') gives " a",
    // while the first of (1, 2) gets no space.
    if (!message.line.empty() || next > 0) message.line.push_back(' ');
    message.line += value_text(args[next], false, message);
  }
  return lines_of(message);
}

std::vector<std::string> exception_lines(const Json& details) {
  Message message;
  // `details` must be a JSON object, as value() throws on anything else. A thrown string is
  // written without quotes: throw 'x' gives "Uncaught x".
  message.line = details.value("text", std::string("Uncaught"));
  if (auto exception = details.find("exception");
      exception != details.end() && exception->is_object()) {
    message.line += ' ';
    message.line += value_text(*exception, false, message);
  }
  return lines_of(message);
}

std::string console_level(const std::string& type) {
  if (type == "warning") return "warn";
  if (type == "assert") return "error";
  if (type == "info" || type == "error" || type == "debug") return type;
  return "log";
}

}  // namespace quenora::host::chromium
