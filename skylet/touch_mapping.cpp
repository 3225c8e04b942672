/*
 * Maps a mouse point to a touch: its fraction across the control, swapped as x = 1 - y and y = x
 * when the picture is turned, then scaled to the phone's size.
 */
#include "touch_mapping.h"

namespace skylet {

TouchPoint MapMouseToTouch(ui::CPoint mouse, const ui::UiRect& control, int appliedOrientation, int srcWidth,
                           int srcHeight) {
  TouchPoint t;
  if (control.GetWidth() <= 0 || control.GetHeight() <= 0) return t;
  t.xRatio = float(mouse.x - control.left) / float(control.GetWidth());
  t.yRatio = float(mouse.y - control.top) / float(control.GetHeight());
  if (appliedOrientation != 0) {
    // A click at the top right (1, 0) of a turned picture becomes (1, 1).
    float turnedX = 1 - t.yRatio;
    t.yRatio = t.xRatio;
    t.xRatio = turnedX;
  }
  t.x = int(float(srcWidth) * t.xRatio);
  t.y = int(float(srcHeight) * t.yRatio);
  return t;
}

}  // namespace skylet
