#include "base/large_buffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace yc {
namespace {

constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
// Below this the few 4 KiB pages at the ends would be most of it.
constexpr size_t kWorthIt = size_t{4} << 20;

}  // namespace

void PreferLargePages(const void* data, size_t bytes) {
  if (!data || bytes < kWorthIt) return;
  const auto start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t last = (start + bytes) & ~(kLargePage - 1);
  if (last <= first) return;
  // Refused where large pages are off; nothing is lost then.
  madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace yc
