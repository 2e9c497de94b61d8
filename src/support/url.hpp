// A WHATWG URL subset: parsing absolute URLs and resolving relative references
// for the schemes the shell meets (http, https, custom schemes such as
// kavra://localhost and opaque ones such as data:). Hosts of the special
// schemes are ASCII lower-cased (IDNA is out of scope: other names are
// refused); hosts of other schemes are opaque and keep their case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/expected.hpp"

namespace quenora {

class Url {
 public:
  // Parses an absolute URL. Fails with a short reason text.
  static Expected<Url, std::string> parse(std::string_view text);
  // Resolves `reference` against this URL by the URL standard's rules.
  Expected<Url, std::string> join(std::string_view reference) const;

  const std::string& scheme() const { return scheme_; }  // lower case, no ":"
  const std::string& username() const { return username_; }
  const std::string& password() const { return password_; }
  const std::optional<std::string>& host() const { return host_; }  // serialized host
  std::optional<std::uint16_t> port() const { return port_; }       // explicit, non-default port
  std::optional<std::uint16_t> port_or_known_default() const;
  const std::string& path() const { return path_; }  // serialized path ("/" for special URLs)
  const std::optional<std::string>& query() const { return query_; }        // without "?"
  const std::optional<std::string>& fragment() const { return fragment_; }  // without "#"
  bool is_special() const;
  // True for URLs such as "data:..." or "mailto:..." whose path is opaque text.
  bool has_opaque_path() const { return opaque_path_; }

  // The full serialization ("href").
  std::string serialize() const;

  friend bool operator==(const Url& a, const Url& b) { return a.serialize() == b.serialize(); }

 private:
  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<std::string> host_;
  std::optional<std::uint16_t> port_;
  std::string path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
  bool opaque_path_ = false;
  friend class UrlParser;
};

}  // namespace quenora
