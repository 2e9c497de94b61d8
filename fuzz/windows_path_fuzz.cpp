// Windows path texts as path commands receive them. The input is two path
// texts split at the first NUL: a base and a path to join, normalize and walk.
#include "commands/windows_path.hpp"
#include "fuzz_support.hpp"

using namespace quenora;
namespace winpath = commands::winpath;

int quenora_fuzz_windows_path(const std::uint8_t* data, std::size_t size) {
  const auto [base, path] = fuzz::split_at_nul(fuzz::as_text(data, size));

  (void)winpath::parse(path);
  (void)winpath::file_name(path);
  (void)winpath::is_absolute(path);
  (void)winpath::utf16_length(path);
  (void)winpath::normalize_replacing(path);
  (void)winpath::normalize_textual(path);
  (void)winpath::simplify_verbatim(std::string(path));

  // The step-by-step buffer keeps the results of the one-shot functions.
  const std::string joined = winpath::push(base, path);
  winpath::PathBuffer buffer{std::string(base)};
  buffer.push(path);
  fuzz::check(buffer.text() == joined, "PathBuffer::push agrees with push");
  for (int step = 0; step < 8; ++step) {
    const auto expected = winpath::parent(buffer.text());
    const std::string before = buffer.text();
    const bool popped = buffer.pop();
    fuzz::check(popped == expected.has_value(), "PathBuffer::pop agrees with parent");
    if (!popped) {
      fuzz::check(buffer.text() == before, "a failed pop leaves the text alone");
      break;
    }
    fuzz::check(buffer.text() == *expected, "PathBuffer::pop gives the parent");
  }
  buffer.append_text(path);
  return 0;
}
