// One-line input dialog for a name: a caption, a prompt and a box that opens
// with the caller's value. "确认" writes the box back to the caller and gives
// 1, unless the box is blank, which is refused with "名称不能为空" and leaves
// the dialog open; every other way of closing gives 2 and leaves the caller's
// value alone.
#pragma once

#include <duilib/UIlib.h>

class CInputWnd : public DuiLib::WindowImplBase {
 public:
  // `value` is read when the window opens and written when it is accepted;
  // it must outlive the window.
  CInputWnd(CString* value, const CString& caption, const CString& prompt);

  DUI_DECLARE_MESSAGE_MAP()

 protected:
  DuiLib::LPCTSTR GetWindowClassName() const override { return u"InputWnd"; }
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  // Enter, in the box or elsewhere, accepts as "确认" does.
  void Notify(DuiLib::TNotifyUI& msg) override;
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;
  DuiLib::CDuiString GetSkinFile() override { return u"XML_INPUT_WND"; }

 private:
  DuiLib::CControlUI* m_pBtnClose = nullptr;
  DuiLib::CControlUI* m_pLblCaption = nullptr;
  DuiLib::CControlUI* m_pLblText = nullptr;
  DuiLib::CControlUI* m_pREdtValue = nullptr;
  DuiLib::CControlUI* m_pBtnOK = nullptr;
  CString m_strCaption;
  CString m_strPrompt;
  CString* m_pValue;

  void Accept();
};
