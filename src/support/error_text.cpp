#include "support/error_text.hpp"

namespace quenora {

std::string fill_text(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  auto value = values.begin();
  std::size_t from = 0;
  for (auto at = text.find("{}"); at != std::string_view::npos && value != values.end();
       at = text.find("{}", from)) {
    out.append(text.substr(from, at - from)).append(*value++);
    from = at + 2;
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace quenora
