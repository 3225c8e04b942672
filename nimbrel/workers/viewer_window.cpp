// Finds a viewer's window on the X server by its class and title, the way
// FindWindow would: every top-level window, and the client windows a window
// manager's frames hold, directly or inside a decoration wrapper.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <mutex>
#include <string>

#include "viewer_launch.h"

namespace {

constexpr char kViewerClass[] = "MainForm";
constexpr char kViewerTitlePrefix[] = "云手机: ";
// Root child (frame), wrapper, client, and one level to spare.
constexpr int kFrameDepth = 4;

// A window may vanish between listing and reading it; Xlib's default
// handler would end the process for that.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

bool HasClass(Display* display, Window window) {
  XClassHint hint{};
  if (!XGetClassHint(display, window, &hint)) return false;
  const bool match = (hint.res_class && std::strcmp(hint.res_class, kViewerClass) == 0) ||
                      (hint.res_name && std::strcmp(hint.res_name, kViewerClass) == 0);
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return match;
}

bool HasTitle(Display* display, Window window, const std::string& title) {
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const long maxLongs = static_cast<long>(title.size() / 4 + 2);
  if (XGetWindowProperty(display, window, name, 0, maxLongs, False, utf8, &type, &format, &count, &after,
                         &data) != Success)
    return false;
  const bool match = data && type == utf8 && format == 8 && after == 0 &&
                     std::string(reinterpret_cast<char*>(data), count) == title;
  if (data) XFree(data);
  return match;
}

bool FindIn(Display* display, Window parent, const std::string& title, int depth) {
  Window root = 0, parentOut = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &parentOut, &children, &count)) return false;
  bool found = false;
  for (unsigned int i = 0; i < count && !found; ++i)
    found = (HasClass(display, children[i]) && HasTitle(display, children[i], title)) ||
            (depth > 1 && FindIn(display, children[i], title, depth - 1));
  if (children) XFree(children);
  return found;
}

}  // namespace

bool ViewerWindowExists(const CString& padCode) {
  // The error handler is process-wide: one lookup at a time sets it.
  static std::mutex lookup;
  std::lock_guard<std::mutex> lock(lookup);
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XErrorHandler previous = XSetErrorHandler(IgnoreXError);
  const std::string title = kViewerTitlePrefix + padCode.ToUtf8();
  bool found = false;
  for (int screen = 0; screen < ScreenCount(display) && !found; ++screen)
    found = FindIn(display, RootWindow(display, screen), title, kFrameDepth);
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return found;
}
