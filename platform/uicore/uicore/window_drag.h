// A move or a resize of a top-level window by the pointer, run by the kit
// itself rather than handed to the window manager: it follows this
// program's own press, moves and release, so it always ends with the
// release, however quickly the three come. Pure geometry, no widget.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace uicore {

class WindowDrag {
 public:
  // A press on the caption (no edges: a move, which starts only once the
  // pointer has gone `startDistance`) or on the size box (the edges pulled).
  void Press(Qt::Edges edges, QPoint pointer, QRect frame, QSize minSize, QSize maxSize, int startDistance);
  // The window's frame for the pointer at `pointer` while the button is
  // held; nothing while a move has not started or no press is under way.
  std::optional<QRect> PointerAt(QPoint pointer);
  void Release() { pressed_ = dragging_ = false; }

  bool Pressed() const { return pressed_; }
  bool IsResize() const { return edges_ != Qt::Edges(); }

 private:
  bool pressed_ = false, dragging_ = false;
  Qt::Edges edges_;
  QPoint start_;
  QRect frame_;
  QSize min_, max_;
  int startDistance_ = 0;
};

}  // namespace uicore
