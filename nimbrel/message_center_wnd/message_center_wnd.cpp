/*
 * Shows the account's messages in three tabs and the chosen one in full. InitWindow fetches every
 * message once into m_vecAllMessages. BuildList copies the selected tab's group into
 * m_vecShownMessages and m_vecShownItems, which it keeps at matching indexes. ShowMessage fills
 * the detail from one index and marks that message read, both locally and at the service. Clicks
 * on entries and tab changes call back into these, and UpdateMarks recomputes the unread dots from
 * m_vecAllMessages.
 */
#include "message_center_wnd.h"

#include "failure_notice.h"
#include "main_wnd_model.h"
#include "modal_dialogs.h"
#include "service/list_api.h"

using namespace DuiLib;

DUI_BEGIN_MESSAGE_MAP(CMessageCenterWnd, WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_END_MESSAGE_MAP()

namespace {

// Group values for the tabs: 2 when neither other tab is selected, 1 for Chk_Notice, 3 for
// Chk_Activity.
constexpr int kMessageGroup = 2;
constexpr int kNoticeGroup = 1;
constexpr int kActivityGroup = 3;

// A group outside these three matches no tab, so such a message is never listed and sets no dot.
int GroupOf(const MessageInfo& message) { return mainwnd::RemainHours(message.group_id); }
bool IsUnread(const MessageInfo& message) { return mainwnd::RemainHours(message.is_read) == 0; }

// Controls not found in the skin stay null; this skips them.
void SetTextOf(CControlUI* control, const CString& text) {
  if (control) control->SetText(text);
}

}  // namespace

// The window was made with new in ShowMessageCenterWnd and frees itself once its handle is gone.
void CMessageCenterWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

void CMessageCenterWnd::InitWindow() {
  SetWindowText(GetHWND(), u"消息中心");
  m_pBtnClose = m_PaintManager.FindControl(u"Btn_Close");
  m_pChkMsg = static_cast<COptionUI*>(m_PaintManager.FindControl(u"Chk_Msg"));
  m_pChkNotice = static_cast<COptionUI*>(m_PaintManager.FindControl(u"Chk_Notice"));
  m_pChkActivity = static_cast<COptionUI*>(m_PaintManager.FindControl(u"Chk_Activity"));
  m_pLblMsgUnread = m_PaintManager.FindControl(u"Lbl_MsgUnread");
  m_pLblNoticeUnread = m_PaintManager.FindControl(u"Lbl_NoticeUnread");
  m_pLblActivityUnread = m_PaintManager.FindControl(u"Lbl_ActivityUnread");
  m_pVLList = static_cast<CContainerUI*>(m_PaintManager.FindControl(u"VL_List"));
  m_pLblTitle = m_PaintManager.FindControl(u"Lbl_Title");
  m_pLblCreateTime = m_PaintManager.FindControl(u"Lbl_CreateTime");
  m_pREdtContent = m_PaintManager.FindControl(u"REdt_Content");

  RequestOutcome listed;
  // On failure the reason is kept for ShowMessage to put in the title; only an ended session also
  // raises a prompt.
  if (!ApiListMessage(m_vecAllMessages, listed)) {
    m_listFailure = FailureText(listed, u"获取消息失败");
    if (listed.failure == RequestFailure::kSessionEnded) TellFailure(GetHWND(), ShowPrompt, listed, CString());
  }
  // Dots are set before ShowMessage(0) marks the first message read, so its tab keeps its dot
  // until an entry is clicked.
  UpdateMarks();
  BuildList();
  ShowMessage(0);
}

void CMessageCenterWnd::UpdateMarks() {
  SetTextOf(m_pLblMsgUnread, u"");
  SetTextOf(m_pLblNoticeUnread, u"");
  SetTextOf(m_pLblActivityUnread, u"");
  for (const MessageInfo& message : m_vecAllMessages) {
    if (!IsUnread(message)) continue;
    switch (GroupOf(message)) {
      case kMessageGroup: SetTextOf(m_pLblMsgUnread, u"·"); break;
      case kNoticeGroup: SetTextOf(m_pLblNoticeUnread, u"·"); break;
      case kActivityGroup: SetTextOf(m_pLblActivityUnread, u"·"); break;
      default: break;
    }
  }
}

// Entries share the msg_list group, so selecting one clears the others; unread ones get font 1112
// in black, which ShowMessage undoes.
COptionUI* CMessageCenterWnd::MakeEntry(const MessageInfo& message) const {
  auto* entry = new COptionUI;
  entry->SetAttribute(u"height", u"35");
  entry->SetAttribute(u"textcolor", u"#FF8F8F8F");
  entry->SetAttribute(u"font", u"1012");
  entry->SetAttribute(u"align", u"left");
  entry->SetAttribute(u"textpadding", u"20,0,0,0");
  entry->SetAttribute(u"selectedbkcolor", u"#FFFFFFFF");
  entry->SetAttribute(u"group", u"msg_list");
  entry->SetAttribute(u"cursor", u"hand");
  entry->SetAttribute(u"endellipsis", u"true");
  // The service's text is shown as it stands: no markup is interpreted.
  entry->SetText(message.title);
  if (IsUnread(message)) {
    entry->SetAttribute(u"font", u"1112");
    entry->SetAttribute(u"textcolor", u"#FF000000");
  }
  return entry;
}

void CMessageCenterWnd::BuildList() {
  m_vecShownItems.clear();
  if (m_pVLList) m_pVLList->RemoveAll();
  m_vecShownMessages.clear();
  // Activity wins over Notice if both report selected.
  int group = kMessageGroup;
  if (m_pChkNotice && m_pChkNotice->IsSelected()) group = kNoticeGroup;
  if (m_pChkActivity && m_pChkActivity->IsSelected()) group = kActivityGroup;
  for (const MessageInfo& message : m_vecAllMessages) {
    if (GroupOf(message) != group) continue;
    COptionUI* entry = MakeEntry(message);
    if (m_pVLList) m_pVLList->Add(entry);
    m_vecShownItems.push_back(entry);
    m_vecShownMessages.push_back(message);
  }
}

void CMessageCenterWnd::ShowMessage(size_t index) {
  // Also taken on an empty list, where m_listFailure is empty unless the fetch failed; nothing is
  // sent to the service.
  if (index >= m_vecShownMessages.size()) {
    // The list is too narrow for the failure: it takes the title's place.
    SetTextOf(m_pLblTitle, m_listFailure);
    SetTextOf(m_pLblCreateTime, u"");
    SetTextOf(m_pREdtContent, u"");
    return;
  }
  const MessageInfo& message = m_vecShownMessages[index];
  COptionUI* entry = m_vecShownItems[index];
  entry->SetAttribute(u"textcolor", u"#FF8F8F8F");
  entry->SetAttribute(u"font", u"1012");
  SetTextOf(m_pLblTitle, message.title);
  SetTextOf(m_pLblCreateTime, message.create_time);
  SetTextOf(m_pREdtContent, message.content);
  entry->Selected(true);
  // Only an ended session is said: the message shows as read either way.
  const RequestOutcome noted = ApiInfoMessage(message.id);
  if (noted.failure == RequestFailure::kSessionEnded) TellFailure(GetHWND(), ShowPrompt, noted, CString());
  // Only the copy in m_vecAllMessages changes; UpdateMarks and later BuildList calls read it,
  // while m_vecShownMessages keeps the old value until rebuilt.
  for (MessageInfo& stored : m_vecAllMessages) {
    if (stored.id == message.id) {
      stored.is_read = u"1";
      break;
    }
  }
}

void CMessageCenterWnd::OnClick(TNotifyUI& msg) {
  if (msg.pSender == nullptr) return;
  if (msg.pSender == m_pBtnClose) {
    Close(IDCANCEL);
    return;
  }
  // Entries are found by pointer; the index matches m_vecShownMessages because BuildList fills
  // both together.
  for (size_t i = 0; i < m_vecShownItems.size(); ++i) {
    if (msg.pSender == m_vecShownItems[i]) {
      ShowMessage(i);
      UpdateMarks();
      return;
    }
  }
}

void CMessageCenterWnd::Notify(TNotifyUI& msg) {
  // Switching tabs deselects the old tab too; only the newly selected one
  // rebuilds the list, so a switch sends a single read notice.
  if (msg.sType == DUI_MSGTYPE_SELECTCHANGED &&
      (msg.pSender == m_pChkMsg || msg.pSender == m_pChkNotice || msg.pSender == m_pChkActivity) &&
      static_cast<COptionUI*>(msg.pSender)->IsSelected()) {
    BuildList();
    ShowMessage(0);
  }
  WindowImplBase::Notify(msg);
}

void ShowMessageCenterWnd(HWND parent) { RunModal(new CMessageCenterWnd, parent, u"MessageCenterWnd"); }
