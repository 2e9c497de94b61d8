// The fast reader of plain page JSON against the full parser: whatever the
// fast reader reads, the full parser reads to the same value, number types
// included, and a byte member holds exactly the bytes of the array the full
// parser reads there.
#include "bridge/page_json.hpp"
#include "fuzz_support.hpp"
#include "support/plain_json.hpp"

using namespace quenora;

namespace {

bool same(const Json& a, const Json& b) {
  if (a.type() != b.type() || a != b) return false;
  if (a.is_array()) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!same(a[i], b[i])) return false;
    }
  } else if (a.is_object()) {
    for (auto it = a.begin(); it != a.end(); ++it) {
      if (!same(it.value(), b.at(it.key()))) return false;
    }
  }
  return true;
}

}  // namespace

int quenora_fuzz_plain_json(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  static constexpr std::string_view kMembers[] = {"rgba", "data"};
  auto fast = read_plain_json(text, bridge::kPageJsonDepthLimit, kMembers);
  if (!fast) return 0;
  Json full = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  fuzz::check(!full.is_discarded(), "what the fast reader reads is JSON");
  if (fast->is_object()) {
    for (std::string_view name : kMembers) {
      auto member = fast->find(name);
      if (member == fast->end() || !member->is_binary()) continue;
      const Json& array = full.at(std::string(name));
      fuzz::check(array.is_array() && array.size() == member->get_binary().size(),
                  "a byte member stands for an array of as many numbers");
      for (std::size_t i = 0; i < array.size(); ++i) {
        fuzz::check(array[i].is_number_unsigned() &&
                        array[i].get<std::uint64_t>() == member->get_binary()[i],
                    "a byte member holds the array's numbers");
      }
      *member = array;
    }
  }
  fuzz::check(same(*fast, full), "the fast reader reads what the full parser reads");
  return 0;
}
