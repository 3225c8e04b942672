// Helpers the window functions share.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "base/wintypes.h"

namespace uk {

inline ::Window XidOf(HWND window) { return static_cast<::Window>(reinterpret_cast<uintptr_t>(window)); }
inline HWND HwndOf(::Window xid) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(xid)); }

// The new top-left corner that centres `window` on `reference`.
POINT CenteredOrigin(const RECT& window, const RECT& reference);

// Descendants in tree order (each followed by its own); false when the
// window does not exist.
bool CollectDescendants(Display* d, ::Window window, std::vector<::Window>& out);
::Window ParentOf(Display* d, ::Window window);

std::string WindowCaption(Display* d, ::Window window);
std::string WindowClassName(Display* d, ::Window window);
// The window's rectangle on the screen; false when it does not exist.
bool WindowScreenRect(Display* d, ::Window window, RECT& out);
// The process that says it owns the window (_NET_WM_PID); 0 when unknown.
int WindowProcessId(Display* d, ::Window window);

}  // namespace uk
