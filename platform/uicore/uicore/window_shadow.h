// The drop shadow of a frameless top-level window. It is drawn by a window
// of its own around the host, never inside it, so the host's size, layout
// and coordinates stay what they are. On X only: with a compositing manager
// the shadow window is translucent; without one it shows the screen below
// it, as it was when it was placed, with the shadow blended over it.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <functional>

class QWidget;

namespace uicore {

struct ShadowLook {
  int size = 0;  // blur width in pixels; 0: no shadow
  QPoint offset;
  QColor color = QColor(0x33, 0x33, 0x33);
};

// Where the shadow of a window at `host` lies: the host moved by the
// offset and grown by the size on every side.
QRect ShadowRect(const QRect& host, const ShadowLook& look);
// Opacity (0-255) of the shadow `distance` pixels outside the moved host
// rectangle: strongest at 0, fading to nothing past the size.
int ShadowAlpha(int distance, const ShadowLook& look);
// The shadow's pixels over `below` (the screen under ShadowRect; a null
// image gives a transparent background). The host's own rectangle is left
// as `below` has it.
QImage PaintShadow(const QRect& host, const ShadowLook& look, const QImage& below);

// Starts drawing the shadow of `host` (a top-level widget) and follows it
// until it is deleted; `suppressed` says when there is no shadow to draw
// (a maximized window). Null off X, where there is nothing to draw with.
QWidget* AttachShadow(QWidget* host, const ShadowLook& look, std::function<bool()> suppressed);

}  // namespace uicore
