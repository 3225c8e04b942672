// Finds a window on the X server by its class and title, the way FindWindow
// would (every top-level window, and the client windows a window manager's
// frames hold, directly or inside a decoration wrapper), and brings it
// forward.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <mutex>
#include <string>

#include "desktop_window.h"
#include "utilkit.h"
#include "viewer_launch.h"

namespace {

constexpr char kViewerClass[] = "MainForm";
constexpr char kViewerTitlePrefix[] = "云手机: ";
// Root child (frame), wrapper, client, and one level to spare.
constexpr int kFrameDepth = 4;

// A window may vanish between listing and reading it; Xlib's default
// handler would end the process for that.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

bool HasClass(Display* display, Window window, const std::string& className) {
  XClassHint hint{};
  if (!XGetClassHint(display, window, &hint)) return false;
  const bool match = (hint.res_class && className == hint.res_class) || (hint.res_name && className == hint.res_name);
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

// The first matching window under `parent`, or 0.
Window FindIn(Display* display, Window parent, const std::string& className, const std::string& title, int depth) {
  Window root = 0, parentOut = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &parentOut, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    if (HasClass(display, children[i], className) && HasTitle(display, children[i], title)) found = children[i];
    else if (depth > 1) found = FindIn(display, children[i], className, title, depth - 1);
  }
  if (children) XFree(children);
  return found;
}

Window FindDesktopWindow(const std::string& className, const std::string& title) {
  // The error handler is process-wide: one lookup at a time sets it.
  static std::mutex lookup;
  std::lock_guard<std::mutex> lock(lookup);
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  XErrorHandler previous = XSetErrorHandler(IgnoreXError);
  Window found = 0;
  for (int screen = 0; screen < ScreenCount(display) && !found; ++screen)
    found = FindIn(display, RootWindow(display, screen), className, title, kFrameDepth);
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return found;
}

std::string ViewerTitle(const CString& padCode) { return kViewerTitlePrefix + padCode.ToUtf8(); }

}  // namespace

bool DesktopWindowExists(const std::string& className, const std::string& title) {
  return FindDesktopWindow(className, title) != 0;
}

bool RaiseDesktopWindow(const std::string& className, const std::string& title) {
  const Window window = FindDesktopWindow(className, title);
  if (!window) return false;
  UK_SetWindowActive(reinterpret_cast<HWND>(static_cast<uintptr_t>(window)));
  return true;
}

bool ViewerWindowExists(const CString& padCode) { return DesktopWindowExists(kViewerClass, ViewerTitle(padCode)); }

bool RaiseViewerWindow(const CString& padCode) { return RaiseDesktopWindow(kViewerClass, ViewerTitle(padCode)); }
