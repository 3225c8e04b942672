// Activating, moving, sizing, centring and fading windows through the
// window manager's EWMH requests. Without a window manager the window's own
// properties are set directly, which is what a manager would do.
#include <X11/Xatom.h>

#include <algorithm>
#include <vector>

#include "uk_windows.h"
#include "window_core.h"
#include "x11desk/connection.h"

using namespace uk;

namespace {

// Action codes of a _NET_WM_STATE request.
constexpr long kNetWmStateRemove = 0;
constexpr long kNetWmStateAdd = 1;
// Source indication 2 marks a request as coming from a pager rather than from an application.
constexpr long kSourcePager = 2;

// A manager counts as running when the root holds exactly one _NET_SUPPORTING_WM_CHECK window id;
// that window is not checked further.
bool HasWindowManager(Display* d) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False),
                                        0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                     data && count == 1;
  if (data) XFree(data);
  return found;
}

// A manager receives EWMH requests as client messages about the window, sent to the root with the
// substructure masks.
void SendToRoot(Display* d, ::Window window, const char* message, long a0, long a1, long a2) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, message, False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = a0;
  event.xclient.data.l[1] = a1;
  event.xclient.data.l[2] = a2;
  event.xclient.data.l[3] = kSourcePager;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// Adds or removes _NET_WM_STATE_ABOVE, keeping the window's other states.
void SetAbove(Display* d, ::Window window, bool above) {
  const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
  const Atom aboveAtom = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
  if (HasWindowManager(d)) {
    SendToRoot(d, window, "_NET_WM_STATE", above ? kNetWmStateAdd : kNetWmStateRemove, long(aboveAtom), 0);
    return;
  }
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Without a manager the list is rewritten directly: up to 64 existing states other than ABOVE
  // are kept and ABOVE is appended when wanted, so repeated calls never duplicate it.
  std::vector<Atom> states;
  if (XGetWindowProperty(d, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i)
      if (atoms[i] != aboveAtom) states.push_back(atoms[i]);
  }
  if (data) XFree(data);
  if (above) states.push_back(aboveAtom);
  XChangeProperty(d, window, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(states.data()),
                  static_cast<int>(states.size()));
  // Raising stands in for the stacking a manager would give an ABOVE window.
  if (above) XRaiseWindow(d, window);
}

template <class Body>
int OnWindow(HWND window, Body&& body) {
  // A null handle or no display gives 0; otherwise the body runs under the display lock and an
  // error trap, and any X error from it gives 0. A body that returns early without an X error
  // still yields 1.
  if (!window) return 0;
  x11desk::DisplayLock lock;
  if (!lock) return 0;
  x11desk::ErrorTrap trap(lock.display());
  body(lock.display(), XidOf(window));
  return trap.failed() ? 0 : 1;
}

}  // namespace

// Reads _NET_ACTIVE_WINDOW from the root; when that is missing or 0, falls back to the input
// focus, where PointerRoot and None both mean no window.
HWND UK_GetActiveWindow() {
  x11desk::DisplayLock lock;
  if (!lock) return nullptr;
  Display* d = lock.display();
  x11desk::ErrorTrap trap(d);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window active = 0;
  if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                         XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      data && format == 32 && count == 1)
    active = *reinterpret_cast<::Window*>(data);
  if (data) XFree(data);
  if (!active) {
    int revert = 0;
    XGetInputFocus(d, &active, &revert);
    if (active == PointerRoot || active == None) active = 0;
  }
  return trap.failed() ? nullptr : HwndOf(active);
}

int UK_SetWindowActive(HWND window) {
  return OnWindow(window, [](Display* d, ::Window w) {
    // With a manager, activation is requested; without one the window is raised and focused
    // directly, focus only when it is viewable, since X refuses focus to a window that is not.
    if (HasWindowManager(d)) {
      SendToRoot(d, w, "_NET_ACTIVE_WINDOW", kSourcePager, CurrentTime, 0);
      return;
    }
    XRaiseWindow(d, w);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(d, w, &attributes) && attributes.map_state == IsViewable)
      XSetInputFocus(d, w, RevertToParent, CurrentTime);
  });
}

int UK_SetWindowPos(HWND window, CPoint position) {
  return OnWindow(window, [&](Display* d, ::Window w) {
    XMoveWindow(d, w, position.x, position.y);
    SetAbove(d, w, true);
  });
}

int UK_SetWindowSize(HWND window, tagSIZE size) {
  // Example: a size of (0, -5) becomes 1 by 1.
  return OnWindow(window, [&](Display* d, ::Window w) {
    // X has no window of zero size.
    XResizeWindow(d, w, unsigned(std::max<LONG>(size.cx, 1)), unsigned(std::max<LONG>(size.cy, 1)));
    SetAbove(d, w, false);
  });
}

int UK_CenterWindow(HWND window, HWND reference) {
  return OnWindow(window, [&](Display* d, ::Window w) {
    RECT own{}, around{};
    if (!WindowScreenRect(d, w, own)) return;
    // Without a reference the window is centred on the default screen from (0,0): a 400 by 300
    // window on 1920 by 1080 moves to (760, 390). An unreadable rectangle leaves the window where
    // it is.
    if (reference) {
      if (!WindowScreenRect(d, XidOf(reference), around)) return;
    } else {
      around.right = DisplayWidth(d, DefaultScreen(d));
      around.bottom = DisplayHeight(d, DefaultScreen(d));
    }
    const POINT origin = CenteredOrigin(own, around);
    XMoveWindow(d, w, origin.x, origin.y);
    // XMapRaised maps the window if it is hidden and raises it.
    XMapRaised(d, w);
  });
}

int UK_SetWindowAlpha(HWND window, int alpha) {
  if (alpha < 0 || alpha > 255) return 0;
  return OnWindow(window, [&](Display* d, ::Window w) {
    // Opacity runs from 0 to 0xFFFFFFFF; 255 is fully opaque.
    const unsigned long opacity = static_cast<unsigned long>(static_cast<uint64_t>(alpha) * 0xFFFFFFFFull / 255);
    // Example: alpha 128 gives 128 × 0xFFFFFFFF / 255 = 0x80808080; the 64-bit product keeps 255 ×
    // 0xFFFFFFFF from overflowing.
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_WINDOW_OPACITY", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&opacity), 1);
  });
}
