// Order statistics shared by the benchmarks' reports.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace benchstats {

// The nearest-rank value at `fraction` (0.5 median, 0.95 p95); 0 for none.
inline double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(fraction * double(values.size() - 1) + 0.5))];
}

}  // namespace benchstats
