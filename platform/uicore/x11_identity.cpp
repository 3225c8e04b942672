#include "uicore/x11_identity.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>

// Xlib defines macros (None, Bool, Status) that clash with Qt: include last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace uicore {

void ApplyX11Identity(QWidget* top, const QString& className, const QString& title) {
  if (!top) return;
  top->setWindowTitle(title);
  if (QGuiApplication::platformName() != QLatin1String("xcb") || className.isEmpty()) return;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->display()) return;
  Display* display = x11->display();
  QByteArray name = className.toUtf8();
  XClassHint hint;
  hint.res_name = name.data();
  hint.res_class = name.data();
  XSetClassHint(display, static_cast<::Window>(top->winId()), &hint);
  XFlush(display);
}

}  // namespace uicore
