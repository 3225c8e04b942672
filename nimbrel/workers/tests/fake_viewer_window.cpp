/*
 * Opens its own X connection, nests plain windows under the root and names the innermost with its
 * class hint and UTF-8 title.
 */
#include "fake_viewer_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

FakeViewerWindow::FakeViewerWindow(const std::string& className, const std::string& title, int frames) {
  Display* display = XOpenDisplay(nullptr);
  display_ = display;
  if (!display) return;
  Window parent = DefaultRootWindow(display);
  // Runs frames + 1 times. With frames = 2, two wrappers hold the named window, and outer_ is the
  // first one created.
  for (int i = 0; i <= frames; ++i) {
    parent = XCreateSimpleWindow(display, parent, 0, 0, 40, 40, 0, 0, 0);
    XMapWindow(display, parent);
    if (i == 0) outer_ = parent;
  }
  const Window window = parent;
  XClassHint hint{const_cast<char*>(className.c_str()), const_cast<char*>(className.c_str())};
  XSetClassHint(display, window, &hint);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                  XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  // The windows and properties reach the server before the constructor returns, so a search that
  // follows can find them.
  XSync(display, False);
}

FakeViewerWindow::~FakeViewerWindow() {
  Display* display = static_cast<Display*>(display_);
  if (!display) return;
  // Destroying the outermost window also destroys every window nested inside it.
  XDestroyWindow(display, outer_);
  XCloseDisplay(display);
}
