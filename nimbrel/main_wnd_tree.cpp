// The group tree: one node per group with its phone count, one row per phone
// with its check box, authorization badge, level, online state and days.
#include "main_wnd.h"

using namespace DuiLib;

namespace {

// Folder toggle look for each group node: normal and hot images are two 16-pixel cells of one
// strip, and the selected ones are the same cells of a second strip.
constexpr char16_t kFolderAttr[] =
    u"padding=\"0,0,0,0\" width=\"16\" height=\"16\" "
    u"normalimage=\"file='common1/treeview_b.png' source='0,0,16,16'\" "
    u"hotimage=\"file='common1/treeview_b.png' source='16,0,32,16'\" "
    u"selectedimage=\"file='common1/treeview_a.png' source='0,0,16,16'\" "
    u"selectedhotimage=\"file='common1/treeview_a.png' source='16,0,32,16'\"";

// Builds a fixed-height, centred cell for the end of a phone row; the width is passed as a string,
// such as "30" or "50".
CLabelUI* RowLabel(const CString& width, const CString& text) {
  auto* label = new CLabelUI;
  label->SetAttribute(u"width", width);
  label->SetAttribute(u"height", u"14");
  label->SetAttribute(u"textcolor", u"#FF727272");
  label->SetAttribute(u"font", u"1012");
  label->SetAttribute(u"align", u"center");
  label->SetAttribute(u"padding", u"0,5,0,0");
  // Plan names are often wider than their column: show the start and the
  // whole name on hover.
  label->SetAttribute(u"endellipsis", u"true");
  label->SetToolTip(text);
  label->SetText(text);
  return label;
}

}  // namespace

// Builds a group node: a check option, then a row for each phone in m_shownPhones whose group_id
// equals group.id, in that list's order; phones matching no group get no row. The option ends in
// the row count, so group A with three such phones reads A(3).
CTreeNodeUI* CMainWnd::BuildGroupNode(const PhoneGroupInfo& group, bool first) {
  auto* node = new CTreeNodeUI;
  node->SetFixedHeight(30);
  node->SetAttribute(u"selitemtextcolor", u"#FF000000");
  node->SetAttribute(u"folderattr", kFolderAttr);
  node->SetFixedWidth(40);

  auto* option = new COptionUI;
  option->SetAttribute(u"style", u"Check_Default");
  option->SetFixedWidth(245);
  option->SetAttribute(u"padding", u"0,8,5,0");
  option->SetAttribute(u"textcolor", u"#FF4a4f54");
  node->Add(option);
  // Only the first group carries the new-group button, and its option shrinks from 245 to 225 so
  // the button fits beside it.
  if (first) {
    option->SetFixedWidth(225);
    m_btnNewGroup = new CButtonUI;
    m_btnNewGroup->SetAttribute(u"style", u"Main_NewPhoneGroup");
    m_btnNewGroup->SetAttribute(u"padding", u"0,8,5,0");
    node->Add(m_btnNewGroup);
  }

  int count = 0;
  for (const tagPhoneInfo& phone : m_shownPhones) {
    if (phone.group_id != group.id) continue;
    node->Add(BuildPhoneNode(phone));
    // Pushed right after BuildPhoneNode pushed this row's option, so m_treePhones[i] and
    // m_phoneOptions[i] always describe the same row, as CheckedPhones needs.
    m_treePhones.push_back(phone);
    ++count;
  }
  option->SetText(group.name + u"(" + CString(std::to_string(count)) + u")");
  m_groupOptions.push_back(option);
  return node;
}

CTreeNodeUI* CMainWnd::BuildPhoneNode(const tagPhoneInfo& phone) {
  auto* node = new CTreeNodeUI;
  node->SetFixedHeight(25);
  node->SetAttribute(u"selitemtextcolor", u"#FF000000");
  node->SetAttribute(u"padding", u"10,0,0,0");

  auto* option = new COptionUI;
  option->SetAttribute(u"style", u"Check_Default");
  option->SetFixedWidth(80);
  option->SetAttribute(u"padding", u"0,5,5,0");
  option->SetAttribute(u"textcolor", u"#FF4a4f54");
  option->SetAttribute(u"font", u"1012");
  option->SetText(phone.name);
  node->Add(option);

  auto* badge = new CButtonUI;
  badge->SetAttribute(u"width", u"35");
  badge->SetAttribute(u"height", u"14");
  badge->SetAttribute(u"bkcolor", u"#FF0076F6");
  badge->SetAttribute(u"textcolor", u"#FFFFFFFF");
  badge->SetAttribute(u"font", u"1010");
  badge->SetAttribute(u"align", u"center");
  badge->SetAttribute(u"padding", u"0,5,0,0");
  badge->SetAttribute(u"cursor", u"hand");
  badge->SetText(mainwnd::BadgeText(phone, m_account.id));
  node->Add(badge);

  node->Add(RowLabel(u"30", mainwnd::LevelText(phone, m_orders, m_combos)));
  node->Add(RowLabel(u"30", mainwnd::OnlineText(phone)));
  node->Add(RowLabel(u"50", mainwnd::DaysText(phone)));

  m_phoneNodes.push_back(node);
  m_phoneOptions.push_back(option);
  m_badges.push_back(badge);
  return node;
}

// Empties the tree and every list pointing into it, even without a tree, so no list keeps entries
// for removed rows; m_btnNewGroup is set again only if a first group is built.
void CMainWnd::RebuildTree() {
  m_btnNewGroup = nullptr;
  if (m_tree) m_tree->RemoveAll();
  m_groupNodes.clear();
  m_groupOptions.clear();
  m_treePhones.clear();
  m_phoneNodes.clear();
  m_phoneOptions.clear();
  m_badges.clear();
  if (!m_tree) return;
  for (size_t g = 0; g < m_groups.size(); ++g) {
    CTreeNodeUI* node = BuildGroupNode(m_groups[g], g == 0);
    m_groupNodes.push_back(node);
    m_tree->Add(node);
  }
}

// Returns copies of the phones whose check box is on, in tree order, relying on the aligned lists
// that BuildGroupNode keeps.
std::vector<tagPhoneInfo> CMainWnd::CheckedPhones() const {
  std::vector<tagPhoneInfo> checked;
  for (size_t i = 0; i < m_phoneOptions.size(); ++i) {
    if (m_phoneOptions[i]->IsSelected()) checked.push_back(m_treePhones[i]);
  }
  return checked;
}
