// The client's shared modal dialogs. Each creates its window over `parent`,
// centres it, runs it modally and returns its result: DuiLib::IDOK accepted,
// DuiLib::IDCANCEL dismissed (a button, Esc, the window manager's close, or
// a window that could not be built).
#pragma once

#include <base/cstring.h>
#include <base/wintypes.h>

namespace DuiLib {
class CControlUI;
class WindowImplBase;
}

// Message-box modes: one button "好的", or "取消" and "确认".
constexpr int kPromptOk = 0;
constexpr int kPromptYesNo = 4;

int ShowMessageWnd(HWND parent, int mode, CString caption, CString text);
// ShowMessageWnd with the caption "提示".
int ShowPrompt(HWND parent, int mode, CString text);
// `value` opens in the box and receives the typed text when accepted.
int ShowInputWnd(HWND parent, CString& value, CString caption, CString prompt);

// Runs `window` as a dialog over `parent`. The window deletes itself once
// destroyed, also when it could not be built; it must not be touched after.
int RunModal(DuiLib::WindowImplBase* window, HWND parent, const char16_t* name);

// A dialog's default key handling where Enter clicks `button` (when there is
// one) through the window's own click handler; other keys as the kit does.
LRESULT ClickOnEnter(DuiLib::WindowImplBase& window, WPARAM key, DuiLib::CControlUI* button);
