// The layout arithmetic: fixed and stretched children, padding, inset,
// child padding, alignment, floats, tabs and tiles.
#include <gtest/gtest.h>

#include "uicore/layout_rules.h"

using namespace uicore;

namespace {
// A size of 0 along the layout's direction leaves that child to share the leftover space, and 0
// across it fills the full width or height.
LayoutItem Fixed(int w, int h, Edges pad = {}) {
  LayoutItem it;
  it.width = w;
  it.height = h;
  it.padding = pad;
  return it;
}
}  // namespace

// Traced: inner size is 290 x 160. The fixed rows take 36 + 40 and two gaps take 20, leaving 64
// for the stretch. Its top is 20 + 36 + 10 = 66, and the last row starts at 66 + 64 + 10 = 140.
TEST(LayoutRules, VerticalSharesWhatFixedChildrenLeave) {
  LayoutParams prm;
  prm.kind = LayoutKind::Vertical;
  prm.inset = {20, 20, 20, 20};
  prm.childPadding = 10;
  // 330 x 200 window: caption 36, stretch, row 40.
  std::vector<LayoutItem> items{Fixed(0, 36), Fixed(0, 0), Fixed(0, 40)};
  auto r = ComputeLayout(QRect(0, 0, 330, 200), items, prm);
  EXPECT_EQ(r.rects[0], QRect(20, 20, 290, 36));
  EXPECT_EQ(r.rects[1], QRect(20, 66, 290, 160 - 36 - 40 - 20));
  EXPECT_EQ(r.rects[2], QRect(20, 140, 290, 40));
}

// a sits at its padding's left 5 and top 8 and takes 5 + 50 + 5 = 60. The hidden child gets an
// empty rect and no space. b is capped at 30, so c starts at 90 and fills the height of 40.
TEST(LayoutRules, OuterPaddingMinMaxAndHiddenChildren) {
  LayoutParams prm;
  prm.kind = LayoutKind::Horizontal;
  LayoutItem a = Fixed(50, 20, {5, 8, 5, 0});
  LayoutItem hidden = Fixed(100, 20);
  hidden.visible = false;
  LayoutItem b = Fixed(0, 0);
  b.maxWidth = 30;
  LayoutItem c = Fixed(0, 0);
  auto r = ComputeLayout(QRect(0, 0, 200, 40), {a, hidden, b, c}, prm);
  EXPECT_EQ(r.rects[0], QRect(5, 8, 50, 20));
  EXPECT_TRUE(r.rects[1].isEmpty());
  EXPECT_EQ(r.rects[2].width(), 30);
  EXPECT_EQ(r.rects[3].left(), 60 + 30);
  EXPECT_EQ(r.rects[3].height(), 40);
}

// The run is 70 + 10 + 70 = 150 wide, so it starts at (290 - 150) / 2 = 70; vertically (40 - 25) /
// 2 rounds down to 7. The floating child keeps its own rect, 20 x 10 from inclusive corners,
// outside the run.
TEST(LayoutRules, CentredRunsAndFloats) {
  LayoutParams prm;
  prm.kind = LayoutKind::Horizontal;
  prm.childAlign = HAlign::Center;
  prm.childVAlign = VAlign::Center;
  prm.childPadding = 10;
  LayoutItem f;
  f.floating = true;
  f.floatPos = QRect(QPoint(5, 6), QPoint(24, 15));
  auto r = ComputeLayout(QRect(0, 0, 290, 40), {Fixed(70, 25), Fixed(70, 25), f}, prm);
  EXPECT_EQ(r.rects[0], QRect(70, 7, 70, 25));
  EXPECT_EQ(r.rects[1], QRect(150, 7, 70, 25));
  EXPECT_EQ(r.rects[2], QRect(5, 6, 20, 10));
}

// Only the selected page is laid out, shrunk by its padding: 100 - 1 - 3 = 96 by 50 - 2 - 4 = 44.
// Tiles are 400 / 4 = 100 wide, so cell 3 sits at x 300 and cell 8 on row 2 at y 160. Three rows
// of 80 give a content height of 240.
TEST(LayoutRules, TabShowsOnePageAndTileWrapsByColumns) {
  LayoutParams tab;
  tab.kind = LayoutKind::Tab;
  tab.selected = 1;
  auto t = ComputeLayout(QRect(0, 0, 100, 50), {Fixed(0, 0), Fixed(0, 0, {1, 2, 3, 4})}, tab);
  EXPECT_TRUE(t.rects[0].isEmpty());
  EXPECT_EQ(t.rects[1], QRect(1, 2, 96, 44));

  LayoutParams tile;
  tile.kind = LayoutKind::Tile;
  tile.columns = 4;
  std::vector<LayoutItem> cells(9, Fixed(0, 80));
  auto r = ComputeLayout(QRect(0, 0, 400, 300), cells, tile);
  EXPECT_EQ(r.rects[3], QRect(300, 0, 100, 80));
  EXPECT_EQ(r.rects[8], QRect(0, 160, 100, 80));
  EXPECT_EQ(r.content.height(), 240);
}

// The scroll bar takes 8 of the 100, leaving a client width of 92. Scrolling by 25 moves the first
// row to -25, and the content is 10 x 25 = 250 tall.
TEST(LayoutRules, ScrollingMovesChildrenAndReportsContent) {
  LayoutParams prm;
  prm.kind = LayoutKind::Vertical;
  prm.scroll = QPoint(0, 25);
  prm.vScrollBarWidth = 8;
  std::vector<LayoutItem> rows(10, Fixed(0, 25));
  auto r = ComputeLayout(QRect(0, 0, 100, 100), rows, prm);
  EXPECT_EQ(r.rects[0], QRect(0, -25, 92, 25));
  EXPECT_EQ(r.content.height(), 250);
  EXPECT_EQ(r.client.width(), 92);
}
