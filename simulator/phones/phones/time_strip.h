// A capture time painted into a frame: 32 cells across the bottom rows of
// the picture, white for 1 and black for 0, most significant bit first,
// holding the low 32 bits of the steady clock in microseconds. It survives
// H.264 and scaling, so a receiver can tell how old the frame it shows is.
#pragma once

#include <cstdint>

namespace simphones {

constexpr int kTimeStripBits = 32;
// Rows the phones paint, on their native picture.
constexpr int kTimeStripRows = 40;

uint32_t TimeStripNow();
// Paints into a BGRA picture; the strip is stripHeight rows high.
void PaintTimeStrip(uint8_t* bgra, int width, int height, int stride, int stripHeight, uint32_t stamp);
// Reads the strip back from a BGRA picture of any size (the strip scaled
// with it; nativeHeight is the painted picture's height).
uint32_t ReadTimeStrip(const uint8_t* bgra, int width, int height, int stripHeight, int nativeHeight);
// Microseconds from stamp to now, modulo 2^32.
uint32_t TimeStripAgeMicros(uint32_t stamp);

}  // namespace simphones
