#include "host/download_names.hpp"

#include <array>

#include "support/text.hpp"
#include "support/utf16.hpp"

namespace quenora::host {
namespace {

// An extension is a final ".xyz" of a few bytes without spaces; a longer
// tail after a dot is part of the name ("minutes 3.5 final draft").
constexpr std::size_t kMaxExtensionBytes = 16;

// Compressed archives keep their two extensions together, so that the
// number goes before ".tar.gz".
constexpr std::array<std::string_view, 8> kCompressions = {"gz",  "bz2", "xz", "z",
                                                           "zst", "bz",  "lz", "lzma"};

bool is_extension(std::string_view tail) {
  if (tail.size() < 2 || tail.size() > kMaxExtensionBytes || tail[0] != '.') return false;
  return tail.substr(1).find_first_of(" .") == std::string_view::npos;
}

// Where the extension of `name` starts (name.size() when it has none). A
// leading dot does not start one.
std::size_t extension_start(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || !is_extension(name.substr(dot))) {
    return name.size();
  }
  std::string_view last = name.substr(dot + 1);
  for (std::string_view compression : kCompressions) {
    if (!ascii_iequals(last, compression)) continue;
    std::string_view before = name.substr(0, dot);
    if (before.size() > 4 && ascii_iequals(before.substr(before.size() - 4), ".tar")) {
      return dot - 4;
    }
  }
  return dot;
}

// The longest beginning of `text` of at most `bytes` bytes that ends on a
// character boundary (text is valid UTF-8).
std::string_view cut_utf8(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// `stem` + `middle` + `extension` within the length limit, cutting the stem.
std::string fit(std::string_view stem, std::string_view middle, std::string_view extension) {
  std::size_t fixed = middle.size() + extension.size();
  std::size_t room = fixed < kMaxDownloadNameBytes ? kMaxDownloadNameBytes - fixed : 0;
  std::string out(cut_utf8(stem, room));
  out += middle;
  out += extension;
  return out;
}

bool is_trimmed(char c) { return c == ' ' || c == '.' || c == '\t'; }

}  // namespace

std::string safe_download_name(std::string_view suggested) {
  std::size_t slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) suggested = suggested.substr(slash + 1);

  std::string name;
  name.reserve(suggested.size());
  for (std::size_t at = 0; at < suggested.size();) {
    Utf8CodePoint point = decode_utf8(suggested, at);
    char32_t c = point.value;
    bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    bool reserved =
        c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*';
    if (!point.valid || control || reserved) {
      name += '_';
    } else {
      name.append(suggested.substr(at, point.length));
    }
    at += point.length;
  }

  std::size_t first = 0;
  while (first < name.size() && is_trimmed(name[first])) ++first;
  std::size_t last = name.size();
  while (last > first && is_trimmed(name[last - 1])) --last;
  name = name.substr(first, last - first);
  if (name.empty()) return std::string(kDefaultDownloadName);
  if (name.size() <= kMaxDownloadNameBytes) return name;

  std::string_view view = name;
  std::size_t ext = extension_start(view);
  return fit(view.substr(0, ext), {}, view.substr(ext));
}

std::string numbered_download_name(std::string_view name, unsigned n) {
  std::size_t ext = extension_start(name);
  return fit(name.substr(0, ext), " (" + std::to_string(n) + ")", name.substr(ext));
}

std::optional<std::string> claim_download_name(
    std::string_view name, const std::function<NameClaim(const std::string&)>& claim,
    unsigned max_tries) {
  for (unsigned n = 0; n <= max_tries; ++n) {
    std::string candidate = n == 0 ? std::string(name) : numbered_download_name(name, n);
    switch (claim(candidate)) {
      case NameClaim::Claimed:
        return candidate;
      case NameClaim::Taken:
        continue;
      case NameClaim::Failed:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace quenora::host
