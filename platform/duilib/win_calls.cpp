/*
 * Provides Win32-style window calls as free functions that find the uicore window behind a handle
 * and act on it, giving 1 or 0 where the Win32 form returns BOOL. A handle without a window gives
 * 0 or an empty value.
 */
#include "duilib/win_calls.h"

#include <QGuiApplication>
#include <QScreen>

#include "uicore/dialogs.h"
#include "uicore/dispatch.h"
#include "uicore/qtext.h"
#include "uicore/window.h"

namespace DuiLib {

LRESULT SendMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return uicore::SendMessageTo(hWnd, uMsg, wParam, lParam);
}

BOOL PostMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return uicore::PostMessageTo(hWnd, uMsg, wParam, lParam) ? 1 : 0;
}

BOOL IsWindow(HWND hWnd) { return uicore::IsWindowHandle(hWnd) ? 1 : 0; }

BOOL IsWindowVisible(HWND hWnd) {
  uicore::Window* w = uicore::WindowFromHandle(hWnd);
  return w && w->IsVisible() ? 1 : 0;
}

BOOL GetWindowRect(HWND hWnd, RECT* rect) {
  uicore::Window* w = uicore::WindowFromHandle(hWnd);
  if (!w || !rect) return 0;
  // Right and bottom are exclusive: a window at x 10 with width 100 gives right 110.
  QRect r = w->WindowRect();
  *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  return 1;
}

BOOL GetClientRect(HWND hWnd, RECT* rect) {
  uicore::Window* w = uicore::WindowFromHandle(hWnd);
  if (!w || !rect) return 0;
  // Client coordinates start at 0,0, so only the size is kept.
  QRect r = w->ClientRect();
  *rect = RECT{0, 0, r.width(), r.height()};
  return 1;
}

BOOL SetWindowText(HWND hWnd, const CDuiString& text) {
  uicore::Window* w = uicore::WindowFromHandle(hWnd);
  if (!w) return 0;
  w->SetTitle(uicore::ToQ(text));
  return 1;
}

CDuiString GetWindowText(HWND hWnd) {
  uicore::Window* w = uicore::WindowFromHandle(hWnd);
  return w ? uicore::FromQ(w->Title()) : CDuiString();
}

// Returns whether the window was visible before. 0 hides it; 2, 3 and 9 minimize, maximize and
// restore it; any other value shows it.
BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  uicore::Window* w = uicore::WindowFromHandle(hWnd);
  if (!w) return 0;
  const BOOL wasVisible = w->IsVisible() ? 1 : 0;
  switch (nCmdShow) {
    case 0: w->Show(false); break;
    case 2: w->Minimize(); break;
    case 3: w->Maximize(); break;
    case 9: w->Restore(); break;
    default: w->Show(true); break;
  }
  return wasVisible;
}

BOOL SetWindowPos(HWND hWnd, int x, int y, int cx, int cy, bool topMost) {
  uicore::Window* w = uicore::WindowFromHandle(hWnd);
  if (!w) return 0;
  w->SetTopMost(topMost);
  // The size changes only when both values are positive; the move always happens.
  if (cx > 0 && cy > 0) w->ResizeTo(cx, cy);
  w->MoveTo(x, y);
  return 1;
}

BOOL SetTimer(HWND hWnd, UINT id, UINT elapse) {
  uicore::Window* w = uicore::WindowFromHandle(hWnd);
  return w && w->SetTimer(id, elapse) ? 1 : 0;
}

BOOL KillTimer(HWND hWnd, UINT id) {
  uicore::Window* w = uicore::WindowFromHandle(hWnd);
  return w && w->KillTimer(id) ? 1 : 0;
}

SIZE GetScreenSize() {
  // Makes sure the application exists before asking for a screen; with no primary screen the size
  // is zero.
  uicore::EnsureApplication();
  QScreen* s = QGuiApplication::primaryScreen();
  if (!s) return SIZE{};
  return SIZE{s->geometry().width(), s->geometry().height()};
}

int MessageBox(HWND hWnd, const CDuiString& text, const CDuiString& caption, UINT type) {
  // Only an exact MB_YESNO or MB_OKCANCEL picks those buttons; any other type, combined flags
  // included, shows OK alone.
  uicore::MessageButtons buttons = type == MB_YESNO      ? uicore::MessageButtons::YesNo
                                   : type == MB_OKCANCEL ? uicore::MessageButtons::OkCancel
                                                         : uicore::MessageButtons::Ok;
  return uicore::ShowMessageBox(hWnd, uicore::ToQ(text), uicore::ToQ(caption), buttons);
}

// No owner window and an empty caption.
int AfxMessageBox(const CDuiString& text, UINT type) { return MessageBox(nullptr, text, CDuiString(), type); }

}  // namespace DuiLib
