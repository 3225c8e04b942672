// The window calls the programs make on plain handles, with the
// original's names (in namespace DuiLib). SendMessage works from any thread:
// a worker blocks until the UI thread has handled the message and gets 0 at
// once when the window no longer exists.
#pragma once

#include "duilib/ui_defs.h"

namespace DuiLib {

LRESULT SendMessage(HWND hWnd, UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL PostMessage(HWND hWnd, UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL IsWindow(HWND hWnd);

// UI thread only.
BOOL IsWindowVisible(HWND hWnd);
BOOL GetWindowRect(HWND hWnd, RECT* rect);
BOOL GetClientRect(HWND hWnd, RECT* rect);
BOOL SetWindowText(HWND hWnd, const CDuiString& text);
CDuiString GetWindowText(HWND hWnd);
// SW_HIDE 0, SW_SHOWNORMAL 1, SW_SHOWMINIMIZED 2, SW_SHOWMAXIMIZED 3, SW_SHOW 5, SW_RESTORE 9.
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL SetWindowPos(HWND hWnd, int x, int y, int cx, int cy, bool topMost);
BOOL SetTimer(HWND hWnd, UINT id, UINT elapse);
BOOL KillTimer(HWND hWnd, UINT id);
// The screen size (width, height) of the primary screen.
SIZE GetScreenSize();

// A plain message box; MB_OK 0, MB_OKCANCEL 1, MB_YESNO 4. Returns IDOK,
// IDCANCEL, IDYES or IDNO.
constexpr UINT MB_OK = 0;
constexpr UINT MB_OKCANCEL = 1;
constexpr UINT MB_YESNO = 4;
int MessageBox(HWND hWnd, const CDuiString& text, const CDuiString& caption, UINT type = MB_OK);
int AfxMessageBox(const CDuiString& text, UINT type = MB_OK);

}  // namespace DuiLib
