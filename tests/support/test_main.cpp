// Common main for the suite's test programs: every system location (registry,
// program files, desktop, start menu, temp) is moved under a private folder so
// that no test writes outside it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "temp_dir.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  yctest::TempDir sysroot;
  if (!getenv("YC_SYSROOT")) setenv("YC_SYSROOT", sysroot.path().c_str(), 1);
  return RUN_ALL_TESTS();
}
