/*
 * Computes child rectangles for a container from layout items and parameters. ComputeLayout
 * shrinks the outer rectangle by insets and scroll bar space and places floating items against the
 * outer rectangle. It then runs a linear pass, a tile grid, or a single-slot pass for tabs and
 * overlays, depending on the kind. Each pass writes rects indexed like the input items and reports
 * the content size the children need.
 */
#include "uicore/layout_rules.h"

#include <algorithm>

namespace uicore {
namespace {

// An upper bound below lo is raised to lo, so Clamp(5, 10, 0) gives 10.
int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, std::max(lo, hi))); }

// floatPos is an offset from the outer rectangle's top-left, not the inset client area; a zero or
// negative width or height in it falls back to the item's own size.
QRect FloatRect(const QRect& outer, const LayoutItem& it) {
  QRect r = it.floatPos;
  int w = r.width() > 0 ? r.width() : it.width;
  int h = r.height() > 0 ? r.height() : it.height;
  return QRect(outer.left() + r.left(), outer.top() + r.top(), std::max(0, w), std::max(0, h));
}

// Main-axis pass shared by vertical and horizontal layouts: `along` reads the
// size and padding on the main axis, `across` on the other.
struct Axis {
  // True takes heights and top/bottom padding as the main axis; false swaps to widths and
  // left/right padding.
  bool vertical;
  int Size(const LayoutItem& it) const { return vertical ? it.height : it.width; }
  int Min(const LayoutItem& it) const { return vertical ? it.minHeight : it.minWidth; }
  int Max(const LayoutItem& it) const { return vertical ? it.maxHeight : it.maxWidth; }
  int PadBefore(const LayoutItem& it) const { return vertical ? it.padding.top : it.padding.left; }
  int PadAfter(const LayoutItem& it) const { return vertical ? it.padding.bottom : it.padding.right; }
  int CrossSize(const LayoutItem& it) const { return vertical ? it.width : it.height; }
  int CrossMin(const LayoutItem& it) const { return vertical ? it.minWidth : it.minHeight; }
  int CrossMax(const LayoutItem& it) const { return vertical ? it.maxWidth : it.maxHeight; }
  int CrossPadBefore(const LayoutItem& it) const { return vertical ? it.padding.left : it.padding.top; }
  int CrossPadAfter(const LayoutItem& it) const { return vertical ? it.padding.right : it.padding.bottom; }
};

// The first loop sums clamped fixed sizes, padding and gaps of visible non-floating items to find
// what is left for stretched items (size zero or less). The second loop places each item along the
// main axis and aligns it on the cross axis.
void LinearLayout(const QRect& rc, const std::vector<LayoutItem>& items, const LayoutParams& prm, bool vertical,
                  LayoutResult& out) {
  Axis ax{vertical};
  const int avail = vertical ? rc.height() : rc.width();
  const int crossAvail = vertical ? rc.width() : rc.height();
  int fixed = 0, stretchCount = 0, count = 0;
  for (const auto& it : items) {
    if (!it.visible || it.floating) continue;
    int s = ax.Size(it);
    if (s <= 0)
      ++stretchCount;
    else
      fixed += Clamp(s, ax.Min(it), ax.Max(it));
    fixed += ax.PadBefore(it) + ax.PadAfter(it);
    ++count;
  }
  if (count > 1) fixed += (count - 1) * prm.childPadding;
  // Free space is split evenly and the division remainder goes to the last stretched item; e.g.
  // 100 free pixels for 3 stretched items gives 33, 33 and 34.
  int expand = stretchCount > 0 ? std::max(0, (avail - fixed) / stretchCount) : 0;
  int remainder = stretchCount > 0 ? std::max(0, avail - fixed - expand * stretchCount) : 0;

  // The scroll offset moves the starting point back, so scrolled content shifts up or left.
  int pos = (vertical ? rc.top() - prm.scroll.y() : rc.left() - prm.scroll.x());
  int needed = 0, crossNeeded = 0, seenStretch = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& it = items[i];
    if (!it.visible || it.floating) continue;
    int s = ax.Size(it);
    if (s <= 0) {
      ++seenStretch;
      s = expand + (seenStretch == stretchCount ? remainder : 0);
    }
    s = Clamp(s, ax.Min(it), ax.Max(it));
    int cs = ax.CrossSize(it);
    const int crossRoom = crossAvail - ax.CrossPadBefore(it) - ax.CrossPadAfter(it);
    // A cross size of zero or less fills the room left after cross padding.
    if (cs <= 0) cs = crossRoom;
    cs = Clamp(cs, ax.CrossMin(it), ax.CrossMax(it));
    int crossStart = vertical ? rc.left() - prm.scroll.x() : rc.top() - prm.scroll.y();
    int crossPos = crossStart + ax.CrossPadBefore(it);
    // Vertical layouts align across with the horizontal alignment and horizontal layouts with the
    // vertical one; the default keeps the item just after its leading cross padding.
    const bool center = vertical ? prm.childAlign == HAlign::Center : prm.childVAlign == VAlign::Center;
    const bool far = vertical ? prm.childAlign == HAlign::Right : prm.childVAlign == VAlign::Bottom;
    if (center)
      crossPos = crossStart + ax.CrossPadBefore(it) + (crossRoom - cs) / 2;
    else if (far)
      crossPos = crossStart + crossAvail - ax.CrossPadAfter(it) - cs;
    pos += ax.PadBefore(it);
    out.rects[i] = vertical ? QRect(crossPos, pos, cs, s) : QRect(pos, crossPos, s, cs);
    pos += s + ax.PadAfter(it) + prm.childPadding;
    crossNeeded = std::max(crossNeeded, cs + ax.CrossPadBefore(it) + ax.CrossPadAfter(it));
  }
  // Stretched items are counted at their planned share here, not their size after clamping.
  needed = fixed + expand * stretchCount + remainder;
  // With no stretched child, a centred or far main-axis alignment moves the run.
  if (stretchCount == 0 && count > 0) {
    const bool center = vertical ? prm.childVAlign == VAlign::Center : prm.childAlign == HAlign::Center;
    const bool far = vertical ? prm.childVAlign == VAlign::Bottom : prm.childAlign == HAlign::Right;
    // Shift is the free main-axis space, halved when centred; e.g. 200 available with 120 fixed
    // gives 40 centred or 80 far. An overflowing run gives a negative shift, which is ignored.
    int shift = center ? (avail - fixed) / 2 : far ? avail - fixed : 0;
    if (shift > 0)
      for (size_t i = 0; i < items.size(); ++i)
        if (items[i].visible && !items[i].floating) out.rects[i].translate(vertical ? 0 : shift, vertical ? shift : 0);
  }
  out.content = vertical ? QSize(crossNeeded, needed) : QSize(needed, crossNeeded);
}

void TileLayout(const QRect& rc, const std::vector<LayoutItem>& items, const LayoutParams& prm, LayoutResult& out) {
  int columns = prm.columns;
  // With no column count but an item width, columns are as many whole cells as fit, at least one;
  // e.g. width 250 and item width 80 gives 3.
  if (columns <= 0 && prm.itemSize.width() > 0) columns = std::max(1, rc.width() / prm.itemSize.width());
  if (columns <= 0) columns = 1;
  // Without an item width, columns split the width evenly.
  const int cellW = prm.itemSize.width() > 0 ? prm.itemSize.width() : rc.width() / columns;
  int y = rc.top() - prm.scroll.y();
  int col = 0, rowH = 0, total = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& it = items[i];
    if (!it.visible || it.floating) continue;
    // Without a fixed item height, a cell is the item height plus its vertical padding, and the
    // row takes its tallest cell.
    int cellH = prm.itemSize.height() > 0 ? prm.itemSize.height() : it.height + it.padding.top + it.padding.bottom;
    QRect cell(rc.left() + col * (cellW + prm.childPadding), y, cellW, cellH);
    int w = it.width > 0 ? it.width : cellW - it.padding.left - it.padding.right;
    int h = it.height > 0 ? it.height : cellH - it.padding.top - it.padding.bottom;
    out.rects[i] = QRect(cell.left() + it.padding.left, cell.top() + it.padding.top, std::max(0, w), std::max(0, h));
    rowH = std::max(rowH, cellH);
    if (++col == columns) {
      col = 0;
      y += rowH + prm.childPadding;
      total += rowH + prm.childPadding;
      rowH = 0;
    }
  }
  // A partial last row adds its height with no gap; a last row that fills exactly already added
  // its height and a trailing gap.
  total += rowH;
  out.content = QSize(rc.width(), total);
}

}  // namespace

LayoutResult ComputeLayout(const QRect& outer, const std::vector<LayoutItem>& items, const LayoutParams& prm) {
  LayoutResult out;
  // Items no pass places, such as hidden ones, stay as empty rects.
  out.rects.assign(items.size(), QRect());
  QRect rc = outer.adjusted(prm.inset.left, prm.inset.top, -prm.inset.right, -prm.inset.bottom);
  // Scroll bar space comes off the right and bottom of the inset area, never below zero.
  rc.setWidth(std::max(0, rc.width() - prm.vScrollBarWidth));
  rc.setHeight(std::max(0, rc.height() - prm.hScrollBarHeight));
  out.client = rc;
  // Floating items are placed here for every layout kind, and the passes below skip them.
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].visible && items[i].floating) out.rects[i] = FloatRect(outer, items[i]);

  switch (prm.kind) {
    case LayoutKind::Vertical: LinearLayout(rc, items, prm, true, out); break;
    case LayoutKind::Horizontal: LinearLayout(rc, items, prm, false, out); break;
    case LayoutKind::Tile: TileLayout(rc, items, prm, out); break;
    case LayoutKind::Tab:
    case LayoutKind::Overlay: {
      int visibleIndex = 0;
      for (size_t i = 0; i < items.size(); ++i) {
        const auto& it = items[i];
        if (it.floating) continue;
        // Tab counts every non-floating item, visible or not, and places only the one whose count
        // equals selected; Overlay stacks every visible item in the same area.
        if (prm.kind == LayoutKind::Tab) {
          if (visibleIndex++ != prm.selected) continue;
        } else if (!it.visible) {
          continue;
        }
        // Unset sizes fill the client area minus padding and are then clamped to the item's
        // limits.
        int w = it.width > 0 ? it.width : rc.width() - it.padding.left - it.padding.right;
        int h = it.height > 0 ? it.height : rc.height() - it.padding.top - it.padding.bottom;
        w = Clamp(w, it.minWidth, it.maxWidth);
        h = Clamp(h, it.minHeight, it.maxHeight);
        out.rects[i] = QRect(rc.left() + it.padding.left, rc.top() + it.padding.top, std::max(0, w), std::max(0, h));
        out.content = out.content.expandedTo(QSize(w + it.padding.left + it.padding.right, h + it.padding.top + it.padding.bottom));
      }
      break;
    }
  }
  return out;
}

}  // namespace uicore
