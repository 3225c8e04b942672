// Where Pixmatch gets the screen from: by default Utilkit's screen size and
// screen capture (the X server's primary screen); tests put a screen of
// their own in its place. With a source that gives 0 x 0, every screen
// operation fails with 0.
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

// Replaces the process's screen source; an empty ScreenCapture restores the
// real screen.
PM_API void SetScreenCapture(ScreenCapture capture);

}  // namespace pixmatch
