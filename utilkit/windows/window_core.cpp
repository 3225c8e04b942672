/*
 * Reads the facts the window functions need from the X server: a window's descendants and parent,
 * its caption, class name, screen rectangle and owning process id, plus the arithmetic that
 * centres one rectangle on another. Each function takes an open Display and a window id and issues
 * plain Xlib requests without trapping errors, so its callers hold the display lock and an error
 * trap around it. Text comes back as UTF-8 bytes, empty when a property is missing.
 */
#include "window_core.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstring>

namespace uk {
namespace {

// Depth limit of a tree walk: X trees are shallow, a cycle or a hostile
// client must not recurse without end.
constexpr int kMaxDepth = 64;

// Appends each child and then that child's own descendants, so for children A (with child A1) and
// B the list is A, A1, B. Returns false only when the starting window cannot be queried; a child
// whose own query fails adds nothing and the walk goes on.
bool Walk(Display* d, ::Window window, std::vector<::Window>& out, int depth) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, window, &root, &parent, &children, &count)) return false;
  for (unsigned int i = 0; i < count; ++i) {
    out.push_back(children[i]);
    if (depth < kMaxDepth) Walk(d, children[i], out, depth + 1);
  }
  if (children) XFree(children);
  return true;
}

// Asks for up to 4096 32-bit units of the property as UTF8_STRING and accepts only 8-bit data; any
// failure or other format gives an empty string.
std::string Utf8Property(Display* d, ::Window window, const char* name) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(d, window, XInternAtom(d, name, False), 0, 4096, False,
                         XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &after, &data) == Success &&
      data && format == 8)
    text.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return text;
}

}  // namespace

POINT CenteredOrigin(const RECT& window, const RECT& reference) {
  // 64-bit sums; each halving truncates toward zero like the integer division
  // of the original.
  const int64_t width = int64_t(window.right) - window.left;
  const int64_t height = int64_t(window.bottom) - window.top;
  POINT p;
  // Example: a 200 by 100 window on a reference spanning 0..1920 by 0..1080 gets x = 960 - 100 =
  // 860 and y = 540 - 50 = 490.
  p.x = static_cast<LONG>((int64_t(reference.left) + reference.right) / 2 - width / 2);
  p.y = static_cast<LONG>((int64_t(reference.top) + reference.bottom) / 2 - height / 2);
  return p;
}

bool CollectDescendants(Display* d, ::Window window, std::vector<::Window>& out) { return Walk(d, window, out, 1); }

::Window ParentOf(Display* d, ::Window window) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, window, &root, &parent, &children, &count)) return 0;
  if (children) XFree(children);
  // The root has no parent; a top-level window's chain ends at the root.
  return parent;
}

std::string WindowCaption(Display* d, ::Window window) {
  std::string caption = Utf8Property(d, window, "_NET_WM_NAME");
  if (!caption.empty()) return caption;
  XTextProperty property{};
  if (!XGetWMName(d, window, &property) || !property.value) return caption;
  char** list = nullptr;
  int count = 0;
  // The >= Success test also accepts a positive return, which counts the characters that could not
  // be converted.
  if (Xutf8TextPropertyToTextList(d, &property, &list, &count) >= Success && list && count > 0 && list[0])
    caption = list[0];
  if (list) XFreeStringList(list);
  XFree(property.value);
  return caption;
}

std::string WindowClassName(Display* d, ::Window window) {
  XClassHint hint{};
  if (!XGetClassHint(d, window, &hint)) return {};
  // The instance part: the window's own class ("MainWnd"); the class part
  // names the program.
  std::string name = hint.res_name ? hint.res_name : "";
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return name;
}

bool WindowScreenRect(Display* d, ::Window window, RECT& out) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(d, window, &attributes)) return false;
  int x = 0, y = 0;
  ::Window child = 0;
  if (!XTranslateCoordinates(d, window, attributes.root, 0, 0, &x, &y, &child)) return false;
  out.left = x;
  out.top = y;
  out.right = x + attributes.width;
  out.bottom = y + attributes.height;
  return true;
}

int WindowProcessId(Display* d, ::Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  int pid = 0;
  if (XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data && format == 32 && count == 1)
    pid = static_cast<int>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return pid;
}

}  // namespace uk
