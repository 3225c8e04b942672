// Moving decoded frames (4 bytes a pixel, rows of frame-width pixels, no
// padding) into the window's back buffer (32-bit, top-down, rows of
// buffer-width pixels). Runs on the UI thread inside a paint.
#pragma once

#include <cstdint>

#include "ui/geometry.h"

namespace skylet {

// Turns a frame a quarter turn counter-clockwise into `dst`, which holds
// fw * fh pixels: pixel (row i, column j) goes to row fw - 1 - j, column i of
// an image fh pixels wide.
void TurnCounterClockwise(const uint8_t* src, int fw, int fh, uint8_t* dst);

struct BackBuffer {
  uint8_t* bits = nullptr;
  int width = 0;  // pixels; a row is width * 4 bytes
  int height = 0;
};

// Copies the picture (fw x fh) centred in `control` into the buffer, only
// where the paint rectangle, the picture, the control and the buffer all
// overlap. Returns the picture's top-left corner.
ui::CPoint DrawCentred(const uint8_t* picture, int fw, int fh, const ui::UiRect& control,
                       const ui::UiRect& paint, const BackBuffer& out);

}  // namespace skylet
