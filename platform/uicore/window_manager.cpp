#include "uicore/window_manager.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>

// Xlib defines macros (None, Bool, Status) that clash with Qt: include last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace uicore {
namespace {

// The window a root property names, 0 when it has none.
::Window WindowProperty(Display* display, ::Window window, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window found = 0;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
          Success &&
      data && type == XA_WINDOW && format == 32 && count == 1)
    found = *reinterpret_cast<::Window*>(data);
  if (data) XFree(data);
  return found;
}

bool Supports(Display* display, ::Window root, Atom wanted) {
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count, &after, &data) ==
          Success &&
      data && type == XA_ATOM && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
  }
  if (data) XFree(data);
  return found;
}

}  // namespace

bool WindowManagerMaximizes() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return false;
  const ::Window root = DefaultRootWindow(display);
  // A manager that has gone leaves its properties behind: its check window,
  // named on the root, must still name itself.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const ::Window manager = WindowProperty(display, root, check);
  if (!manager || WindowProperty(display, manager, check) != manager) return false;
  return Supports(display, root, XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False)) &&
         Supports(display, root, XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
}

}  // namespace uicore
