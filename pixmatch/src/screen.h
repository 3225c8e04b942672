// The screen as the screen operations see it, through the installed capture.
#pragma once

#include <string>

#include "base/wintypes.h"

namespace pixmatch {

// Clamps the region to the primary screen; false when no part of it is left
// (or no screen is known).
bool ClampToScreen(const CRect& region, CRect& clamped);

// Captures the (clamped) rectangle into the image file.
bool CaptureToFile(const CRect& rect, const std::string& path);

}  // namespace pixmatch
