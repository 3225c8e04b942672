// A run of picture rows, [begin, end): what changed between two pictures.
#pragma once

#include <vector>

namespace simphones {

struct RowSpan {
  int begin = 0;
  int end = 0;
};
using RowSpans = std::vector<RowSpan>;

}  // namespace simphones
