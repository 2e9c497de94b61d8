/*
 * Parses URL text, alone or against a base URL, and writes the parts back as text. Url::parse and
 * Url::join clean the input with preprocess and hand it to a UrlParser, whose run feeds one byte
 * at a time to step until the end marker has been handled. The states share the position p_, the
 * text collected in buffer_ and the half-built url_; a state passes its byte on to the next one by
 * stepping p_ back. Path segments are kept in a list, so that ".." can remove one, and are joined
 * only at the end.
 */
#include "support/url.hpp"

#include <cstddef>
#include <vector>

#include "support/enum_names.hpp"
#include "support/text.hpp"
#include "support/url_host.hpp"

namespace quenora {
namespace {

// Outside the range 0 to 255 of real bytes, so it can never be mistaken for input.
constexpr int kEof = -1;

bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool is_special_scheme(std::string_view scheme) {
  // "file" is named apart because it is special but has no default port.
  return scheme == "file" || default_port(scheme).has_value();
}

// Percent-encode sets of the components: every set escapes C0 controls and
// bytes above 0x7E; the others add the characters listed in kExtra.
enum class EncodeSet { kC0Control, kFragment, kQuery, kSpecialQuery, kPath, kUserinfo };

// "%" is in none of the sets, so escapes already in the input pass through and are not encoded
// twice. `c` must not be kEof, which the cast would turn into byte 0xFF; callers test for the end
// first.
void append_encoded(std::string& out, int c, EncodeSet set) {
  static constexpr EnumTable<EncodeSet, std::string_view> kExtra{
      "", " \"<>`", " \"#<>", " \"#<>'", " \"#<>?^`{}", " \"#<>?^`{}/:;=@[\\]|",
  };
  // Callers may pass a plain char, negative for non-ASCII where char is signed; the cast restores
  // the byte, so 0xC3 is written as "%C3".
  const auto byte = static_cast<unsigned char>(c);
  const bool encode = byte < 0x20 || byte > 0x7E ||
                      kExtra[set].find(static_cast<char>(byte)) != std::string_view::npos;
  if (!encode) {
    out.push_back(static_cast<char>(byte));
    return;
  }
  static constexpr std::string_view kHex = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0xF]);
}

bool is_single_dot(std::string_view segment) {
  return segment == "." || ascii_lower(segment) == "%2e";
}

// Escaped dots count as dots, in either letter case, so "%2E." also climbs one level.
bool is_double_dot(std::string_view segment) {
  const std::string s = ascii_lower(segment);
  return s == ".." || s == ".%2e" || s == "%2e." || s == "%2e%2e";
}

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
  return is_windows_drive_letter(s) && s[1] == ':';
}

// The inverse of the joining in UrlParser::run: the leading "/" is dropped, "/a/b" gives "a" and
// "b", "/" gives one empty segment and "" gives none.
std::vector<std::string> split_path(const std::string& path) {
  std::vector<std::string> segments;
  if (path.empty()) return segments;
  for (std::string_view part : split(std::string_view(path).substr(1), '/')) {
    segments.emplace_back(part);
  }
  return segments;
}

// Drops leading and trailing C0 controls and spaces, and every tab and newline;
// invalid UTF-8 is read as U+FFFD first.
std::string preprocess(std::string_view text) {
  const std::string valid = utf8_lossy(text);
  std::size_t begin = 0;
  std::size_t end = valid.size();
  while (begin < end && static_cast<unsigned char>(valid[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(valid[end - 1]) <= 0x20) --end;
  std::string out;
  out.reserve(end - begin);
  // Tabs and newlines go even from the middle of the text, while inner spaces stay and are left to
  // the encode sets.
  for (std::size_t i = begin; i < end; ++i) {
    if (valid[i] != '\t' && valid[i] != '\n' && valid[i] != '\r') out.push_back(valid[i]);
  }
  return out;
}

}  // namespace

// The URL Standard's basic parser as a state machine over the bytes of the
// (valid UTF-8) input; non-ASCII bytes are percent-encoded one by one, which
// is the same as encoding their code points.
class UrlParser {
 public:
  // `base` is kept as a pointer and must outlive the parser; null means that relative input is an
  // error. An opaque base path has no segments, so it is not split.
  UrlParser(std::string input, const Url* base) : input_(std::move(input)), base_(base) {
    if (base_ && !base_->opaque_path_) base_path_ = split_path(base_->path_);
  }

  Expected<Url, std::string> run();

 private:
  // Before each step p_ is on the byte being read, and run adds 1 afterwards. A state that does
  // --p_ therefore has the same byte read again by the next state, and one that does ++p_ skips a
  // byte it has already looked at.
  enum class State {
    kSchemeStart,
    kScheme,
    kNoScheme,
    kSpecialRelativeOrAuthority,
    kPathOrAuthority,
    kRelative,
    kRelativeSlash,
    kSpecialAuthoritySlashes,
    kSpecialAuthorityIgnoreSlashes,
    kAuthority,
    kHost,
    kPort,
    kFile,
    kFileSlash,
    kFileHost,
    kPathStart,
    kPath,
    kOpaquePath,
    kQuery,
    kFragment,
  };

  // Any index is allowed, so states can look ahead without checking the length.
  int at(std::ptrdiff_t i) const {
    if (i < 0 || i >= static_cast<std::ptrdiff_t>(input_.size())) return kEof;
    return static_cast<unsigned char>(input_[static_cast<std::size_t>(i)]);
  }
  bool special() const { return is_special_scheme(url_.scheme_); }
  // A backslash counts as a slash only for special schemes, so the answer depends on url_.scheme_
  // being set already.
  bool ends_authority(int c) const {
    return c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\');
  }
  // The letter must be a whole segment: "C:/x" and "C|" match, "C:x" does not.
  bool starts_with_windows_drive_letter(std::ptrdiff_t i) const {
    const int next = at(i + 2);
    return is_alpha(at(i)) && (at(i + 1) == ':' || at(i + 1) == '|') &&
           (next == kEof || next == '/' || next == '\\' || next == '?' || next == '#');
  }
  void copy_authority_from_base() {
    url_.username_ = base_->username_;
    url_.password_ = base_->password_;
    url_.host_ = base_->host_;
    url_.port_ = base_->port_;
  }
  // Removes the last segment, but a file path never loses its drive: from "/C:/" no number of ".."
  // segments gets above "C:".
  void shorten_path() {
    if (url_.scheme_ == "file" && path_.size() == 1 &&
        is_normalized_windows_drive_letter(path_[0])) {
      return;
    }
    if (!path_.empty()) path_.pop_back();
  }
  void start_query(State& state) {
    // Present but empty, which differs from absent: a bare "?" at the end survives serialize.
    url_.query_ = "";
    state = State::kQuery;
  }
  void start_fragment(State& state) {
    url_.fragment_ = "";
    state = State::kFragment;
  }
  Expected<void, std::string> set_host(State next, State& state);
  Expected<void, std::string> step(State& state, int c);

  std::string input_;
  const Url* base_;
  std::vector<std::string> base_path_;
  Url url_;
  // Finished segments, already encoded. Opaque paths bypass this list and grow in url_.path_
  // directly.
  std::vector<std::string> path_;
  // Holds the scheme, user information, host or path segment being read, so a state must clear it
  // before another uses it, unless the text is meant to carry over.
  std::string buffer_;
  // Signed because a restart sets it to -1.
  std::ptrdiff_t p_ = 0;
  bool at_sign_seen_ = false;
  // Set between "[" and "]", where a colon belongs to an IPv6 address and does not start the port.
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
  std::uint32_t port_value_ = 0;
  // Tells "host:" with no digits, which leaves the port unset, from "host:0".
  bool port_seen_ = false;
};

// On failure neither buffer_ nor state changes. p_ is left to the caller, which steps back first
// if the ending byte must be read again.
Expected<void, std::string> UrlParser::set_host(State next, State& state) {
  auto host = url_host::parse(buffer_, special());
  if (!host) return Unexpected(std::move(host).error());
  url_.host_ = std::move(*host);
  buffer_.clear();
  state = next;
  return {};
}

Expected<void, std::string> UrlParser::step(State& state, int c) {
  using S = State;
  switch (state) {
    case S::kSchemeStart:
      if (is_alpha(c)) {
        buffer_ += ascii_lower(static_cast<char>(c));
        state = S::kScheme;
      } else {
        state = S::kNoScheme;
        --p_;
      }
      break;
    case S::kScheme:
      if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
        buffer_ += ascii_lower(static_cast<char>(c));
      } else if (c == ':') {
        url_.scheme_ = std::move(buffer_);
        buffer_.clear();
        if (url_.scheme_ == "file") {
          state = S::kFile;
        } else if (special() && base_ && base_->scheme_ == url_.scheme_) {
          state = S::kSpecialRelativeOrAuthority;
        } else if (special()) {
          state = S::kSpecialAuthoritySlashes;
        } else if (at(p_ + 1) == '/') {
          state = S::kPathOrAuthority;
          ++p_;
        } else {
          // With no slash after the colon, as in "mailto:x", the rest is one piece of text without
          // segments.
          url_.opaque_path_ = true;
          state = S::kOpaquePath;
        }
      } else {
        // Not a scheme after all: read the whole input again as relative.
        buffer_.clear();
        state = S::kNoScheme;
        // The increment in run makes this 0. "a/b" gets here at the slash, after "a" was collected
        // as a possible scheme.
        p_ = -1;
      }
      break;
    case S::kNoScheme:
      if (!base_) return Unexpected(std::string("relative URL without a base"));
      // An opaque path has no segments to resolve against, so only a reference starting with "#"
      // can be joined to it; an empty one fails too.
      if (base_->opaque_path_ && c != '#') {
        return Unexpected(std::string("relative URL against a base with an opaque path"));
      }
      if (base_->opaque_path_) {
        url_.scheme_ = base_->scheme_;
        url_.path_ = base_->path_;
        url_.opaque_path_ = true;
        url_.query_ = base_->query_;
        start_fragment(state);
      } else {
        state = base_->scheme_ == "file" ? S::kFile : S::kRelative;
        --p_;
      }
      break;
    case S::kSpecialRelativeOrAuthority:
      if (c == '/' && at(p_ + 1) == '/') {
        state = S::kSpecialAuthorityIgnoreSlashes;
        ++p_;
      } else {
        state = S::kRelative;
        --p_;
      }
      break;
    // The first slash after the colon is already consumed. A second one starts an authority;
    // anything else belongs to the first path segment.
    case S::kPathOrAuthority:
      if (c == '/') {
        state = S::kAuthority;
      } else {
        state = S::kPath;
        --p_;
      }
      break;
    case S::kRelative:
      // Must come first, since special() in the next test reads this scheme.
      url_.scheme_ = base_->scheme_;
      if (c == '/' || (special() && c == '\\')) {
        state = S::kRelativeSlash;
      } else {
        copy_authority_from_base();
        path_ = base_path_;
        url_.query_ = base_->query_;
        if (c == '?') {
          start_query(state);
        } else if (c == '#') {
          start_fragment(state);
        } else if (c != kEof) {
          // A new path drops the base's query and last segment: "c" against "/a/b?q" gives "/a/c".
          // An empty reference skips this and keeps both.
          url_.query_.reset();
          shorten_path();
          state = S::kPath;
          --p_;
        }
      }
      break;
    case S::kRelativeSlash:
      if (special() && (c == '/' || c == '\\')) {
        state = S::kSpecialAuthorityIgnoreSlashes;
      } else if (c == '/') {
        state = S::kAuthority;
      } else {
        // path_ stays empty here, so a reference such as "/c" replaces the whole base path but
        // keeps its host and port.
        copy_authority_from_base();
        state = S::kPath;
        --p_;
      }
      break;
    case S::kSpecialAuthoritySlashes:
      state = S::kSpecialAuthorityIgnoreSlashes;
      if (c == '/' && at(p_ + 1) == '/') {
        ++p_;
      } else {
        --p_;
      }
      break;
    case S::kSpecialAuthorityIgnoreSlashes:
      if (c != '/' && c != '\\') {
        state = S::kAuthority;
        --p_;
      }
      break;
    case S::kAuthority:
      if (c == '@') {
        // Everything up to the last "@" is user information.
        if (at_sign_seen_) buffer_.insert(0, "%40");
        at_sign_seen_ = true;
        // The first colon ends the user name and later ones are encoded: "u:p:q@h" gives the
        // password "p%3Aq". The flag lasts across several "@", so "a@b:c@h" gives user "a%40b" and
        // password "c".
        for (char b : buffer_) {
          if (b == ':' && !password_token_seen_) {
            password_token_seen_ = true;
            continue;
          }
          append_encoded(password_token_seen_ ? url_.password_ : url_.username_, b,
                         EncodeSet::kUserinfo);
        }
        buffer_.clear();
      } else if (ends_authority(c)) {
        if (at_sign_seen_ && buffer_.empty()) return Unexpected(std::string("missing host"));
        p_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
        buffer_.clear();
        state = S::kHost;
      } else {
        buffer_.push_back(static_cast<char>(c));
      }
      break;
    case S::kHost:
      if (c == ':' && !inside_brackets_) {
        if (buffer_.empty()) return Unexpected(std::string("missing host"));
        return set_host(S::kPort, state);
      }
      if (ends_authority(c)) {
        --p_;
        if (special() && buffer_.empty()) return Unexpected(std::string("missing host"));
        return set_host(S::kPathStart, state);
      }
      if (c == '[') inside_brackets_ = true;
      if (c == ']') inside_brackets_ = false;
      buffer_.push_back(static_cast<char>(c));
      break;
    case S::kPort:
      if (is_digit(c)) {
        port_value_ = port_value_ * 10 + static_cast<std::uint32_t>(c - '0');
        port_seen_ = true;
        // Checked after each digit, so port_value_ never exceeds 655359 and cannot overflow, even
        // with many leading zeros.
        if (port_value_ > 65535) return Unexpected(std::string("port out of range"));
      } else if (ends_authority(c)) {
        if (port_seen_) {
          const auto port = static_cast<std::uint16_t>(port_value_);
          if (port == default_port(url_.scheme_)) {
            url_.port_.reset();
          } else {
            url_.port_ = port;
          }
        }
        state = S::kPathStart;
        --p_;
      } else {
        return Unexpected(std::string("invalid port"));
      }
      break;
    case S::kFile:
      url_.scheme_ = "file";
      url_.host_ = "";
      if (c == '/' || c == '\\') {
        state = S::kFileSlash;
      } else if (base_ && base_->scheme_ == "file") {
        url_.host_ = base_->host_;
        path_ = base_path_;
        url_.query_ = base_->query_;
        if (c == '?') {
          start_query(state);
        } else if (c == '#') {
          start_fragment(state);
        } else if (c != kEof) {
          url_.query_.reset();
          // A reference that names a drive, such as "D|/x", takes nothing from the base path.
          if (starts_with_windows_drive_letter(p_)) {
            path_.clear();
          } else {
            shorten_path();
          }
          state = S::kPath;
          --p_;
        }
      } else {
        state = S::kPath;
        --p_;
      }
      break;
    case S::kFileSlash:
      if (c == '/' || c == '\\') {
        state = S::kFileHost;
      } else {
        if (base_ && base_->scheme_ == "file") {
          url_.host_ = base_->host_;
          if (!starts_with_windows_drive_letter(p_) && !base_path_.empty() &&
              is_normalized_windows_drive_letter(base_path_[0])) {
            path_.push_back(base_path_[0]);
          }
        }
        state = S::kPath;
        --p_;
      }
      break;
    case S::kFileHost:
      if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
        --p_;
        // buffer_ is deliberately not cleared, so the path state takes the drive letter as its
        // first segment.
        if (is_windows_drive_letter(buffer_)) {
          state = S::kPath;  // "file://C:/" : the drive letter starts the path
        } else if (buffer_.empty()) {
          url_.host_ = "";
          state = S::kPathStart;
        } else {
          auto done = set_host(S::kPathStart, state);
          if (!done) return done;
          if (url_.host_ == "localhost") url_.host_ = "";
        }
      } else {
        buffer_.push_back(static_cast<char>(c));
      }
      break;
    case S::kPathStart:
      if (special()) {
        state = S::kPath;
        if (c != '/' && c != '\\') --p_;
      } else if (c == '?') {
        start_query(state);
      } else if (c == '#') {
        start_fragment(state);
      } else if (c != kEof) {
        state = S::kPath;
        if (c != '/') --p_;
      }
      break;
    case S::kPath:
      if (c == kEof || c == '/' || (special() && c == '\\') || c == '?' || c == '#') {
        // Without a slash after it, a dot segment is the last one and leaves an empty segment,
        // which keeps the final "/": "/a/.." gives "/", and "/a/../b" gives "/b".
        const bool slash = c == '/' || c == '\\';
        if (is_double_dot(buffer_)) {
          shorten_path();
          if (!slash) path_.emplace_back();
        } else if (is_single_dot(buffer_)) {
          if (!slash) path_.emplace_back();
        } else {
          if (url_.scheme_ == "file" && path_.empty() && is_windows_drive_letter(buffer_)) {
            // Stores "C|" as "C:", the only form shorten_path protects.
            buffer_[1] = ':';
          }
          path_.push_back(buffer_);
        }
        buffer_.clear();
        if (c == '?') start_query(state);
        if (c == '#') start_fragment(state);
      } else {
        append_encoded(buffer_, c, EncodeSet::kPath);
      }
      break;
    case S::kOpaquePath:
      if (c == '?') {
        start_query(state);
      } else if (c == '#') {
        start_fragment(state);
      } else if (c != kEof) {
        append_encoded(url_.path_, c, EncodeSet::kC0Control);
      }
      break;
    case S::kQuery:
      if (c == '#') {
        start_fragment(state);
      } else if (c != kEof) {
        append_encoded(*url_.query_, c, special() ? EncodeSet::kSpecialQuery : EncodeSet::kQuery);
      }
      break;
    case S::kFragment:
      if (c != kEof) append_encoded(*url_.fragment_, c, EncodeSet::kFragment);
      break;
  }
  return {};
}

Expected<Url, std::string> UrlParser::run() {
  State state = State::kSchemeStart;
  const auto end = static_cast<std::ptrdiff_t>(input_.size());
  for (p_ = 0;; ++p_) {
    auto result = step(state, at(p_));
    if (!result) return Unexpected(std::move(result).error());
    // The end marker is a step of its own, so states can finish their work there. If that step
    // moves p_ back, the loop goes on and the next state sees the end as well.
    if (p_ >= end) break;
  }
  if (!url_.opaque_path_) {
    url_.path_.clear();
    // Every segment gets its slash in front, so a list with one empty segment gives "/" and an
    // empty list gives "".
    for (const auto& segment : path_) url_.path_ += "/" + segment;
  }
  // Moves the result out, so a parser can run only once.
  return std::move(url_);
}

Expected<Url, std::string> Url::parse(std::string_view text) {
  return UrlParser(preprocess(text), nullptr).run();
}

Expected<Url, std::string> Url::join(std::string_view reference) const {
  return UrlParser(preprocess(reference), this).run();
}

std::optional<std::uint16_t> Url::port_or_known_default() const {
  return port_ ? port_ : default_port(scheme_);
}

bool Url::is_special() const { return is_special_scheme(scheme_); }

std::string Url::serialize() const {
  std::string out = scheme_;
  out += ':';
  if (host_) {
    out += "//";
    if (!username_.empty() || !password_.empty()) {
      out += username_;
      if (!password_.empty()) {
        out += ':';
        out += password_;
      }
      out += "@";
    }
    out += *host_;
    if (port_) {
      out += ':';
      out += std::to_string(*port_);
    }
  } else if (!opaque_path_ && path_.size() > 1 && path_[0] == '/' && path_[1] == '/') {
    out += "/.";  // keeps "//" at the start of a host-less path from reading as a host
  }
  out += path_;
  if (query_) {
    out += '?';
    out += *query_;
  }
  if (fragment_) {
    out += '#';
    out += *fragment_;
  }
  return out;
}

}  // namespace quenora
