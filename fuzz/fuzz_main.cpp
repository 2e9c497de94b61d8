// libFuzzer's entry point for one target: the build names the target's entry
// function in QUENORA_FUZZ_ENTRY.
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return QUENORA_FUZZ_ENTRY(data, size);
}
