// CMsgWnd: the setup programs' small modal message box, its text in a
// CRoLabelUI that wraps at 32 units and grows the box to fit, never beyond
// the screen.
#pragma once

#include <duilib/UIlib.h>

#include "ro_label.h"

constexpr UINT WM_MSGBOX_SETTEXT = 0x1F58;
constexpr UINT WM_MSGBOX_CLOSE = 0x1F59;

class CMsgWnd : public DuiLib::WindowImplBase {
 public:
  DUI_DECLARE_MESSAGE_MAP()

  DuiLib::LPCTSTR GetWindowClassName() const override { return u"MsgWnd"; }
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  DuiLib::CControlUI* CreateControl(DuiLib::LPCTSTR pstrClass) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  // Enter presses "好的"; Esc closes the box as the base does.
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;

  void SetMsgText(const CString& text);
  // Centres the box over its owner, moved as far as needed to lie whole on
  // the screen.
  void CenterOnScreen();

 protected:
  DuiLib::CDuiString GetSkinFile() override { return u"XML_MSG_WND"; }

 private:
  DuiLib::COptionUI* ChkNotPrompt = nullptr;
  CRoLabelUI* LblText = nullptr;
  DuiLib::CButtonUI* BtnOK = nullptr;
  DuiLib::CButtonUI* BtnCancel = nullptr;
  DuiLib::CButtonUI* BtnClose = nullptr;
  HWND parent_ = nullptr;
  bool asking_ = false;  // "取消" shown; it, the close button and Esc answer IDCANCEL

  friend int ShowMessageBox(HWND parent, const CString& text);
  friend int AskMessageBox(HWND parent, const CString& text);
};

// Shows the text in a CMsgWnd over `parent` and returns its modal result
// (DuiLib::IDOK for both of its buttons).
int ShowMessageBox(HWND parent, const CString& text);

// Like ShowMessageBox, with "取消" beside "好的": DuiLib::IDOK for "好的" (or
// Enter), DuiLib::IDCANCEL for "取消", the close button or Esc.
int AskMessageBox(HWND parent, const CString& text);
