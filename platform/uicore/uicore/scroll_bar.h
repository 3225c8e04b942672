// A scroll bar painted from skin images (rail, thumb by state) or, without
// images, as a thin grey thumb; dragged with the mouse or moved by paging
// clicks on the rail.
#pragma once

#include <functional>

#include "uicore/element.h"

namespace uicore {

class ScrollBar : public Element {
  Q_OBJECT

 public:
  ScrollBar(Qt::Orientation orientation, QWidget* parent);

  Qt::Orientation Orientation() const { return orientation_; }
  void SetRange(int range);  // largest position; 0 hides the need to scroll
  int Range() const { return range_; }
  void SetPage(int page) { page_ = std::max(1, page); update(); }
  void SetPos(int pos);
  int Pos() const { return pos_; }
  void SetLineSize(int line) { line_ = std::max(1, line); }
  int LineSize() const { return line_; }
  // Thickness used by the owner's layout (width or height), 8 by default.
  void SetThickness(int t) { thickness_ = std::max(0, t); }
  int Thickness() const { return thickness_; }

  void SetRailImage(const QString& desc) { rail_ = desc; update(); }
  void SetThumbImage(int state, const QString& desc);  // 0 normal, 1 hot, 2 pushed

  std::function<void(int)> onScroll;

 protected:
  void PaintStatusImage(QPainter& p) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  QRect ThumbRect() const;
  void MoveTo(int pos);

  Qt::Orientation orientation_;
  int range_ = 0, page_ = 1, pos_ = 0, line_ = 30, thickness_ = 8;
  QString rail_, thumb_[3];
  bool dragging_ = false;
  int dragOffset_ = 0;
};

}  // namespace uicore
