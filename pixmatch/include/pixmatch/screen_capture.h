// Where Pixmatch gets the screen from. The two functions have the shapes of
// Utilkit's screen-size and screen-capture exports, so the process that has a
// capture installs it here. Without one, the screen size reads as 0 x 0 and
// every screen operation fails with 0.
#pragma once

#include <functional>

#include "base/cstring.h"
#include "base/wintypes.h"
#include "pixmatch/export.h"

namespace pixmatch {

struct ScreenCapture {
  std::function<tagSIZE()> screenSize;
  // Writes the screen rectangle to the image file; 1 when captured.
  std::function<int(CRect rect, CString path)> captureToFile;
};

// Replaces the process's screen capture; an empty ScreenCapture removes it.
PM_API void SetScreenCapture(ScreenCapture capture);

}  // namespace pixmatch
