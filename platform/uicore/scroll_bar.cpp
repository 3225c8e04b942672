/*
 * A floating scroll bar that keeps a position from zero to a range and draws a thumb sized by the
 * page length. Track clicks move by a page and thumb drags map the pointer to a position, both
 * through MoveTo, which calls onScroll only when the position changes; SetPos changes it without
 * notifying.
 */
#include "uicore/scroll_bar.h"

#include <QMouseEvent>
#include <QPainter>

namespace uicore {

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget* parent) : Element(parent), orientation_(orientation) {
  SetAcceptsMouse(true);
  SetFloat(true);
}

void ScrollBar::SetRange(int range) {
  range_ = std::max(0, range);
  // Shrinking the range below the position clamps it and notifies onScroll.
  if (pos_ > range_) MoveTo(range_);
  update();
}

void ScrollBar::SetPos(int pos) {
  pos = std::clamp(pos, 0, range_);
  if (pos == pos_) return;
  pos_ = pos;
  update();
}

void ScrollBar::MoveTo(int pos) {
  int old = pos_;
  SetPos(pos);
  if (pos_ != old && onScroll) onScroll(pos_);
}

void ScrollBar::SetThumbImage(int state, const QString& desc) {
  if (state >= 0 && state < 3) thumb_[state] = desc;
  update();
}

QRect ScrollBar::ThumbRect() const {
  const bool vert = orientation_ == Qt::Vertical;
  const int length = vert ? height() : width();
  const int total = range_ + page_;
  // The thumb takes the page's share of the track, at least 16 pixels and at most the track; e.g.
  // a 200-pixel track with page 50 and range 150 gives 50.
  int thumb = total > 0 ? std::max(16, length * page_ / total) : length;
  thumb = std::min(thumb, length);
  const int travel = length - thumb;
  // The 64-bit product keeps travel times pos from overflowing int.
  const int start = range_ > 0 ? static_cast<int>(static_cast<long long>(travel) * pos_ / range_) : 0;
  return vert ? QRect(0, start, width(), thumb) : QRect(start, 0, thumb, height());
}

void ScrollBar::PaintStatusImage(QPainter& p) {
  if (!rail_.isEmpty()) DrawImageDesc(p, rail_);
  QRect thumb = ThumbRect();
  int state = dragging_ ? 2 : IsHot() ? 1 : 0;
  QString img = thumb_[state].isEmpty() ? thumb_[0] : thumb_[state];
  if (img.isEmpty() || !DrawImageDesc(p, img, thumb)) {
    QColor c(0, 0, 0, dragging_ ? 110 : IsHot() ? 90 : 60);
    FillRect(p, thumb.adjusted(1, 1, -1, -1), c, QSize(6, 6));
  }
}

void ScrollBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const bool vert = orientation_ == Qt::Vertical;
  QRect thumb = ThumbRect();
  QPoint pt = e->position().toPoint();
  if (thumb.contains(pt)) {
    dragging_ = true;
    // Keeping the grab offset stops the thumb jumping so its edge meets the pointer.
    dragOffset_ = vert ? pt.y() - thumb.top() : pt.x() - thumb.left();
  } else {
    const bool before = vert ? pt.y() < thumb.top() : pt.x() < thumb.left();
    MoveTo(pos_ + (before ? -page_ : page_));
  }
  update();
}

void ScrollBar::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return;
  const bool vert = orientation_ == Qt::Vertical;
  QRect thumb = ThumbRect();
  const int length = vert ? height() : width();
  const int travel = length - (vert ? thumb.height() : thumb.width());
  if (travel <= 0) return;
  int start = (vert ? e->position().y() : e->position().x()) - dragOffset_;
  // Inverts ThumbRect's mapping, from thumb start over travel back to a position in the range.
  MoveTo(static_cast<int>(static_cast<long long>(start) * range_ / travel));
}

void ScrollBar::mouseReleaseEvent(QMouseEvent*) {
  dragging_ = false;
  update();
}

}  // namespace uicore
