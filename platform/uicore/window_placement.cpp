/*
 * Places a new window clear of the program's other open windows, and lists those windows' frames
 * from the X server. PlaceApart keeps the preferred spot when it is free; otherwise it tries spots
 * beside or below each other window, or at the area's left edge level with it, nearest first, and
 * falls back to a cascade step. VisibleWindowsOfClass walks the root's children and searches each
 * viewable one a few levels down for a client whose WM_CLASS instance matches. It reports the
 * outer rectangle of that root child, with X errors ignored during the walk.
 */
#include "uicore/window_placement.h"

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <qguiapplication_platform.h>

// Xlib defines macros (None, Bool, Status) that clash with Qt: include last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace uicore {

namespace {

constexpr int kGap = 8;
constexpr int kCascadeStep = 30;
// Root child (a window manager's frame), wrapper, client, one to spare.
constexpr int kFrameDepth = 4;

// A candidate counts only when it lies wholly inside the area and overlaps no other frame.
bool Free(const QRect& candidate, const std::vector<QRect>& others, const QRect& area) {
  if (!area.contains(candidate)) return false;
  return std::none_of(others.begin(), others.end(), [&](const QRect& o) { return o.intersects(candidate); });
}

// The window's class is WM_CLASS's instance part (x11_identity.h).
bool HasClass(Display* display, ::Window window, const QByteArray& className) {
  XClassHint hint{};
  if (!XGetClassHint(display, window, &hint)) return false;
  const bool match = hint.res_name && className == hint.res_name;
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return match;
}

// The window of the class inside `parent`'s tree (the window itself first).
::Window FindClient(Display* display, ::Window parent, const QByteArray& className, int depth) {
  // The window itself is checked before its children, so a client with no manager frame around it
  // matches too.
  if (HasClass(display, parent, className)) return parent;
  // With kFrameDepth 4, windows up to three levels below the root child are searched.
  if (depth <= 1) return 0;
  ::Window root = 0, parentOut = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &parentOut, &children, &count)) return 0;
  ::Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) found = FindClient(display, children[i], className, depth - 1);
  if (children) XFree(children);
  return found;
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

QPoint PlaceApart(QSize size, QPoint preferred, const std::vector<QRect>& others, QRect area) {
  const QRect wanted(preferred, size);
  if (others.empty() || Free(wanted, others, area)) return preferred;
  std::vector<QPoint> candidates;
  for (const QRect& o : others) {
    // QRect's right() is inclusive, so with a frame at x 100 and width 200, right() is 299 and the
    // candidate starts at 308: a full kGap clear.
    candidates.push_back({o.right() + 1 + kGap, o.top()});
    candidates.push_back({o.left() - kGap - size.width(), o.top()});
    candidates.push_back({o.left(), o.bottom() + 1 + kGap});
    candidates.push_back({area.left() + kGap, o.top()});
  }
  // A stable sort keeps push order on equal distances, so a spot right of a window beats one left
  // of it.
  std::stable_sort(candidates.begin(), candidates.end(), [&](const QPoint& a, const QPoint& b) {
    return (a - preferred).manhattanLength() < (b - preferred).manhattanLength();
  });
  for (const QPoint& p : candidates)
    if (Free(QRect(p, size), others, area)) return p;
  QPoint step = others.back().topLeft() + QPoint(kCascadeStep, kCascadeStep);
  // The upper bound is kept at least the lower, as std::clamp needs, so a window wider than the
  // area is pinned to its left edge.
  step.setX(std::clamp(step.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
  step.setY(std::clamp(step.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
  return step;
}

std::vector<QRect> VisibleWindowsOfClass(const QString& className, const QWidget* self) {
  std::vector<QRect> frames;
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return frames;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->display()) return frames;
  Display* display = x11->display();
  const QByteArray name = className.toUtf8();
  const ::Window own = self ? static_cast<::Window>(self->winId()) : 0;
  // Another program's window may go between listing and reading it.
  XSync(display, False);
  XErrorHandler previous = XSetErrorHandler(IgnoreXError);
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes frame{};
      if (!XGetWindowAttributes(display, children[i], &frame) || frame.map_state != IsViewable) continue;
      const ::Window client = FindClient(display, children[i], name, kFrameDepth);
      if (!client || client == own) continue;
      // The frame's x and y are relative to the root, and its size leaves out the border, which is
      // added on both sides.
      frames.emplace_back(frame.x, frame.y, frame.width + 2 * frame.border_width, frame.height + 2 * frame.border_width);
    }
    if (children) XFree(children);
  }
  // This sync delivers the walk's own errors while the ignoring handler is still installed.
  XSync(display, False);
  XSetErrorHandler(previous);
  return frames;
}

}  // namespace uicore
