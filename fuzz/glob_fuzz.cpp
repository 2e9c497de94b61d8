// Label patterns (capability windows and web views). The input is a pattern
// and a text to match, split at the first NUL.
#include "fuzz_support.hpp"
#include "support/glob.hpp"

using namespace quenora;

int quenora_fuzz_glob(const std::uint8_t* data, std::size_t size) {
  const auto [pattern, text] = fuzz::split_at_nul(fuzz::as_text(data, size));
  auto glob = GlobPattern::compile(pattern);
  if (!glob) {
    fuzz::check(!glob.error().empty(), "a refused pattern names its problem");
    return 0;
  }
  (void)glob->matches(text);
  if (pattern.find_first_of("*?[") == std::string_view::npos) {
    fuzz::check(glob->matches(pattern), "a pattern without wildcards matches its own text");
  }
  return 0;
}
