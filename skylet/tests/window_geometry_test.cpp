/*
 * Table tests for the window geometry helpers: turning a window about its centre, fitting the
 * video into a box in steps of four pixels, and the drag area under the caption.
 */
#include "window_geometry.h"

#include <gtest/gtest.h>

namespace {

using skylet::FitVideoSize;
using skylet::TurnedWindowRect;

TEST(WindowGeometry, TurnKeepsTheCentre) {
  struct Case {
    ui::UiRect old;
    int orientation;
    ui::UiRect expected;
  } cases[] = {
      {{100, 100, 546, 834}, 1, {-134, 209, 780, 725}},
      {{-134, 209, 780, 725}, 0, {100, 100, 546, 834}},
      {{100, 100, 546, 834}, 2, {100, 100, 546, 834}},  // 2 is portrait
      {{100, 100, 546, 834}, 3, {-134, 209, 780, 725}},
      {{0, 0, 1, 1}, 1, {-456, -257, 458, 259}},  // odd sums truncate toward zero
  };
  // In the first four cases the size depends only on the orientation, 914 x 516 for 1 and 3 and
  // 446 x 734 for 0 and 2, while the centre stays at 323, 467.
  for (const auto& c : cases) {
    EXPECT_EQ(TurnedWindowRect(c.old, c.orientation), c.expected) << c.orientation;
  }
}

TEST(WindowGeometry, VideoFitsTheBoxInStepsOfFour) {
  struct Case {
    ui::CSize box;
    int orientation;
    ui::CSize expected;
  } cases[] = {
      {{400, 300}, 0, {168, 300}},  // wider than 9:16: height rules
      {{300, 800}, 0, {300, 532}},  // taller: width rules
      {{394, 702}, 0, {392, 696}},  // the window's own box
      {{862, 484}, 1, {860, 484}},
      {{800, 300}, 1, {532, 300}},
      {{300, 800}, 1, {300, 168}},
      {{446, 734}, 2, {412, 732}},  // 2 uses the portrait ratio
      {{3, 3}, 0, {0, 0}},
      {{0, 500}, 0, {0, 0}},
      {{-5, 500}, 1, {0, 0}},
  };
  // Zero, negative and tiny boxes all give 0 x 0; a 3 x 3 box holds no whole step of four.
  for (const auto& c : cases) {
    EXPECT_EQ(FitVideoSize(c.box, c.orientation), c.expected) << c.box.cx << "x" << c.box.cy << " o" << c.orientation;
  }
}

TEST(WindowGeometry, DragAreaEndsAtThePlayInfoAndVanishesWhenMaximized) {
  EXPECT_EQ(skylet::CaptionRectFor(446, 230, false), (ui::UiRect{0, 0, 216, 30}));
  EXPECT_EQ(skylet::CaptionRectFor(1920, 1704, true), (ui::UiRect{0, 0, 216, 0}));
}

}  // namespace
