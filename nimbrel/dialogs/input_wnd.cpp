/*
 * A modal name-entry dialog. InitWindow fills the caption, prompt and box from the constructor's
 * values. Every way of confirming (the OK button, Enter from the box, Enter on the window) funnels
 * into Accept. Accept either refuses a blank name in a nested prompt, or writes the box back
 * through the caller's pointer and closes with IDOK.
 */
#include "input_wnd.h"

#include "modal_dialogs.h"

DUI_BEGIN_MESSAGE_MAP(CInputWnd, DuiLib::WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_END_MESSAGE_MAP()

CInputWnd::CInputWnd(CString* value, const CString& caption, const CString& prompt)
    : m_strCaption(caption), m_strPrompt(prompt), m_pValue(value) {}

// The window is allocated by its opener and frees itself here; nothing may use it afterwards.
void CInputWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

void CInputWnd::InitWindow() {
  DuiLib::SetWindowText(GetHWND(), m_strCaption);
  m_pBtnClose = m_PaintManager.FindControl(u"Btn_Close");
  m_pLblCaption = m_PaintManager.FindControl(u"Lbl_Caption");
  m_pLblText = m_PaintManager.FindControl(u"Lbl_Text");
  m_pREdtValue = m_PaintManager.FindControl(u"REdt_Value");
  m_pBtnOK = m_PaintManager.FindControl(u"Btn_OK");
  if (m_pLblCaption) m_pLblCaption->SetText(m_strCaption);
  if (m_pLblText) m_pLblText->SetText(m_strPrompt);
  if (m_pREdtValue && m_pValue) m_pREdtValue->SetText(*m_pValue);
}

void CInputWnd::OnClick(DuiLib::TNotifyUI& msg) {
  if (msg.pSender == nullptr) return;
  if (msg.pSender == m_pBtnClose) {
    Close(DuiLib::IDCANCEL);
  } else if (msg.pSender == m_pBtnOK) {
    Accept();
  }
}

void CInputWnd::Notify(DuiLib::TNotifyUI& msg) {
  if (msg.sType == DUI_MSGTYPE_RETURN) {
    Accept();
    return;
  }
  WindowImplBase::Notify(msg);
}

LRESULT CInputWnd::ResponseDefaultKeyEvent(WPARAM wParam) {
  if (wParam != static_cast<WPARAM>(DuiLib::VK_RETURN)) return WindowImplBase::ResponseDefaultKeyEvent(wParam);
  Accept();
  return 1;
}

void CInputWnd::Accept() {
  // The trim is done on a copy, so the blank test ignores spaces ("  " is refused) but a name with
  // spaces around it is written back as typed.
  const CString typed = m_pREdtValue ? m_pREdtValue->GetText() : CString();
  // The box asks for a name, and a blank one is refused before it is sent.
  if (CString(typed).Trim().IsEmpty()) {
    ShowPrompt(GetHWND(), kPromptOk, u"名称不能为空");
    return;
  }
  if (m_pValue) *m_pValue = typed;
  Close(DuiLib::IDOK);
}
