// Child lists, searches, captions and class names.
#include <functional>

#include "uk_windows.h"
#include "window_core.h"
#include "x11desk/connection.h"

using namespace uk;

namespace {

// Captions and class names are compared over their first 255 characters.
constexpr int kComparedLength = 255;

// Runs the body on the shared connection with errors trapped; a window
// that vanished makes the whole call fail.
template <class Body>
bool OnDisplay(Body&& body) {
  x11desk::DisplayLock lock;
  if (!lock) return false;
  x11desk::ErrorTrap trap(lock.display());
  // The trap and the body's result both count, so an X error anywhere in the body fails the call
  // even when the body returned true.
  const bool done = body(lock.display());
  return !trap.failed() && done;
}

// Conversion comes first, so the 255 limit counts CString characters, not UTF-8 bytes.
CString Compared(const std::string& utf8) { return CString::FromUtf8(utf8).Left(kComparedLength); }

HWND FindDescendant(HWND window, const std::function<bool(Display*, ::Window)>& matches) {
  if (!window) return nullptr;
  HWND found = nullptr;
  // The whole list is gathered before any test, and the first match in tree order wins; an unknown
  // window or no match leaves null.
  OnDisplay([&](Display* d) {
    std::vector<::Window> all;
    if (!CollectDescendants(d, XidOf(window), all)) return false;
    for (::Window w : all) {
      // One window that vanishes does not end the search for the others.
      x11desk::ErrorTrap trap(d);
      const bool match = matches(d, w);
      if (!trap.failed() && match) {
        found = HwndOf(w);
        break;
      }
    }
    return true;
  });
  return found;
}

}  // namespace

int UK_IsChildFromParent(HWND window, HWND parent) {
  if (!window || !parent) return 0;
  bool related = false;
  OnDisplay([&](Display* d) {
    const ::Window target = XidOf(parent);
    // Walks up through ParentOf until it returns 0; a window equal to `parent` counts as related,
    // and an unknown window ends the walk.
    for (::Window w = XidOf(window); w; w = ParentOf(d, w)) {
      if (w == target) {
        related = true;
        break;
      }
    }
    return true;
  });
  return related ? 1 : 0;
}

CString UK_GetWindowName(HWND window) {
  if (!window) return {};
  std::string caption;
  if (!OnDisplay([&](Display* d) {
        caption = WindowCaption(d, XidOf(window));
        return true;
      }))
    return {};
  // Captions and class names are cut to 1023 characters after conversion.
  return CString::FromUtf8(caption).Left(1023);
}

CString UK_GetClassName(HWND window) {
  if (!window) return {};
  std::string name;
  if (!OnDisplay([&](Display* d) {
        name = WindowClassName(d, XidOf(window));
        return true;
      }))
    return {};
  return CString::FromUtf8(name).Left(1023);
}

int UK_GetChildWindow(HWND window, std::vector<HWND>& out) {
  out.clear();
  if (!window) return 0;
  std::vector<::Window> all;
  // The list holds every descendant in tree order, not only the direct children.
  if (!OnDisplay([&](Display* d) { return CollectDescendants(d, XidOf(window), all); })) return 0;
  for (::Window w : all) out.push_back(HwndOf(w));
  return 1;
}

int UK_GetChildVisibleWindow(HWND window, std::vector<HWND>& out) {
  out.clear();
  if (!window) return 0;
  std::vector<::Window> visible;
  if (!OnDisplay([&](Display* d) {
        std::vector<::Window> all;
        if (!CollectDescendants(d, XidOf(window), all)) return false;
        for (::Window w : all) {
          // Each window gets its own trap, so one that vanishes between listing and query is left
          // out instead of failing the whole call; IsViewable also requires every ancestor to be
          // mapped.
          x11desk::ErrorTrap trap(d);
          XWindowAttributes attributes{};
          if (XGetWindowAttributes(d, w, &attributes) && !trap.failed() && attributes.map_state == IsViewable)
            visible.push_back(w);
        }
        return true;
      }))
    return 0;
  for (::Window w : visible) out.push_back(HwndOf(w));
  return 1;
}

int UK_GetChildWindowFirst(HWND window, std::vector<HWND>& out) {
  out.clear();
  if (!window) return 0;
  std::vector<::Window> direct;
  if (!OnDisplay([&](Display* d) {
        std::vector<::Window> all;
        if (!CollectDescendants(d, XidOf(window), all)) return false;
        // Keeping only the descendants whose parent is the window yields its direct children in
        // tree order, at one extra query per descendant.
        for (::Window w : all)
          if (ParentOf(d, w) == XidOf(window)) direct.push_back(w);
        return true;
      }))
    return 0;
  for (::Window w : direct) out.push_back(HwndOf(w));
  return 1;
}

HWND UK_NameGetChildWindow(HWND window, CString name) {
  return FindDescendant(window, [&](Display* d, ::Window w) { return Compared(WindowCaption(d, w)) == name; });
}

HWND UK_ClassGetChildWindow(HWND window, CString className) {
  return FindDescendant(window,
                        [&](Display* d, ::Window w) { return Compared(WindowClassName(d, w)) == className; });
}

HWND UK_NameAndClassGetChildWindow(HWND window, CString name, CString className) {
  return FindDescendant(window, [&](Display* d, ::Window w) {
    // With &&, the class is read only for a window whose caption already matched.
    return Compared(WindowCaption(d, w)) == name && Compared(WindowClassName(d, w)) == className;
  });
}
