// Accelerator texts of menu items ("Shift + Alt + K").
#include "commands/menu/accelerator.hpp"
#include "fuzz_support.hpp"

using namespace quenora;

// Both outcomes are checked: a refusal must carry a non-empty error text, and an accepted
// accelerator must produce a non-empty label.
int quenora_fuzz_accelerator(const std::uint8_t* data, std::size_t size) {
  auto accelerator = commands::parse_accelerator(fuzz::as_text(data, size));
  if (!accelerator) {
    fuzz::check(!accelerator.error().empty(), "a refused accelerator names its problem");
    return 0;
  }
  fuzz::check(!host::accelerator_label(*accelerator).empty(), "an accelerator has a label");
  return 0;
}
