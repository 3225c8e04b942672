/*
 * Checks that a mouse point on the video control becomes a touch at the phone's coordinates and as
 * ratios of the control, for each orientation and level, and that a control with no width maps to
 * the origin.
 */
#include "touch_mapping.h"

#include <gtest/gtest.h>

namespace {

TEST(TouchMapping, MousePositionsReachThePhoneAtItsCoordinates) {
  const ui::UiRect control{10, 40, 370, 680};  // 360 x 640 on the window
  struct Case {
    ui::CPoint mouse;
    int orientation;
    int srcW, srcH;
    int x, y;
    float xRatio, yRatio;
  } cases[] = {
      {{190, 360}, 0, 720, 1280, 360, 640, 0.5f, 0.5f},    // middle
      {{10, 40}, 0, 720, 1280, 0, 0, 0.f, 0.f},            // top-left corner
      {{100, 200}, 0, 432, 768, 108, 192, 0.25f, 0.25f},   // lower level
      {{10, 40}, 1, 1280, 720, 1280, 0, 1.f, 0.f},         // turned: top-left is (width, 0)
      {{190, 360}, 1, 1280, 720, 640, 360, 0.5f, 0.5f},
      {{370, 680}, 1, 1280, 720, 0, 720, 0.f, 1.f},        // turned: bottom-right is (0, height)
      {{10, 680}, 2, 1280, 720, 0, 0, 0.f, 0.f},           // 2 is turned here too
      {{9, 39}, 0, 540, 960, -1, -1, -1 / 360.f, -1 / 640.f},  // just outside: truncated toward zero
  };
  // Two cases traced: (100,200) is (90,160) into the 360 x 640 control, giving ratios of 0.25 and
  // so 108,192 at 432 x 768; (9,39) is -1/360 across, which is -1.5 on a 540-wide phone and
  // truncates to -1.
  for (const auto& c : cases) {
    skylet::TouchPoint t = skylet::MapMouseToTouch(c.mouse, control, c.orientation, c.srcW, c.srcH);
    EXPECT_EQ(t.x, c.x) << c.mouse.x << "," << c.mouse.y << " o" << c.orientation;
    EXPECT_EQ(t.y, c.y) << c.mouse.x << "," << c.mouse.y << " o" << c.orientation;
    EXPECT_FLOAT_EQ(t.xRatio, c.xRatio);
    EXPECT_FLOAT_EQ(t.yRatio, c.yRatio);
  }
}

TEST(TouchMapping, AControlWithoutAreaMapsToTheOrigin) {
  skylet::TouchPoint t = skylet::MapMouseToTouch({5, 5}, {5, 5, 5, 100}, 0, 720, 1280);
  EXPECT_EQ(t.x, 0);
  EXPECT_EQ(t.y, 0);
}

}  // namespace
