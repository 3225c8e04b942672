/*
 * Computes the viewer window's rectangle after a turn, the video size that fits a box, and the
 * caption drag rectangle. All of it is integer arithmetic on the sizes given.
 */
#include "window_geometry.h"

#include <cstdint>

namespace skylet {
namespace {

// Rounds toward zero to a multiple of 4, e.g. 1079 gives 1076.
int CutTo4(int v) { return v / 4 * 4; }

}  // namespace

ui::UiRect TurnedWindowRect(const ui::UiRect& old, int orientation) {
  ui::CSize size = IsLandscape(orientation) ? kLandscapeWindow : kPortraitWindow;
  // Keeps the centre in place: an old rectangle from 0 to 1000 with the landscape width 914 gives
  // left (0+1000-914)/2 = 43.
  int left = (old.left + old.right - size.cx) / 2;
  int top = (old.top + old.bottom - size.cy) / 2;
  return {left, top, left + size.cx, top + size.cy};
}

ui::CSize FitVideoSize(ui::CSize box, int orientation) {
  const int ratioW = IsLandscape(orientation) ? 16 : 9;
  const int ratioH = IsLandscape(orientation) ? 9 : 16;
  if (box.cx <= 0 || box.cy <= 0) return {};
  // 64-bit products: a huge box must not overflow into a wrong shape.
  if (int64_t(ratioW) * box.cy < int64_t(ratioH) * box.cx)
    return {CutTo4(int(int64_t(ratioW) * box.cy / ratioH)), CutTo4(box.cy)};
  // Otherwise the width limits the size: a landscape box of 800x600 has 16*600=9600 not below
  // 9*800=7200, so the width is 800 and the height is 800*9/16=450, cut to 448.
  int width = CutTo4(box.cx);
  return {width, CutTo4(int(int64_t(width) * ratioH / ratioW))};
}

ui::UiRect CaptionRectFor(int windowWidth, int playInfoLeft, bool maximized) {
  return {0, 0, windowWidth - playInfoLeft, maximized ? 0 : kCaptionHeight};
}

}  // namespace skylet
