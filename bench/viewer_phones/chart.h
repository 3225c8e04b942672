// One PNG of the phone-to-screen latency distributions: a panel per level,
// one bar per phone count from the 5th to the 95th percentile with the
// quartiles as a box and the median as a line, the level's floor dashed.
#pragma once

#include "../bench_stats.h"

#include <string>
#include <vector>

namespace viewerbench {

struct Distribution {
  std::string level;  // "576x1024@20"
  int phones = 0;
  double floorMs = 0;
  std::vector<double> agesMs;  // every frame, all phones
};

bool DrawChart(const std::vector<Distribution>& rows, const std::string& path);

using benchstats::Percentile;

}  // namespace viewerbench
