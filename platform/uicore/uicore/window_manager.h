// What the desktop's window manager does for the kit's windows, as the X
// server says (the manager's _NET_SUPPORTED list on the root window).
#pragma once

namespace uicore {

// True when maximising is the window manager's to do: on X when a manager
// runs that keeps _NET_WM_STATE_MAXIMIZED_*, and off X, where Qt's own
// platform sizes the window. False on X without such a manager, where the
// kit sizes the window to the work area itself.
bool WindowManagerMaximizes();

}  // namespace uicore
