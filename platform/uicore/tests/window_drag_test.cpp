// The frames a pointer drag gives a window: a move that starts only past a
// distance, resizes by each edge held within the size limits, and nothing
// once the button is up.
#include <gtest/gtest.h>

#include "uicore/window_drag.h"

namespace {

using uicore::WindowDrag;

const QRect kFrame(100, 100, 400, 300);
const QSize kMin(200, 150), kMax(1000, 800);

TEST(WindowDrag, AMoveStartsPastTheDistanceAndEndsWithTheRelease) {
  WindowDrag drag;
  drag.Press({}, QPoint(150, 110), kFrame, kMin, kMax, 10);
  EXPECT_EQ(drag.PointerAt(QPoint(153, 113)), std::nullopt);  // a click's jitter moves nothing
  EXPECT_EQ(drag.PointerAt(QPoint(170, 110)), kFrame.translated(20, 0));
  // Once moving, the window follows the pointer all the way, back included.
  EXPECT_EQ(drag.PointerAt(QPoint(152, 111)), kFrame.translated(2, 1));
  EXPECT_EQ(drag.PointerAt(QPoint(-50, 500)), kFrame.translated(-200, 390));
  drag.Release();
  EXPECT_FALSE(drag.Pressed());
  EXPECT_EQ(drag.PointerAt(QPoint(400, 400)), std::nullopt);
}

TEST(WindowDrag, AResizeMovesTheEdgesHeldWithinTheLimits) {
  struct Case {
    Qt::Edges edges;
    QPoint delta;
    QRect expected;
  } cases[] = {
      {Qt::RightEdge, {1, 0}, {100, 100, 401, 300}},  // no start distance for the size box
      {Qt::RightEdge | Qt::BottomEdge, {50, 40}, {100, 100, 450, 340}},
      {Qt::LeftEdge, {-30, 99}, {70, 100, 430, 300}},
      {Qt::TopEdge | Qt::LeftEdge, {20, 10}, {120, 110, 380, 290}},
      // The opposite edge stays put at the limits.
      {Qt::LeftEdge, {500, 0}, {300, 100, 200, 300}},
      {Qt::TopEdge, {0, -900}, {100, -400, 400, 800}},
      {Qt::BottomEdge, {0, -500}, {100, 100, 400, 150}},
  };
  for (const Case& c : cases) {
    WindowDrag drag;
    drag.Press(c.edges, QPoint(0, 0), kFrame, kMin, kMax, 10);
    EXPECT_TRUE(drag.IsResize());
    EXPECT_EQ(drag.PointerAt(c.delta), c.expected) << c.delta.x() << "," << c.delta.y();
  }
}

}  // namespace
