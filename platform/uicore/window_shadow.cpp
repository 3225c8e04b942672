/*
 * Draws a soft drop shadow as a separate frameless, input-transparent top-level window kept just
 * below a host widget on X11. ShadowRect and ShadowAlpha give the shadow's area and the strength
 * of each ring, and PaintShadow turns them into an image. ShadowWindow watches the host through an
 * event filter and routes changes to Place, which repaints, moves, masks and restacks it. Without
 * a compositing manager the image also holds a grab of the screen below, so the shadow hides while
 * the host moves and comes back 150 ms after it stops. AttachShadow builds a shadow only on xcb,
 * for a non-null host and a positive size.
 */
#include "uicore/window_shadow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "uicore/x11_identity.h"

#include <X11/Xlib.h>

namespace uicore {

QRect ShadowRect(const QRect& host, const ShadowLook& look) {
  // The host is shifted by the offset, then grown by size on every side: a host at (0,0) 100x50
  // with offset (4,4) and size 8 gives (-4,-4) 116x66.
  return host.translated(look.offset).adjusted(-look.size, -look.size, look.size, look.size);
}

int ShadowAlpha(int distance, const ShadowLook& look) {
  constexpr int kPeak = 0x70;
  if (look.size <= 0 || distance < 0 || distance > look.size) return 0;
  // Alpha falls linearly with distance and is zero outside 0..size; for size 3, distance 0 gives
  // kPeak, 1 gives kPeak*3/4 and 3 gives kPeak/4, in integer division.
  return kPeak * (look.size + 1 - distance) / (look.size + 1);
}

QImage PaintShadow(const QRect& host, const ShadowLook& look, const QImage& below) {
  const QRect area = ShadowRect(host, look);
  QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  // The grabbed screen goes in first so the rings blend over it when nothing composites the
  // window.
  if (!below.isNull()) p.drawImage(0, 0, below);
  // Ring d is the band between the offset host rect grown by d and grown by d-1, in image
  // coordinates; d 0 is the rect itself.
  const QRect core = host.translated(look.offset).translated(-area.topLeft());
  const QRegion hostArea(host.translated(-area.topLeft()));
  // From the outermost ring in, each ring a little darker.
  for (int d = look.size; d >= 0; --d) {
    QRegion ring = QRegion(core.adjusted(-d, -d, d, d));
    if (d > 0) ring -= QRegion(core.adjusted(-(d - 1), -(d - 1), d - 1, d - 1));
    // The host's own rect is cut out, so only the part of the shadow that sticks out past the host
    // is painted.
    ring -= hostArea;
    QColor c = look.color;
    c.setAlpha(ShadowAlpha(d, look));
    for (const QRect& r : ring) p.fillRect(r, c);
  }
  return image;
}

namespace {

Display* XDisplay() {
  // Any other platform yields null, which makes AttachShadow return null.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->display() : nullptr;
}

// Installed only around restacking, so X errors about windows that have already gone are dropped
// rather than reaching the default handler.
int IgnoreShadowXError(Display*, XErrorEvent*) { return 0; }

// A compositing manager owns the screen's _NET_WM_CM_S<n> selection.
bool Compositing(Display* display) {
  const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
  return XGetSelectionOwner(display, XInternAtom(display, name.constData(), False)) != None;
}

// The window directly under the root that holds `window`: the window
// manager's frame when there is one, else the window itself.
::Window TopOf(Display* display, ::Window window) {
  // Climbs parents until one whose parent is the root, giving up with 0 after 8 levels or when
  // XQueryTree fails; 0 means no stacking target.
  for (int depth = 0; depth < 8; ++depth) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    // The children list is never used but must be freed.
    if (children) XFree(children);
    if (parent == root || parent == 0) return window;
    window = parent;
  }
  return 0;
}

// One shadow for one host; the host is held by QPointer, so once it is destroyed the next Place
// just hides the shadow.
class ShadowWindow : public QWidget {
 public:
  ShadowWindow(QWidget* host, const ShadowLook& look, std::function<bool()> suppressed, bool composited)
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                             Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
        host_(host),
        look_(look),
        suppressed_(std::move(suppressed)),
        composited_(composited) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Only with compositing is the window translucent; otherwise it is opaque and the painted
    // screen grab supplies the see-through look.
    setAttribute(Qt::WA_TranslucentBackground, composited_);
    // Without compositing the shadow shows a picture of what is below it:
    // it stays away while the host moves and comes back, read afresh, once
    // the host is still and the screen below has been repainted.
    settle_.setSingleShot(true);
    settle_.setInterval(150);
    QObject::connect(&settle_, &QTimer::timeout, this, [this] { Place(); });
    // All tracking of the host goes through eventFilter below.
    host->installEventFilter(this);
    // Its own class, so that no search for the host's windows finds it.
    ApplyX11Identity(this, QStringLiteral("WindowShadow"), QString());
  }

 protected:
  // Always returns false, so the host still receives every event it watches.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != host_) return false;
    switch (e->type()) {
      case QEvent::Show:
      case QEvent::WindowStateChange:
        settle_.start();
        // With compositing the shadow follows at once; the timer still fires a second Place once
        // the state change has settled.
        if (composited_) Place();
        break;
      case QEvent::Hide:
        settle_.stop();
        hide();
        break;
      case QEvent::Move:
      case QEvent::Resize:
        if (composited_) {
          Place();
        } else {
          hide();
          settle_.start();
        }
        break;
      case QEvent::WindowActivate:
        Restack();
        break;
      default:
        break;
    }
    return false;
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Source mode copies the image's alpha as is instead of blending it over what the widget held.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, image_);
  }

 private:
  void Place() {
    // The caller's suppressed callback can hide the shadow even while the host is shown.
    if (!host_ || !host_->isVisible() || host_->isMinimized() || (suppressed_ && suppressed_())) {
      hide();
      return;
    }
    const QRect hostRect = host_->frameGeometry();
    const QRect area = ShadowRect(hostRect, look_);
    QImage below;
    if (!composited_) {
      // A visible shadow would grab itself, so it hides and retries after the timer; the next call
      // finds it hidden and grabs the real screen.
      if (isVisible()) {
        hide();
        settle_.start();
        return;
      }
      below = ScreenUnder(area);
    }
    image_ = PaintShadow(hostRect, look_, below);
    setGeometry(area);
    // The mask removes the host's rect, so even a failed restack never lets the shadow cover the
    // host.
    setMask(QRegion(rect()) - QRegion(hostRect.translated(-area.topLeft())));
    show();
    update();
    // Restack does nothing on a hidden window, so it must come after show.
    Restack();
  }

  QImage ScreenUnder(const QRect& area) const {
    QScreen* screen = QGuiApplication::screenAt(area.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    // Grab coordinates are local to the screen: a screen at (1920,0) and an area at (2000,100)
    // give (80,100).
    const QPoint at = area.topLeft() - screen->geometry().topLeft();
    return screen->grabWindow(0, at.x(), at.y(), area.width(), area.height()).toImage();
  }

  // Right under the host, above whatever the host is above.
  void Restack() {
    Display* display = XDisplay();
    if (!display || !host_ || !isVisible()) return;
    // The first sync sends earlier errors to the previous handler; the second makes this
    // configure's errors arrive while the ignoring handler is in place.
    XSync(display, False);
    XErrorHandler previous = XSetErrorHandler(IgnoreShadowXError);
    if (const ::Window top = TopOf(display, static_cast<::Window>(host_->winId()))) {
      XWindowChanges changes{};
      changes.sibling = top;
      changes.stack_mode = Below;
      // Below with the host's top window as sibling puts the shadow directly under the host's
      // frame.
      XConfigureWindow(display, static_cast<::Window>(winId()), CWSibling | CWStackMode, &changes);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
  }

  QPointer<QWidget> host_;
  ShadowLook look_;
  std::function<bool()> suppressed_;
  bool composited_;
  QTimer settle_;
  QImage image_;
};

}  // namespace

// The shadow has no Qt parent, so the caller owns it; compositing is checked once here, and a
// later change of manager is not noticed.
QWidget* AttachShadow(QWidget* host, const ShadowLook& look, std::function<bool()> suppressed) {
  Display* display = XDisplay();
  if (!host || !display || look.size <= 0) return nullptr;
  return new ShadowWindow(host, look, std::move(suppressed), Compositing(display));
}

}  // namespace uicore
