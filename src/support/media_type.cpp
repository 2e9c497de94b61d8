#include "support/media_type.hpp"

#include "support/text.hpp"

namespace quenora {
namespace {

// tchar of HTTP: visible ASCII except the delimiters "(),/:;<=>?@[\]{}.
bool is_token_char(char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_ows(char c) { return c == ' ' || c == '\t'; }

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool done() const { return pos_ >= text_.size(); }
  bool take(char c) {
    if (done() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  void skip_ows() {
    while (!done() && is_ows(text_[pos_])) ++pos_;
  }
  std::string_view token() {
    const std::size_t start = pos_;
    while (!done() && is_token_char(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }
  // A quoted-string after its opening quote; nullopt when unterminated or
  // holding a control character.
  std::optional<std::string> quoted_rest() {
    std::string out;
    while (!done()) {
      char c = text_[pos_++];
      if (c == '"') return out;
      if (c == '\\') {
        if (done()) return std::nullopt;
        c = text_[pos_++];
      }
      const auto byte = static_cast<unsigned char>(c);
      if ((byte < 0x20 && c != '\t') || byte == 0x7F) return std::nullopt;
      out.push_back(c);
    }
    return std::nullopt;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<MediaType> MediaType::parse(std::string_view text) {
  // media-type = type "/" subtype *( OWS ";" OWS [ name "=" value ] ),
  // value = token / quoted-string, with whitespace around the whole value.
  Reader in(text);
  in.skip_ows();
  MediaType result;
  result.type = ascii_lower(in.token());
  if (result.type.empty() || !in.take('/')) return std::nullopt;
  result.subtype = ascii_lower(in.token());
  if (result.subtype.empty()) return std::nullopt;
  in.skip_ows();
  while (!in.done()) {
    if (!in.take(';')) return std::nullopt;
    in.skip_ows();
    const std::string name = ascii_lower(in.token());
    if (name.empty()) continue;  // an empty parameter ("a/b;" or "a/b;;c=d")
    if (!in.take('=')) return std::nullopt;
    std::string value;
    if (in.take('"')) {
      auto quoted = in.quoted_rest();
      if (!quoted) return std::nullopt;
      value = std::move(*quoted);
    } else {
      value = std::string(in.token());
      if (value.empty()) return std::nullopt;
    }
    result.parameters.emplace(name, std::move(value));  // the first of repeated names wins
    in.skip_ows();
  }
  return result;
}

}  // namespace quenora
