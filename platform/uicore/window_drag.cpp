#include "uicore/window_drag.h"

#include <algorithm>

namespace uicore {
namespace {

// Moves one edge by `delta` and keeps the length between `least` and
// `most`: the opposite edge stays where it was.
void PullEdge(int& low, int& high, bool pullLow, int delta, int least, int most) {
  if (pullLow) low = high - std::clamp(high - (low + delta), least, most);
  else high = low + std::clamp(high + delta - low, least, most);
}

}  // namespace

void WindowDrag::Press(Qt::Edges edges, QPoint pointer, QRect frame, QSize minSize, QSize maxSize,
                       int startDistance) {
  pressed_ = true;
  dragging_ = false;
  edges_ = edges;
  start_ = pointer;
  frame_ = frame;
  min_ = minSize.expandedTo(QSize(1, 1));
  max_ = maxSize.expandedTo(min_);
  startDistance_ = edges ? 0 : startDistance;
}

std::optional<QRect> WindowDrag::PointerAt(QPoint pointer) {
  if (!pressed_) return std::nullopt;
  const QPoint delta = pointer - start_;
  if (!dragging_ && delta.manhattanLength() < startDistance_) return std::nullopt;
  dragging_ = true;
  if (!IsResize()) return frame_.translated(delta);
  // Right and bottom are one past the frame here, so lengths are plain differences.
  int left = frame_.left(), right = frame_.left() + frame_.width();
  int top = frame_.top(), bottom = frame_.top() + frame_.height();
  if (edges_ & (Qt::LeftEdge | Qt::RightEdge))
    PullEdge(left, right, edges_ & Qt::LeftEdge, delta.x(), min_.width(), max_.width());
  if (edges_ & (Qt::TopEdge | Qt::BottomEdge))
    PullEdge(top, bottom, edges_ & Qt::TopEdge, delta.y(), min_.height(), max_.height());
  return QRect(left, top, right - left, bottom - top);
}

}  // namespace uicore
