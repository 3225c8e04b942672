/*
 * Sets a top-level widget's title and, on X11, its WM_CLASS hint, using the given class as the
 * instance name and the application name as the class.
 */
#include "uicore/x11_identity.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <qguiapplication_platform.h>

// Xlib defines macros (None, Bool, Status) that clash with Qt: include last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace uicore {

QString ProgramName() { return QCoreApplication::applicationName(); }

void ApplyX11Identity(QWidget* top, const QString& className, const QString& title) {
  if (!top) return;
  top->setWindowTitle(title);
  // The title is set on every platform; the hint only on xcb with a non-empty class.
  if (QGuiApplication::platformName() != QLatin1String("xcb") || className.isEmpty()) return;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->display()) return;
  Display* display = x11->display();
  QByteArray instance = className.toUtf8();
  QByteArray program = ProgramName().toUtf8();
  // An empty application name falls back to the instance name, so the class part is never empty.
  if (program.isEmpty()) program = instance;
  XClassHint hint;
  hint.res_name = instance.data();
  hint.res_class = program.data();
  XSetClassHint(display, static_cast<::Window>(top->winId()), &hint);
  // Flushing sends the hint without waiting for the server.
  XFlush(display);
}

}  // namespace uicore
