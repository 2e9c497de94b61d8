// Every input of fuzz/corpus/<target>/ run through its fuzz entry function: the
// inputs that once found faults, and seeds from the decoders' own tests, stay
// harmless in every ordinary build. A failing property aborts the run and
// names itself on stderr.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz_support.hpp"

namespace {

namespace fs = std::filesystem;

struct FuzzTarget {
  const char* name;
  int (*entry)(const std::uint8_t*, std::size_t);
};

#define QUENORA_FUZZ_ROW(name) FuzzTarget{#name, &quenora_fuzz_##name},
const FuzzTarget kTargets[] = {QUENORA_FUZZ_TARGETS(QUENORA_FUZZ_ROW)};
#undef QUENORA_FUZZ_ROW

void PrintTo(const FuzzTarget& target, std::ostream* out) { *out << target.name; }

class CorpusReplay : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(CorpusReplay, EveryInputRunsClean) {
  const fs::path folder = fs::path(QUENORA_FUZZ_CORPUS) / GetParam().name;
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  std::vector<fs::path> inputs;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  ASSERT_FALSE(inputs.empty()) << "no corpus in " << folder;
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.string());
    std::ifstream file(input, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(GetParam().entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
              0);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
