// MIME media types ("type/subtype; name=value").
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quenora {

struct MediaType {
  std::string type;                               // lower case
  std::string subtype;                            // lower case
  std::map<std::string, std::string> parameters;  // names lower case

  // Parses a Content-Type value; nullopt when it is not a media type.
  static std::optional<MediaType> parse(std::string_view text);
  // "type/subtype".
  std::string essence() const { return type + "/" + subtype; }
};

}  // namespace quenora
