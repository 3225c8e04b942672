// From a mouse position on the video view to a touch on the phone.
#pragma once

#include "ui/geometry.h"

namespace skylet {

struct TouchPoint {
  float xRatio = 0;  // 0..1 across the picture as the phone holds it
  float yRatio = 0;
  int x = 0;  // in the phone's video coordinates
  int y = 0;
};

// The mouse position (window coordinates) as a fraction of the control,
// turned back when the picture is shown turned (any nonzero orientation),
// then scaled to the phone's video size and truncated toward zero. A control
// with no area maps everything to 0.
TouchPoint MapMouseToTouch(ui::CPoint mouse, const ui::UiRect& control, int appliedOrientation, int srcWidth,
                           int srcHeight);

}  // namespace skylet
