/*
 * Shows a modal drop-down of the account's phone groups, fetched once in InitWindow, and on
 * confirm copies the selected group's id and name into the caller's record. m_vecGroups and the
 * combo items are filled in the same order, so the combo's selection index is an index into
 * m_vecGroups. OnClick closes with IDCANCEL for the close and no buttons, and with IDOK only after
 * an in-range pick.
 */
#include "select_phone_group_wnd.h"

#include "failure_notice.h"
#include "modal_dialogs.h"
#include "service/list_api.h"

using namespace DuiLib;

DUI_BEGIN_MESSAGE_MAP(CSelectPhoneGroupWnd, WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_END_MESSAGE_MAP()

void CSelectPhoneGroupWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  // The window owns itself: ShowSelectPhoneGroupWnd passes RunModal a new object, and this frees
  // it after the base cleanup.
  delete this;
}

void CSelectPhoneGroupWnd::InitWindow() {
  SetWindowText(GetHWND(), u"选择云手机组");
  m_pBtnClose = m_PaintManager.FindControl(u"Btn_Close");
  m_pCmbPhoneGroup = static_cast<CComboUI*>(m_PaintManager.FindControl(u"Cmb_PhoneGroup"));
  m_pBtnNO = m_PaintManager.FindControl(u"Btn_NO");
  m_pBtnOK = m_PaintManager.FindControl(u"Btn_OK");
  RequestOutcome listed;
  // After a failed fetch the combo is built from an empty list.
  if (!ApiListPhoneGroup(m_vecGroups, listed)) m_vecGroups.clear();
  // An empty choice says the rest; an ended session is told.
  if (listed.failure == RequestFailure::kSessionEnded) TellFailure(GetHWND(), ShowPrompt, listed, CString());
  if (!m_pCmbPhoneGroup) return;
  m_pCmbPhoneGroup->RemoveAll();
  for (const PhoneGroupInfo& group : m_vecGroups) {
    auto* item = new CListLabelElementUI;
    item->SetAttribute(u"style", u"Cmb_SmallChild28");
    item->SetText(group.name);
    m_pCmbPhoneGroup->Add(item);
  }
  // The first group starts selected, so OK or Enter straight away chooses it.
  m_pCmbPhoneGroup->SelectItem(0, false);
}

void CSelectPhoneGroupWnd::OnClick(TNotifyUI& msg) {
  if (msg.pSender == nullptr) return;
  if (msg.pSender == m_pBtnClose || msg.pSender == m_pBtnNO) {
    Close(IDCANCEL);
  } else if (msg.pSender == m_pBtnOK) {
    // With no group to choose from, confirming chooses nothing.
    const int chosen = m_pCmbPhoneGroup ? m_pCmbPhoneGroup->GetCurSel() : -1;
    // Returning without Close keeps the dialog open.
    if (chosen < 0 || chosen >= static_cast<int>(m_vecGroups.size())) return;
    if (m_pOutput) {
      m_pOutput->id = m_vecGroups[chosen].id;
      m_pOutput->name = m_vecGroups[chosen].name;
    }
    Close(IDOK);
  }
}

LRESULT CSelectPhoneGroupWnd::ResponseDefaultKeyEvent(WPARAM wParam) { return ClickOnEnter(*this, wParam, m_pBtnOK); }

int ShowSelectPhoneGroupWnd(HWND parent, PhoneGroupInfo& group) {
  return RunModal(new CSelectPhoneGroupWnd(&group), parent, u"SelectPhoneGroupWnd");
}
