/*
 * Builds a modal tree of phone groups, each a check-box node with one row per phone (check box,
 * online text, remaining time), and on confirm writes every ticked phone to the caller's vector.
 * InitWindow fetches the groups, then each group's phones, keeping each phone id once. BuildTree
 * places a phone under every group whose id equals its group_id, whichever group listed it.
 * MakeGroupNode must run before the MakePhoneNode calls for its phones. Notify copies a group
 * box's state to its phone boxes, and OnClick collects ticked boxes in tree order.
 */
#include "select_phone_wnd.h"

#include <set>
#include <string>

#include "failure_notice.h"
#include "main_wnd_model.h"
#include "modal_dialogs.h"
#include "service/list_api.h"

using namespace DuiLib;

DUI_BEGIN_MESSAGE_MAP(CSelectPhoneWnd, WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_END_MESSAGE_MAP()

namespace {

// Fold-toggle images for a group node: the same two cells of one image sheet when unselected, and
// of another sheet when selected.
constexpr char16_t kFolderAttr[] =
    u"padding=\"0,0,0,0\" width=\"16\" height=\"16\" "
    u"normalimage=\"file='common1/treeview_b.png' source='0,0,16,16' \" "
    u"hotimage=\"file='common1/treeview_b.png' source='16,0,32,16' \" "
    u"selectedimage=\"file='common1/treeview_a.png' source='0,0,16,16' \" "
    u"selectedhotimage=\"file='common1/treeview_a.png' source='16,0,32,16' \"";

// Builds a centred grey label for one fact column of a phone row; `width` is the column width as
// attribute text.
CLabelUI* MakeFactLabel(const char16_t* width, const CString& text) {
  auto* label = new CLabelUI;
  label->SetAttribute(u"width", width);
  label->SetAttribute(u"height", u"14");
  label->SetAttribute(u"textcolor", u"#FF727272");
  label->SetAttribute(u"font", u"1012");
  label->SetAttribute(u"align", u"center");
  label->SetAttribute(u"padding", u"0,5,0,0");
  label->SetText(text);
  return label;
}

}  // namespace

CString RemainTimeText(const CString& remainHours) {
  const int hours = mainwnd::RemainHours(remainHours);
  // Splits whole hours into days and leftover hours: 59 hours gives 2天11小时, since 59/24 is 2 and
  // 59%24 is 11.
  return CString(std::to_string(hours / 24)) + u"天" + CString(std::to_string(hours % 24)) + u"小时";
}

void CSelectPhoneWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

void CSelectPhoneWnd::InitWindow() {
  SetWindowText(GetHWND(), u"选择云手机");
  m_pBtnClose = m_PaintManager.FindControl(u"Btn_Close");
  m_pTVPhoneList = static_cast<CTreeViewUI*>(m_PaintManager.FindControl(u"TV_PhoneList"));
  m_pBtnOK = m_PaintManager.FindControl(u"Btn_OK");
  RequestOutcome grouped;
  if (!ApiListPhoneGroup(m_vecGroups, grouped)) m_vecGroups.clear();
  // An empty tree says the rest; an ended session is told.
  if (grouped.failure == RequestFailure::kSessionEnded) TellFailure(GetHWND(), ShowPrompt, grouped, CString());
  // A phone the service lists twice (for two groups of the same id) is kept once.
  std::set<std::u16string> listed;
  for (const PhoneGroupInfo& group : m_vecGroups) {
    std::vector<tagPhoneInfo> phones;
    // A group whose phone list fails to load still gets a node, holding only phones of its id that
    // other groups' lists supplied.
    if (!ApiListPhones(phones, group.id)) continue;
    // A phone is moved out of the per-group buffer only when its id is new, so the record from the
    // first group that lists it is kept.
    for (tagPhoneInfo& phone : phones)
      if (listed.insert(phone.id.str()).second) m_vecPhones.push_back(std::move(phone));
  }
  BuildTree();
}

CTreeNodeUI* CSelectPhoneWnd::MakeGroupNode(const PhoneGroupInfo& group) {
  auto* node = new CTreeNodeUI;
  node->SetFixedHeight(30);
  node->SetAttribute(u"selitemtextcolor", u"#FF000000");
  node->SetAttribute(u"folderattr", kFolderAttr);
  node->SetFixedWidth(40);
  auto* check = new COptionUI;
  check->SetAttribute(u"style", u"Check_Default");
  check->SetFixedWidth(235);
  check->SetAttribute(u"padding", u"0,8,5,0");
  check->SetAttribute(u"textcolor", u"#FF4a4f54");
  check->SetText(group.name);
  node->Add(check);
  // The new group box starts with no phones; the MakePhoneNode calls that follow fill its
  // phoneChecks through back().
  m_vecGroupChecks.push_back({check, {}});
  return node;
}

CTreeNodeUI* CSelectPhoneWnd::MakePhoneNode(const tagPhoneInfo& phone) {
  auto* node = new CTreeNodeUI;
  node->SetFixedHeight(25);
  node->SetAttribute(u"selitemtextcolor", u"#FF000000");
  node->SetAttribute(u"padding", u"10,0,0,0");
  auto* check = new COptionUI;
  check->SetAttribute(u"style", u"Check_Default");
  check->SetFixedWidth(90);
  check->SetAttribute(u"padding", u"0,5,5,0");
  check->SetAttribute(u"textcolor", u"#FF4a4f54");
  check->SetAttribute(u"font", u"1012");
  check->SetAttribute(u"endellipsis", u"true");
  check->SetText(phone.name);
  // Names cut to the column's width can read alike: the whole name on hover.
  check->SetToolTip(phone.name);
  node->Add(check);
  node->Add(MakeFactLabel(u"40", mainwnd::OnlineText(phone)));
  node->Add(MakeFactLabel(u"100", RemainTimeText(phone.remain_hours)));
  // The phone record is stored beside its box, so OnClick can write it out directly.
  m_vecPhoneChecks.push_back({check, phone});
  // back() is the group made last by MakeGroupNode.
  m_vecGroupChecks.back().phoneChecks.push_back(check);
  return node;
}

void CSelectPhoneWnd::BuildTree() {
  if (m_pTVPhoneList) m_pTVPhoneList->RemoveAll();
  // Both lists point into the tree just cleared, so they are emptied before the rebuild.
  m_vecGroupChecks.clear();
  m_vecPhoneChecks.clear();
  for (const PhoneGroupInfo& group : m_vecGroups) {
    CTreeNodeUI* groupNode = MakeGroupNode(group);
    for (const tagPhoneInfo& phone : m_vecPhones)
      if (phone.group_id == group.id) groupNode->Add(MakePhoneNode(phone));
    if (m_pTVPhoneList) m_pTVPhoneList->Add(groupNode);
  }
}

void CSelectPhoneWnd::Notify(TNotifyUI& msg) {
  if (msg.sType == DUI_MSGTYPE_SELECTCHANGED) {
    for (const GroupCheck& group : m_vecGroupChecks) {
      if (msg.pSender != group.check) continue;
      const bool selected = group.check->IsSelected();
      // Ticking or clearing a group box sets every phone box under it to the same state. Changing
      // a single phone box leaves its group box as it is.
      for (COptionUI* phoneCheck : group.phoneChecks) phoneCheck->Selected(selected);
      break;
    }
  }
  // Passed on so the message map still routes clicks to OnClick.
  WindowImplBase::Notify(msg);
}

void CSelectPhoneWnd::OnClick(TNotifyUI& msg) {
  if (msg.pSender == nullptr) return;
  if (msg.pSender == m_pBtnClose) {
    Close(IDCANCEL);
  } else if (msg.pSender == m_pBtnOK) {
    if (m_pOutput) {
      // The caller's list is replaced, not appended to; confirming with nothing ticked leaves it
      // empty.
      m_pOutput->clear();
      // A phone shown under two groups is chosen once.
      std::set<std::u16string> chosen;
      // Output follows tree order: group by group, and within a group the phones in fetch order.
      for (const PhoneCheck& entry : m_vecPhoneChecks)
        if (entry.check->IsSelected() && chosen.insert(entry.phone.id.str()).second)
          m_pOutput->push_back(entry.phone);
    }
    Close(IDOK);
  }
}

LRESULT CSelectPhoneWnd::ResponseDefaultKeyEvent(WPARAM wParam) { return ClickOnEnter(*this, wParam, m_pBtnOK); }

int ShowSelectPhoneWnd(HWND parent, std::vector<tagPhoneInfo>& phones) {
  return RunModal(new CSelectPhoneWnd(&phones), parent, u"SelectPhoneWnd");
}
