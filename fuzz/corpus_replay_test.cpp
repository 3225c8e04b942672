// Every input kept under fuzz/corpus/<target>/ (the seeds and each input
// that ever made a target fail) runs through its target again, so that a
// mended fault stays mended.
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "fuzz_targets.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace ycfuzz {
// Test names and CTest's labels show the target, not the struct's bytes.
void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }
}  // namespace ycfuzz

namespace {

class FuzzCorpus : public ::testing::TestWithParam<ycfuzz::Target> {};

TEST_P(FuzzCorpus, EveryKeptInputRunsClean) {
  const fs::path folder = fs::path(std::getenv("YC_SOURCE_DIR")) / "fuzz" / "corpus" / GetParam().name;
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  int inputs = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    const std::string bytes = yctest::ReadFile(entry.path());
    EXPECT_EQ(0, GetParam().run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ++inputs;
  }
  EXPECT_GT(inputs, 0) << "no seed inputs in " << folder;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, ::testing::ValuesIn(ycfuzz::kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
