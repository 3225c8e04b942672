/*
 * Stamps frames with a capture time and reads it back. TimeStripNow takes the low 32 bits of the
 * steady clock in microseconds, so it wraps about every 71.6 minutes. PaintTimeStrip writes the
 * stamp into the bottom rows as 32 black-or-white cells. ReadTimeStrip samples the centre of each
 * cell in a scaled copy.
 */
#include "phones/time_strip.h"

#include <chrono>
#include <cstring>

namespace simphones {

uint32_t TimeStripNow() {
  return uint32_t(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

void PaintTimeStrip(uint8_t* bgra, int width, int height, int stride, int stripHeight, uint32_t stamp) {
  for (int y = height - stripHeight; y < height; ++y) {
    uint8_t* row = bgra + size_t(y) * size_t(stride);
    for (int bit = 0; bit < kTimeStripBits; ++bit) {
      // Integer division spreads the leftover width over the cells: at width 720, cell 0 covers x
      // 0..21 and cell 1 covers x 22..44.
      const int x0 = bit * width / kTimeStripBits;
      const int x1 = (bit + 1) * width / kTimeStripBits;
      const uint8_t value = (stamp >> (kTimeStripBits - 1 - bit)) & 1 ? 255 : 0;
      std::memset(row + size_t(x0) * 4, value, size_t(x1 - x0) * 4);
    }
  }
}

uint32_t ReadTimeStrip(const uint8_t* bgra, int width, int height, int stripHeight, int nativeHeight) {
  // Samples the middle row of the strip as scaled: for height 512 the strip is 40*512/1280 = 16
  // rows, so row 511-8 = 503 is read.
  const int y = height - 1 - (stripHeight * height / nativeHeight) / 2;
  // Rows are taken as width*4 bytes apart, so the picture must be packed with no row padding.
  const uint8_t* row = bgra + size_t(y) * size_t(width) * 4;
  uint32_t stamp = 0;
  for (int bit = 0; bit < kTimeStripBits; ++bit) {
    // Cell centres: at width 288, bit 0 is read at x = 288/64 = 4.
    const int x = (2 * bit + 1) * width / (2 * kTimeStripBits);
    const uint8_t* p = row + size_t(x) * 4;
    // A green-weighted brightness is compared against mid-grey, so colour drift from coding does
    // not flip a bit.
    const int luma = (p[0] + 2 * p[1] + p[2]) / 4;
    stamp = (stamp << 1) | (luma > 127 ? 1u : 0u);
  }
  return stamp;
}

// Unsigned subtraction gives the right age across a wrap: stamp 0xFFFFFFF0 read at 0x10 gives
// 0x20, or 32 µs.
uint32_t TimeStripAgeMicros(uint32_t stamp) { return TimeStripNow() - stamp; }

}  // namespace simphones
