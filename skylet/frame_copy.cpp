/*
 * Copies each 4-byte pixel, row by row, to its quarter-turned place in a separate output buffer.
 */
#include "frame_copy.h"

#include <cstring>

namespace skylet {

void TurnCounterClockwise(const uint8_t* src, int fw, int fh, uint8_t* dst) {
  for (int i = 0; i < fh; ++i) {
    const uint8_t* row = src + size_t(i) * fw * 4;
    for (int j = 0; j < fw; ++j) std::memcpy(dst + (size_t(fw - 1 - j) * fh + i) * 4, row + size_t(j) * 4, 4);
  }
}

}  // namespace skylet
