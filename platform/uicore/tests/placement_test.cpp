// Where a new window goes among open ones of its kind.
#include <gtest/gtest.h>

#include "uicore/window_placement.h"

namespace {

// Traced: one window at the centre sends the new one to its right, at 577 + 446 + 8 = 1031. When a
// second window holds that spot, the new one goes to the left, at 577 - 8 - 446 = 123.
TEST(Placement, BesideOrBelowTheOpenWindowsInsideTheArea) {
  const QRect area(0, 0, 1600, 1000);
  const QSize viewer(446, 734);
  const QPoint centre(577, 133);
  struct Case {
    const char* what;
    std::vector<QRect> others;
    QPoint expected;
  } cases[] = {
      {"nothing open: where it was", {}, centre},
      {"one elsewhere: where it was", {QRect(0, 0, 300, 100)}, centre},
      {"one centred: to its right", {QRect(centre, viewer)}, QPoint(577 + 446 + 8, 133)},
      {"two: left of the first", {QRect(centre, viewer), QRect(1031, 133, 446, 734)}, QPoint(577 - 8 - 446, 133)},
  };
  for (const Case& c : cases) {
    // Every answer must also fit wholly inside the area.
    const QPoint at = uicore::PlaceApart(viewer, centre, c.others, area);
    EXPECT_EQ(at, c.expected) << c.what;
    EXPECT_TRUE(area.contains(QRect(at, viewer))) << c.what;
  }
}

TEST(Placement, ScreenFullCascadesFromTheLastAndStaysInside) {
  const QRect area(0, 0, 1000, 800);
  const QSize size(446, 734);
  const std::vector<QRect> full = {QRect(0, 0, 500, 800), QRect(500, 0, 500, 800)};
  // No room is left beside the two halves, so the new window cascades 30 down and right from the
  // last one at 500,0. At 530,30 it still fits: 976 by 764 within 1000 by 800.
  EXPECT_EQ(uicore::PlaceApart(size, QPoint(277, 33), full, area), QPoint(530, 30));
  const std::vector<QRect> corner = {QRect(0, 0, 1000, 800), QRect(554, 66, 446, 734)};
  const QPoint at = uicore::PlaceApart(size, QPoint(277, 33), corner, area);
  // Here cascading from 554,66 would run past the area, so only containment is checked.
  EXPECT_TRUE(area.contains(QRect(at, size))) << at.x() << "," << at.y();
}

}  // namespace
