// Windows path arithmetic on UTF-8 text. Pure functions of their arguments:
// they never look at the file system or at the host, so they behave the same
// on every platform the program is built for.
//
// A path text is read as an optional prefix, an optional root and a sequence
// of components:
//   prefixes   \\?\UNC\server\share   \\?\C:   \\?\name   (verbatim)
//              \\.\name (device)   \\server\share (UNC)   C: (drive)
//   root       a separator right after the prefix (or at the very start when
//              there is no prefix); every prefix but the drive form also
//              counts as having a root
//   separators "\" and "/"; inside verbatim paths only "\"
//   components the texts between separators; empty ones are skipped; "."
//              survives only as the first component of a path with neither
//              prefix nor root; ".." is a parent marker
//
// Every operation is linear in the size of its input, whatever the input.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quenora::commands::winpath {

enum class PrefixKind {
  VerbatimUnc,   // \\?\UNC\server\share
  VerbatimDisk,  // \\?\C:
  Verbatim,      // \\?\name
  Device,        // \\.\name
  Unc,           // \\server\share
  Disk,          // C:
};

enum class ComponentKind { CurrentDir, ParentDir, Normal };

struct Component {
  ComponentKind kind;
  std::string_view text;
  friend bool operator==(const Component&, const Component&) = default;
};

struct ParsedPath {
  std::optional<PrefixKind> prefix_kind;
  std::string_view prefix;      // as written, empty when there is none
  bool separator_root = false;  // a separator follows the prefix
  std::vector<Component> components;

  bool has_root() const {
    return separator_root || (prefix_kind && *prefix_kind != PrefixKind::Disk);
  }
};

// Splits a path text; the views point into `path`.
ParsedPath parse(std::string_view path);

// The last component when it is an ordinary name.
std::optional<std::string_view> file_name(std::string_view path);
// The path without its last component: a prefix of `path` without trailing
// separators. None for the empty path and for a bare prefix and/or root; a
// single relative name has the empty text as parent.
std::optional<std::string_view> parent(std::string_view path);
// True for a prefix followed by a root: C:\a, \\server\share, \\?\x. False for
// \a, C: and C:a.
bool is_absolute(std::string_view path);

// `base` with `path` appended: a path with a prefix replaces `base`; one with a
// root but no prefix keeps only the prefix of `base`; anything else follows
// `base` after one "\" (none when `base` is empty, ends with a separator or is
// a bare drive such as C:).
std::string push(std::string_view base, std::string_view path);

// Lexical normalization that keeps the prefix, starts over at a root, skips
// "." and lets ".." remove the component before it (nothing happens at a root
// or on an empty path). Names are appended with `push`, so a name that looks
// like a drive (from a\C:x) restarts the path.
std::string normalize_replacing(std::string_view path);
// The same, except that names are appended as plain text after a "\" (none
// after an empty text or a trailing "/" or "\"): a name never replaces what
// came before.
std::string normalize_textual(std::string_view path);

// Drops the leading \\?\ of a verbatim drive path (\\?\C:\a -> C:\a) when the
// plain form names the same thing: fewer than 261 UTF-16 units in all, and every
// component an ordinary name that Windows accepts as is. Anything else is
// returned unchanged.
std::string simplify_verbatim(std::string path);

// UTF-16 code units of a UTF-8 text; ill-formed bytes count one unit each.
std::size_t utf16_length(std::string_view text);

namespace detail {

// How far the reading of a prefix has come. A reading that ran out of text is
// "open": appending may still change its outcome, and it resumes where it
// stopped instead of starting over.
enum class ScanStage : unsigned char {
  Start,
  DoubleSeparator,
  VerbatimStart,
  VerbatimName,
  DeviceName,
  VerbatimServer,
  VerbatimShare,
  UncServer,
  UncShare,
  Done,
};

struct PrefixScan {
  std::optional<PrefixKind> kind;
  std::size_t length = 0;
  bool open = false;
  // Once closed, the outcome depends on text[0..settled_at] only.
  std::size_t settled_at = 0;
  // Where to resume: the stage, the start of the name being read and how far
  // that name is known to hold no separator.
  ScanStage stage = ScanStage::Start;
  std::size_t name_start = 0;
  std::size_t searched = 0;
  std::size_t server_end = 0;
};

struct Segment {
  std::size_t begin;
  std::size_t end;
  ComponentKind kind;
};

struct Layout {
  PrefixScan scan;
  bool root = false;
  std::size_t tail_start = 0;  // where the text after the last separator begins
  std::vector<Segment> components;
};

// Characters the separator search has examined on this thread so far. Every
// scan of a path text goes through that search, so a chain of steps costs
// work in proportion to this count.
std::size_t examined_characters();

}  // namespace detail

// A path text that is appended to and shortened step by step while its parse
// stays current: a step costs time in proportion to the text it adds, never to
// the text already there, so long chains of steps stay linear.
class PathBuffer {
 public:
  PathBuffer();
  explicit PathBuffer(std::string text);

  const std::string& text() const { return text_; }
  std::string take() && { return std::move(text_); }

  // Appends by the rule of `push`. `path` must not point into this buffer.
  void push(std::string_view path);
  // Appends a name as plain text after a "\" (none after an empty text or a
  // trailing "/" or "\"). `name` must not point into this buffer.
  void append_text(std::string_view name);
  // Becomes its own parent; false (and unchanged) when there is none.
  bool pop();

  std::optional<PrefixKind> prefix_kind() const { return layout_.scan.kind; }

 private:
  void relayout();
  void appended_from(std::size_t old_size);

  std::string text_;
  detail::Layout layout_;
};

}  // namespace quenora::commands::winpath
