// The original's layout rules as pure arithmetic, separate from widgets:
// fixed sizes, stretch sharing, min/max, outer padding, container inset,
// child padding, child alignment, floats at a position, tabs and tiles.
#pragma once

#include <QRect>
#include <climits>
#include <vector>

#include "uicore/attr_list.h"
#include "uicore/paint.h"

namespace uicore {

struct LayoutItem {
  bool visible = true;
  bool floating = false;
  QRect floatPos;       // relative to the container's top-left
  int width = 0;        // 0: stretch to share what is left
  int height = 0;
  int minWidth = 0, maxWidth = INT_MAX;
  int minHeight = 0, maxHeight = INT_MAX;
  Edges padding;        // outer margin of the child
};

enum class LayoutKind { Overlay, Vertical, Horizontal, Tab, Tile };

struct LayoutParams {
  LayoutKind kind = LayoutKind::Overlay;
  Edges inset;
  int childPadding = 0;
  HAlign childAlign = HAlign::Left;
  VAlign childVAlign = VAlign::Top;
  int selected = 0;     // tab page
  int columns = 0;      // tile columns, 0: from itemSize or 1
  QSize itemSize;       // tile cell size
  QPoint scroll;        // content offset
  int vScrollBarWidth = 0;   // reserved at the right when shown
  int hScrollBarHeight = 0;  // reserved at the bottom when shown
};

struct LayoutResult {
  std::vector<QRect> rects;  // one per item; empty rect for hidden ones
  QSize content;             // size the children need (for scroll ranges)
  QRect client;              // the area left for children
};

LayoutResult ComputeLayout(const QRect& outer, const std::vector<LayoutItem>& items, const LayoutParams& params);

}  // namespace uicore
