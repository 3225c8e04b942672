// Where the viewer's window, drag area and picture go: pure arithmetic on
// the window's and the video box's sizes and the phone's orientation
// (0 portrait; odd values landscape, even values portrait).
#pragma once

#include "ui/geometry.h"

namespace skylet {

constexpr ui::CSize kPortraitWindow{446, 734};
constexpr ui::CSize kLandscapeWindow{914, 516};
constexpr int kCaptionHeight = 30;

inline bool IsLandscape(int orientation) { return orientation % 2 != 0; }

// The window rectangle after a turn: the size for the orientation, centred
// where the old rectangle was.
ui::UiRect TurnedWindowRect(const ui::UiRect& old, int orientation);

// The fixed size for the video view inside a box of `box`: the largest
// 9:16 (portrait) or 16:9 (landscape) size that fits, each side cut to a
// multiple of 4. A side of 0 means the box has no room.
ui::CSize FitVideoSize(ui::CSize box, int orientation);

// The window's caption rectangle as the kit takes it: the third value is the
// distance from the right edge, so the drag area ends at `playInfoLeft`; no
// drag area while maximized.
ui::UiRect CaptionRectFor(int windowWidth, int playInfoLeft, bool maximized);

}  // namespace skylet
