// libFuzzer's entry for one target, chosen at build time by YC_FUZZ_ENTRY.
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return ycfuzz::YC_FUZZ_ENTRY(data, size);
}
