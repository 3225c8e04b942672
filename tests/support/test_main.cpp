// Common main for the suite's test programs: every system location (registry,
// program files, desktop, start menu, temp) is moved under a private folder so
// that no test writes outside it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "temp_dir.h"

// Settings of each test program (see yc_add_gtest); the caller's own
// environment wins, so a variable can still be overridden by hand.
extern const char* const yc_test_environment[];

static void ApplyTestEnvironment() {
  for (const char* const* entry = yc_test_environment; *entry; ++entry) {
    const std::string text = *entry;
    const auto equals = text.find('=');
    if (equals == std::string::npos) continue;
    setenv(text.substr(0, equals).c_str(), text.c_str() + equals + 1, 0);
  }
}

int main(int argc, char** argv) {
  ApplyTestEnvironment();
  ::testing::InitGoogleTest(&argc, argv);
  yctest::TempDir sysroot;
  if (!getenv("YC_SYSROOT")) setenv("YC_SYSROOT", sysroot.path().c_str(), 1);
  return RUN_ALL_TESTS();
}
