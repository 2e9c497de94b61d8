/*
 * Works on Windows path text alone, without asking the file system: it splits a path into prefix,
 * root and components, and builds joined, shortened or normalized paths from that split. run_scan
 * reads the prefix first, because its kind decides which characters separate the rest; layout_body
 * then finds the root and tokenizes the components as offsets into the text. The query functions
 * make a fresh layout per call. PathBuffer keeps one beside its text and updates it on each
 * change, resuming an unfinished prefix scan where it can, so text_ and layout_ must change
 * together.
 */
#include "commands/windows_path.hpp"

#include <algorithm>
#include <array>

#include "support/text.hpp"

namespace quenora::commands::winpath {

using detail::Layout;
using detail::PrefixScan;
using detail::ScanStage;
using detail::Segment;

namespace {

constexpr auto npos = std::string_view::npos;

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// An empty kind gives false. In a verbatim path only the backslash separates, so "/" is an
// ordinary character of a name there.
bool is_verbatim(std::optional<PrefixKind> kind) {
  return kind && (*kind == PrefixKind::VerbatimUnc || *kind == PrefixKind::VerbatimDisk ||
                  *kind == PrefixKind::Verbatim);
}

// A running count for the current thread, fed by find_separator alone. It is not reset here, so a
// measurement is the difference of two readings.
thread_local std::size_t examined = 0;

std::size_t find_separator(std::string_view text, std::size_t from, bool verbatim) {
  const auto at = verbatim ? text.find('\\', from) : text.find_first_of("\\/", from);
  // A hit counts the separator too: searching "ab\c" from 0 stops at 2 and adds 3, and going on
  // from 3 finds nothing and adds 1. The min keeps the subtraction from wrapping when `from` lies
  // past the end.
  examined += (at == npos ? text.size() : at + 1) - std::min(from, text.size());
  return at;
}

// ---------------------------------------------------------------------------
// Prefix reading

void settle(PrefixScan& scan, std::optional<PrefixKind> kind, std::size_t length,
            std::size_t settled_at) {
  scan.kind = kind;
  scan.length = length;
  scan.open = false;
  // The index of the character that decided the result. Text added later cannot change a settled
  // prefix, but cutting the text at or before this index can, which is what PathBuffer::pop
  // checks.
  scan.settled_at = settled_at;
  scan.stage = ScanStage::Done;
}

// The kind and length are right for the text so far, yet more characters could change them.
// `resume` is the stage from which run_scan continues once the text has grown.
void leave_open(PrefixScan& scan, std::optional<PrefixKind> kind, std::size_t length,
                ScanStage resume) {
  scan.kind = kind;
  scan.length = length;
  scan.open = true;
  scan.stage = resume;
}

void begin_name(PrefixScan& scan, ScanStage stage, std::size_t start) {
  scan.stage = stage;
  scan.name_start = start;
  scan.searched = start;
}

// Reads (or goes on reading) the prefix of `text`. Open outcomes that depend on
// a handful of leading characters restart from the beginning, which is cheap;
// the ones that stopped inside a name resume the search for its end.
void run_scan(std::string_view text, PrefixScan& scan) {
  // Stages hand over through `continue`, so one call can pass several of them. It ends when a
  // stage settles the prefix or runs out of text, and a scan already Done returns at once.
  for (;;) {
    switch (scan.stage) {
      case ScanStage::Start:
        if (text.size() < 2) return leave_open(scan, std::nullopt, 0, ScanStage::Start);
        if (is_separator(text[0]) && is_separator(text[1])) {
          scan.stage = ScanStage::DoubleSeparator;
          continue;
        }
        if (is_ascii_letter(text[0]) && text[1] == ':') {
          return settle(scan, PrefixKind::Disk, 2, 1);
        }
        return settle(scan, std::nullopt, 0, 1);

      case ScanStage::DoubleSeparator:
        // Fewer than four characters cannot hold a server and a share.
        if (text.size() < 4) return leave_open(scan, std::nullopt, 0, ScanStage::Start);
        // The four characters must match exactly. With forward slashes, //?/x is read further down
        // as server "?" with share "x", not as a verbatim path.
        if (text.substr(0, 4) == R"(\\?\)") {
          scan.stage = ScanStage::VerbatimStart;
          continue;
        }
        if (text[2] == '.' && is_separator(text[3])) {
          begin_name(scan, ScanStage::DeviceName, 4);
          continue;
        }
        begin_name(scan, ScanStage::UncServer, 2);
        continue;

      case ScanStage::VerbatimStart: {
        constexpr std::string_view unc = R"(UNC\)";
        const auto rest = text.substr(4);
        if (rest.starts_with(unc)) {
          begin_name(scan, ScanStage::VerbatimServer, 8);
          continue;
        }
        // Still a possible \\?\UNC\ or \\?\C: in the making.
        if (unc.starts_with(rest) || (rest.size() == 1 && is_ascii_letter(rest[0]))) {
          return leave_open(scan, PrefixKind::Verbatim, text.size(), ScanStage::Start);
        }
        // Only an exact drive counts: \\?\C:x is the name "C:x".
        if (rest.size() >= 2 && is_ascii_letter(rest[0]) && rest[1] == ':') {
          if (rest.size() == 2) {
            // The next character decides: a backslash settles the drive, while anything else turns
            // the text into a longer name such as "C:x".
            return leave_open(scan, PrefixKind::VerbatimDisk, 6, ScanStage::Start);
          }
          if (rest[2] == '\\') return settle(scan, PrefixKind::VerbatimDisk, 6, 6);
        }
        begin_name(scan, ScanStage::VerbatimName, 4);
        continue;
      }

      case ScanStage::VerbatimName:
      case ScanStage::DeviceName: {
        const bool verbatim = scan.stage == ScanStage::VerbatimName;
        const auto kind = verbatim ? PrefixKind::Verbatim : PrefixKind::Device;
        // Characters before `searched` are known to hold no separator, so a name that grows piece
        // by piece is searched once and not again from its start.
        const auto end = find_separator(text, std::max(scan.searched, scan.name_start), verbatim);
        if (end == npos) {
          scan.searched = text.size();
          return leave_open(scan, kind, text.size(), scan.stage);
        }
        return settle(scan, kind, end, end);
      }

      case ScanStage::VerbatimServer:
      case ScanStage::UncServer: {
        const bool verbatim = scan.stage == ScanStage::VerbatimServer;
        const auto end = find_separator(text, std::max(scan.searched, scan.name_start), verbatim);
        if (end == npos) {
          scan.searched = text.size();
          // For the verbatim form this equals the prefix length, which is how rewind_to_prefix_end
          // later tells a prefix without a share from one with a share.
          scan.server_end = text.size();
          if (verbatim) return leave_open(scan, PrefixKind::VerbatimUnc, text.size(), scan.stage);
          // A server without a share is no prefix yet, so \\srv is laid out as a rooted path with
          // one component until a share arrives.
          return leave_open(scan, std::nullopt, 0, scan.stage);
        }
        // \\\x: a UNC path needs a server.
        if (!verbatim && end == scan.name_start) return settle(scan, std::nullopt, 0, end);
        scan.server_end = end;
        begin_name(scan, verbatim ? ScanStage::VerbatimShare : ScanStage::UncShare, end + 1);
        continue;
      }

      case ScanStage::VerbatimShare:
      case ScanStage::UncShare: {
        const bool verbatim = scan.stage == ScanStage::VerbatimShare;
        const auto found = find_separator(text, std::max(scan.searched, scan.name_start), verbatim);
        const auto end = found == npos ? text.size() : found;
        // In \\srv\shr\a the server ends at 5, the share starts at 6 and the separator is found at
        // 9, giving a prefix of length 9. With an empty share the plain form has no prefix at all,
        // while the verbatim form keeps its prefix up to the server.
        const bool has_share = end > scan.name_start;
        std::optional<PrefixKind> kind;
        std::size_t length = 0;
        if (verbatim) {
          kind = PrefixKind::VerbatimUnc;
          length = has_share ? end : scan.server_end;
        } else if (has_share) {
          kind = PrefixKind::Unc;
          length = end;
        }
        if (found == npos) {
          scan.searched = text.size();
          return leave_open(scan, kind, length, scan.stage);
        }
        return settle(scan, kind, length, found);
      }

      case ScanStage::Done:
        return;
    }
  }
}

PrefixScan scan_prefix(std::string_view text) {
  PrefixScan scan;
  run_scan(text, scan);
  return scan;
}

// Prepares `scan` to read on from the end of its prefix, as if everything after
// the prefix had never been there.
void rewind_to_prefix_end(PrefixScan& scan) {
  if (!scan.kind || *scan.kind == PrefixKind::Disk) return;  // nothing later can change it
  scan.open = true;
  if (scan.length <= 8) {
    // Short prefixes (\\?\C:, \\?\UNC, ...) are cheaper to read again.
    scan.stage = ScanStage::Start;
    return;
  }
  // Goes back to the stage that was reading the last name of the prefix, since that name may now
  // continue or end differently. server_end is still valid because it lies within the kept text.
  switch (*scan.kind) {
    case PrefixKind::Verbatim:
      begin_name(scan, ScanStage::VerbatimName, 4);
      break;
    case PrefixKind::Device:
      begin_name(scan, ScanStage::DeviceName, 4);
      break;
    case PrefixKind::VerbatimUnc:
      if (scan.length == scan.server_end) {
        begin_name(scan, ScanStage::VerbatimServer, 8);
      } else {
        begin_name(scan, ScanStage::VerbatimShare, scan.server_end + 1);
      }
      break;
    case PrefixKind::Unc:
      begin_name(scan, ScanStage::UncShare, scan.server_end + 1);
      break;
    case PrefixKind::VerbatimDisk:
    case PrefixKind::Disk:
      scan.stage = ScanStage::Start;
      return;
  }
  // Overrides the start set by begin_name: the kept name was already searched, so reading goes on
  // behind it.
  scan.searched = scan.length;
}

// ---------------------------------------------------------------------------
// Components

void emit(std::string_view text, Layout& layout, std::size_t begin, std::size_t end) {
  // Empty segments come from repeated or trailing separators and from the end of a path that is
  // only a root; they make no component.
  if (begin == end) return;
  const auto name = text.substr(begin, end - begin);
  if (name == ".") {
    // Only the very first component can be "." (no prefix, no root).
    if (begin == 0) layout.components.push_back({begin, end, ComponentKind::CurrentDir});
    return;
  }
  layout.components.push_back(
      {begin, end, name == ".." ? ComponentKind::ParentDir : ComponentKind::Normal});
}

// Splits text[from..] into components; the first one starts at `segment_start`.
void tokenize(std::string_view text, Layout& layout, std::size_t from, std::size_t segment_start) {
  const bool verbatim = is_verbatim(layout.scan.kind);
  for (;;) {
    const auto at = find_separator(text, from, verbatim);
    if (at == npos) break;
    emit(text, layout, segment_start, at);
    segment_start = from = at + 1;
  }
  // Recorded even when the final segment is empty or a dropped ".", so that text appended later
  // joins the right segment.
  layout.tail_start = segment_start;
  emit(text, layout, segment_start, text.size());
}

void layout_body(std::string_view text, Layout& layout) {
  const auto start = layout.scan.length;
  // The separator after the prefix is the root and belongs to no component. C:\a has a root at 2,
  // C:a has none.
  layout.root = start < text.size() &&
                (text[start] == '\\' || (text[start] == '/' && !is_verbatim(layout.scan.kind)));
  layout.components.clear();
  const auto body = start + (layout.root ? 1 : 0);
  tokenize(text, layout, body, body);
}

Layout layout_of(std::string_view text) {
  Layout layout;
  run_scan(text, layout.scan);
  layout_body(text, layout);
  return layout;
}

// Prefixes other than a drive imply a root even when no separator follows; a drive without one, as
// in C:a, is relative to that drive's current directory.
bool has_root(const Layout& layout) {
  return layout.root || (layout.scan.kind && *layout.scan.kind != PrefixKind::Disk);
}

std::string_view slice(std::string_view text, const Segment& segment) {
  return text.substr(segment.begin, segment.end - segment.begin);
}

// Rebuilds the path component by component, so a ".." removes the name before it and does nothing
// once no name is left: ..\a gives a. The two modes differ for names that look like a drive:
// \a\C:b gives C:b with push, which starts over at a prefix, and stays \a\C:b with append_text.
std::string normalize(std::string_view path, bool textual) {
  const auto layout = layout_of(path);
  PathBuffer out{std::string(path.substr(0, layout.scan.length))};
  if (has_root(layout)) out.push("\\");
  for (const auto& segment : layout.components) {
    switch (segment.kind) {
      case ComponentKind::CurrentDir:
        break;
      case ComponentKind::ParentDir:
        out.pop();
        break;
      case ComponentKind::Normal:
        if (textual) {
          out.append_text(slice(path, segment));
        } else {
          out.push(slice(path, segment));
        }
        break;
    }
  }
  return std::move(out).take();
}

// ---------------------------------------------------------------------------
// Text checks for verbatim simplification

// Length of the well-formed UTF-8 sequence starting at `at`, or 0.
std::size_t sequence_length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) lower = 0xA0;  // overlong
    if (lead == 0xED) upper = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) lower = 0x90;  // overlong
    if (lead == 0xF4) upper = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  const auto second = static_cast<unsigned char>(text[at + 1]);
  if (second < lower || second > upper) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if (next < 0x80 || next > 0xBF) return 0;
  }
  return length;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto length = sequence_length(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

bool has_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    // U+0080..U+009F
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      return true;
    }
  }
  return false;
}

// Case and spaces before the dot do not matter: "nul .txt" has the stem "nul" and is reserved,
// while "NULL" is not.
bool is_reserved_device_name(std::string_view name) {
  static constexpr std::array<std::string_view, 22> kReserved = {
      "AUX",  "NUL",  "PRN",  "CON",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
      "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
  };
  // Windows takes NUL.txt and NUL.tar.gz alike for the device: the part that
  // counts ends at the first dot.
  auto stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  return std::any_of(kReserved.begin(), kReserved.end(),
                     [&](std::string_view reserved) { return ascii_iequals(stem, reserved); });
}

// A name that means the same with and without \\?\ in front of its path.
bool is_plain_name(std::string_view name) {
  // Validity is tested before the length, so utf16_length counts real characters here, not stray
  // bytes.
  if (name.empty() || !is_valid_utf8(name) || utf16_length(name) > 255) return false;
  if (has_control_character(name)) return false;
  if (name.find_first_of("\"*/:<>?\\|") != npos) return false;
  // Windows strips trailing spaces and dots from names in ordinary paths, so such a name would
  // refer to another file without \\?\.
  if (name.back() == ' ' || name.back() == '.') return false;  // also "." and ".."
  return !is_reserved_device_name(name);
}

}  // namespace

// ---------------------------------------------------------------------------

ParsedPath parse(std::string_view path) {
  const auto layout = layout_of(path);
  ParsedPath parsed;
  parsed.prefix_kind = layout.scan.kind;
  parsed.prefix = path.substr(0, layout.scan.length);
  parsed.separator_root = layout.root;
  parsed.components.reserve(layout.components.size());
  for (const auto& segment : layout.components) {
    parsed.components.push_back({segment.kind, slice(path, segment)});
  }
  return parsed;
}

// The result views the caller's text. A trailing separator or "." is ignored, so a\. gives "a",
// but a path ending in ".." has no file name.
std::optional<std::string_view> file_name(std::string_view path) {
  const auto layout = layout_of(path);
  if (layout.components.empty() || layout.components.back().kind != ComponentKind::Normal) {
    return std::nullopt;
  }
  return slice(path, layout.components.back());
}

std::optional<std::string_view> parent(std::string_view path) {
  const auto layout = layout_of(path);
  const auto count = layout.components.size();
  if (count == 0) return std::nullopt;
  const auto end =
      count >= 2 ? layout.components[count - 2].end : layout.scan.length + (layout.root ? 1 : 0);
  return path.substr(0, end);
}

bool is_absolute(std::string_view path) {
  const auto layout = layout_of(path);
  // A drive needs its root to be absolute, so C:a is not; \a has no prefix and is not absolute
  // either.
  return layout.scan.kind && (*layout.scan.kind != PrefixKind::Disk || layout.root);
}

std::string push(std::string_view base, std::string_view path) {
  PathBuffer buffer{std::string(base)};
  buffer.push(path);
  return std::move(buffer).take();
}

std::string normalize_replacing(std::string_view path) { return normalize(path, false); }

std::string normalize_textual(std::string_view path) { return normalize(path, true); }

std::string simplify_verbatim(std::string path) {
  const auto scan = scan_prefix(path);
  // Without the root, \\?\C: is the volume itself, which C: is not.
  if (scan.kind != PrefixKind::VerbatimDisk || path.size() < 7 || path[6] != '\\') return path;
  if (utf16_length(path) >= 261) return path;
  std::string_view body(path);
  body.remove_prefix(7);
  while (!body.empty()) {
    const auto end = std::min(body.find('\\'), body.size());
    const auto name = body.substr(0, end);
    // One name that would change its meaning keeps the whole path verbatim. Names are split at
    // backslashes only, so a "/" stays inside its name and is refused by is_plain_name.
    if (!name.empty() && !is_plain_name(name)) return path;
    body.remove_prefix(std::min(end + 1, body.size()));
  }
  path.erase(0, 4);
  return path;
}

std::size_t detail::examined_characters() { return examined; }

std::size_t utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto length = sequence_length(text, i);
    // A four-byte character takes a surrogate pair, two units; an ill-formed byte counts as one
    // unit and is stepped over alone, so the loop moves on for any input.
    units += length == 4 ? 2 : 1;
    i += length == 0 ? 1 : length;
  }
  return units;
}

// ---------------------------------------------------------------------------

PathBuffer::PathBuffer() { relayout(); }

PathBuffer::PathBuffer(std::string text) : text_(std::move(text)) { relayout(); }

void PathBuffer::relayout() { layout_ = layout_of(text_); }

// Call this after text has been added behind `old_size`, with the layout still describing the text
// before it. If the prefix changed, the body is split anew: \\srv with shr pushed turns from a
// rooted path into a prefix of length 9.
void PathBuffer::appended_from(std::size_t old_size) {
  auto& layout = layout_;
  const auto kind = layout.scan.kind;
  const auto length = layout.scan.length;
  if (layout.scan.open) run_scan(text_, layout.scan);
  // A new prefix, or a text that was only a prefix: the root is not known yet.
  if (layout.scan.kind != kind || layout.scan.length != length || old_size == length) {
    return layout_body(text_, layout);
  }
  // The last segment may grow (a/ + b inside a verbatim path is the name a/b);
  // new segments follow.
  if (!layout.components.empty() && layout.components.back().begin == layout.tail_start) {
    layout.components.pop_back();
  }
  tokenize(text_, layout, old_size, layout.tail_start);
}

void PathBuffer::push(std::string_view path) {
  // A path with its own prefix replaces everything, even a bare drive: pushing D:x onto C:\a
  // leaves D:x.
  if (scan_prefix(path).kind) {
    text_.assign(path);
    return relayout();
  }
  auto& scan = layout_.scan;
  if (!path.empty() && is_separator(path.front())) {
    // Without a prefix there is nothing to keep, so the rooted path takes over; otherwise only the
    // prefix stays, and C:\a with \b pushed gives C:\b.
    if (!scan.kind) {
      text_.assign(path);
      return relayout();
    }
    text_.resize(scan.length);
    text_.append(path);
    rewind_to_prefix_end(scan);
    run_scan(text_, scan);
    return layout_body(text_, layout_);
  }
  // No separator goes behind a bare drive, as it would add a root: C: with a pushed is C:a, not
  // C:\a.
  const bool bare_drive = scan.kind == PrefixKind::Disk && scan.length == text_.size();
  const auto old_size = text_.size();
  if (!text_.empty() && !is_separator(text_.back()) && !bare_drive) text_.push_back('\\');
  text_.append(path);
  appended_from(old_size);
}

// Unlike push, this never looks for a prefix or root in `name`, and it puts a separator even
// behind a bare drive: C: and a give C:\a.
void PathBuffer::append_text(std::string_view name) {
  const auto old_size = text_.size();
  if (!text_.empty() && !is_separator(text_.back())) text_.push_back('\\');
  text_.append(name);
  appended_from(old_size);
}

bool PathBuffer::pop() {
  auto& layout = layout_;
  if (layout.components.empty()) return false;
  // The text is cut at the end of the component now last, which also drops trailing separators and
  // "." segments, while prefix and root stay: C:\a becomes C:\.
  layout.components.pop_back();
  const auto size = layout.components.empty() ? layout.scan.length + (layout.root ? 1 : 0)
                                              : layout.components.back().end;
  text_.resize(size);
  layout.tail_start = layout.components.empty() ? size : layout.components.back().begin;
  // An open scan may remember positions past the new end, and a settled one may have lost its
  // deciding character: a\b was settled at 1 and is cut to size 1. Both cases need a fresh layout.
  if (layout.scan.open || size <= layout.scan.settled_at) relayout();
  return true;
}

}  // namespace quenora::commands::winpath
