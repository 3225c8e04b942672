// Turning decoded frames (4 bytes a pixel, rows of frame-width pixels, no
// padding) for a phone on its side. Runs on the UI thread inside a paint.
#pragma once

#include <cstdint>

namespace skylet {

// Turns a frame a quarter turn counter-clockwise into `dst`, which holds
// fw * fh pixels: pixel (row i, column j) goes to row fw - 1 - j, column i of
// an image fh pixels wide.
void TurnCounterClockwise(const uint8_t* src, int fw, int fh, uint8_t* dst);

}  // namespace skylet
