/*
 * Opens the shared dialogs: each Show function allocates its window and hands it to RunModal,
 * which creates, centres and runs it modally.
 */
#include "modal_dialogs.h"

#include "input_wnd.h"
#include "message_wnd.h"

namespace {

constexpr DWORD kDialogStyle = DuiLib::WS_POPUP | DuiLib::WS_CAPTION;

}  // namespace

int RunModal(DuiLib::WindowImplBase* window, HWND parent, const char16_t* name) {
  window->Create(parent, name, kDialogStyle, DuiLib::WS_EX_TOOLWINDOW);
  window->CenterWindow();
  // Blocks until the dialog closes and returns its close code.
  return static_cast<int>(window->ShowModal());
}

LRESULT ClickOnEnter(DuiLib::WindowImplBase& window, WPARAM key, DuiLib::CControlUI* button) {
  // Calling the base version by name keeps a window whose own override calls this from recursing
  // back into itself.
  if (key != static_cast<WPARAM>(DuiLib::VK_RETURN) || !button)
    return window.WindowImplBase::ResponseDefaultKeyEvent(key);
  DuiLib::TNotifyUI click;
  click.sType = DUI_MSGTYPE_CLICK;
  click.pSender = button;
  window.OnClick(click);
  return 1;
}

int ShowMessageWnd(HWND parent, int mode, CString caption, CString text) {
  return RunModal(new CMessageWnd(mode, caption, text), parent, u"MessageWnd");
}

int ShowPrompt(HWND parent, int mode, CString text) { return ShowMessageWnd(parent, mode, u"提示", text); }

int ShowInputWnd(HWND parent, CString& value, CString caption, CString prompt) {
  return RunModal(new CInputWnd(&value, caption, prompt), parent, u"InputWnd");
}
