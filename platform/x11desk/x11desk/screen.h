// The primary screen of $DISPLAY: its size and captures of its pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace x11desk {

struct ScreenSize {
  int width = 0;
  int height = 0;
};

// 0 x 0 without an X server.
ScreenSize PrimaryScreenSize();

// Pixels as 32-bit 0xAARRGGBB words (alpha 0xFF), row after row.
struct Capture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// Captures the rectangle, which must lie wholly on the screen and not be
// empty; false otherwise or when the server refuses. Shared memory is used
// when the server offers it.
bool CaptureScreen(int left, int top, int width, int height, Capture& out);

// The same through plain XGetImage, for comparison in measurements.
bool CaptureScreenPlain(int left, int top, int width, int height, Capture& out);

}  // namespace x11desk
