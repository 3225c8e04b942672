// Windows of any program on the X display: a window handle here is the X
// window's id. Lists and searches walk the window tree (XQueryTree),
// captions are _NET_WM_NAME (else WM_NAME), class names WM_CLASS's instance
// part (its class part names the program), the foreground window
// _NET_ACTIVE_WINDOW, topmost _NET_WM_STATE_ABOVE and transparency
// _NET_WM_WINDOW_OPACITY. A window that vanishes meanwhile
// gives the failure result, never an X error that ends the process.
#pragma once

#include <vector>

#include "base/cstring.h"
#include "base/wintypes.h"
#include "uk_export.h"

struct tagMenuInfo {
  CString text;  // as the menu holds it, at most 255 characters
  RECT rect{};   // screen coordinates
};

struct tagIAccInfo {
  CString name;
  RECT location{};  // left, top, left + width, top + height on the screen; zeros when unknown
  CString state;
  CString value;
  CString className;
};

UK_API HWND UK_GetActiveWindow();
UK_API int UK_SetWindowActive(HWND window);
// Moves the window and keeps it above the others.
UK_API int UK_SetWindowPos(HWND window, CPoint position);
// Sizes the window and takes away its place above the others.
UK_API int UK_SetWindowSize(HWND window, tagSIZE size);
// Centres the window on the reference window, or on the primary screen.
UK_API int UK_CenterWindow(HWND window, HWND reference);
// Sets only the window's opacity (0 to 255).
UK_API int UK_SetWindowAlpha(HWND window, int alpha);
UK_API int UK_IsChildFromParent(HWND window, HWND parent);
UK_API CString UK_GetWindowName(HWND window);
UK_API CString UK_GetClassName(HWND window);
// Every descendant, each followed by its own descendants; the visible ones;
// the direct children. `out` is cleared first.
UK_API int UK_GetChildWindow(HWND window, std::vector<HWND>& out);
UK_API int UK_GetChildVisibleWindow(HWND window, std::vector<HWND>& out);
UK_API int UK_GetChildWindowFirst(HWND window, std::vector<HWND>& out);
// The first descendant whose caption / class (first 255 characters) equals
// the text exactly, with case.
UK_API HWND UK_NameGetChildWindow(HWND window, CString name);
UK_API HWND UK_ClassGetChildWindow(HWND window, CString className);
UK_API HWND UK_NameAndClassGetChildWindow(HWND window, CString name, CString className);
// The items of one of this process's pop-up menus: appended to `out`.
UK_API int UK_GetMenuInfo(HMENU menu, std::vector<tagMenuInfo>& out);
// The items of the pop-up menu shown by that window of this process; `out`
// is cleared first.
UK_API int UK_GetMenuInfo(HWND menuWindow, std::vector<tagMenuInfo>& out);
// What the accessibility bus reports about the objects inside the window:
// its children and, with recurse, their descendants.
UK_API int UK_GetIAccInfo(HWND window, std::vector<tagIAccInfo>& out, int recurse);
