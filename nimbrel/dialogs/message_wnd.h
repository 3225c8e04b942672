// The client's message box: a caption, a text and one button ("好的") or two
// ("取消" and "确认"). Closing by its buttons gives 1 (确认/好的) or 2.
#pragma once

#include <duilib/UIlib.h>

class CMessageWnd : public DuiLib::WindowImplBase {
 public:
  // Mode 0 shows the one OK button; any other mode shows both.
  CMessageWnd(int mode, const CString& caption, const CString& text);

  DUI_DECLARE_MESSAGE_MAP()

 protected:
  DuiLib::LPCTSTR GetWindowClassName() const override { return u"MessageWnd"; }
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  // Enter presses the default button (确认/好的).
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;
  DuiLib::CDuiString GetSkinFile() override { return u"XML_MESSAGE_WND"; }

 private:
  DuiLib::CControlUI* m_pBtnClose = nullptr;
  DuiLib::CControlUI* m_pLblCaption = nullptr;
  DuiLib::CControlUI* m_pREdtText = nullptr;
  DuiLib::CControlUI* m_pBtnOK = nullptr;
  DuiLib::CControlUI* m_pBtnNO = nullptr;
  CString m_strCaption;
  CString m_strText;
  int m_nMode;
};
