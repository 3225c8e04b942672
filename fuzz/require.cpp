/*
 * Aborts the run, naming the broken property on standard error.
 */
#include <cstdio>
#include <cstdlib>

#include "fuzz_targets.h"

namespace ycfuzz {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace ycfuzz
