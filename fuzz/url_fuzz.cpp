// URLs as pages name them (window urls, open, the calling page's origin). The
// input is an absolute URL and a reference to resolve against it, split at
// the first NUL.
#include "fuzz_support.hpp"
#include "support/url.hpp"

using namespace quenora;

namespace {

// A serialized URL reads back as the same URL.
void check_round_trip(const Url& url) {
  const std::string text = url.serialize();
  auto again = Url::parse(text);
  fuzz::check(again.has_value(), "a serialized URL parses again");
  fuzz::check(again->serialize() == text, "a serialized URL reads back unchanged");
}

}  // namespace

int quenora_fuzz_url(const std::uint8_t* data, std::size_t size) {
  const auto [absolute, reference] = fuzz::split_at_nul(fuzz::as_text(data, size));
  auto url = Url::parse(absolute);
  if (!url) return 0;
  check_round_trip(*url);
  (void)url->port_or_known_default();
  if (auto joined = url->join(reference)) check_round_trip(*joined);
  return 0;
}
