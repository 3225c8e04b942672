/*
 * A modal message box. InitWindow puts the caption in both the label and the window title and
 * fills the text. In kPromptOk mode it also relabels OK and hides the other button. The close and
 * NO buttons end with IDCANCEL; OK and Enter end with IDOK.
 */
#include "message_wnd.h"

#include "modal_dialogs.h"

DUI_BEGIN_MESSAGE_MAP(CMessageWnd, DuiLib::WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_END_MESSAGE_MAP()

CMessageWnd::CMessageWnd(int mode, const CString& caption, const CString& text)
    : m_strCaption(caption), m_strText(text), m_nMode(mode) {}

void CMessageWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

void CMessageWnd::InitWindow() {
  // The desktop (a task bar, Alt+Tab) names the box as its caption does.
  DuiLib::SetWindowText(GetHWND(), m_strCaption);
  m_pBtnClose = m_PaintManager.FindControl(u"Btn_Close");
  m_pLblCaption = m_PaintManager.FindControl(u"Lbl_Caption");
  m_pREdtText = m_PaintManager.FindControl(u"REdt_Text");
  m_pBtnOK = m_PaintManager.FindControl(u"Btn_OK");
  m_pBtnNO = m_PaintManager.FindControl(u"Btn_NO");
  if (m_pLblCaption) m_pLblCaption->SetText(m_strCaption);
  if (m_pREdtText) m_pREdtText->SetText(m_strText);
  // Any other mode keeps both buttons with the skin's own labels.
  if (m_nMode == kPromptOk) {
    if (m_pBtnOK) m_pBtnOK->SetText(u"好的");
    if (m_pBtnNO) m_pBtnNO->SetVisible(false);
  }
}

// Other keys, Esc among them, go to the kit's default handling.
LRESULT CMessageWnd::ResponseDefaultKeyEvent(WPARAM wParam) {
  if (wParam != static_cast<WPARAM>(DuiLib::VK_RETURN)) return WindowImplBase::ResponseDefaultKeyEvent(wParam);
  Close(DuiLib::IDOK);
  return 1;
}

void CMessageWnd::OnClick(DuiLib::TNotifyUI& msg) {
  if (msg.pSender == nullptr) return;
  if (msg.pSender == m_pBtnClose || msg.pSender == m_pBtnNO) {
    Close(DuiLib::IDCANCEL);
  } else if (msg.pSender == m_pBtnOK) {
    Close(DuiLib::IDOK);
  }
}
