// Where a new top-level window goes so that it hides none of the program's
// windows already open (several viewers side by side), within the screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

class QWidget;

namespace uicore {

// The place nearest to `preferred` where a window of `size` lies inside
// `area` and overlaps none of `others`: where it was, or beside or below one
// of them (right before left on a tie). Where there is none, a cascade step (30 px down and right)
// from the last of them, kept inside `area`.
QPoint PlaceApart(QSize size, QPoint preferred, const std::vector<QRect>& others, QRect area);

// The frames of the X server's viewable top-level windows whose WM_CLASS
// instance is `className`, other than `self`'s; empty off X11.
std::vector<QRect> VisibleWindowsOfClass(const QString& className, const QWidget* self);

}  // namespace uicore
