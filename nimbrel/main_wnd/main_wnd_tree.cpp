// The group tree: one node per group with its phone count, one row per phone
// with its check box, authorization badge, level, online state and days.
// Phone rows are made of few widgets, and only once they come into view, as
// an account may have ten thousand.
#include <QHelpEvent>
#include <QShowEvent>
#include <QToolTip>
#include <algorithm>
#include <array>
#include <map>

#include "main_wnd.h"
#include "uicore/qtext.h"

using namespace DuiLib;

namespace {

// Both the fixed height of each phone row and the per-row height given with the count to
// SetDeferredChildren at every group node; the two must agree.
constexpr int kPhoneRowHeight = 25;

// Group folder toggle: the collapsed images come from treeview_b and the expanded ones from
// treeview_a, each with a normal 16-pixel half and a hover half of a 32-wide strip.
constexpr char16_t kFolderAttr[] =
    u"padding=\"0,0,0,0\" width=\"16\" height=\"16\" "
    u"normalimage=\"file='common1/treeview_b.png' source='0,0,16,16'\" "
    u"hotimage=\"file='common1/treeview_b.png' source='16,0,32,16'\" "
    u"selectedimage=\"file='common1/treeview_a.png' source='0,0,16,16'\" "
    u"selectedhotimage=\"file='common1/treeview_a.png' source='16,0,32,16'\"";

// A phone row. Its level, online state and days follow the badge as three
// centred grey columns (30, 30 and 50 wide) that the row draws itself; each
// shows its whole text on hover, as plan names are often wider than their
// column. Its check box takes the skin's look when the row first comes into
// view: of ten thousand rows most never do.
class PhoneNodeUI : public CTreeNodeUI {
 public:
  // The option and badge are the children BuildPhoneNode adds to the row; the facts are level,
  // online state and days, in column order.
  PhoneNodeUI(COptionUI* option, CButtonUI* badge, std::array<QString, 3> facts)
      : option_(option), badge_(badge), facts_(std::move(facts)) {}

  void SetFacts(std::array<QString, 3> facts) {
    // Equal facts skip the repaint, so RefreshPhoneRows can pass fresh facts to every built row on
    // each refresh.
    if (facts == facts_) return;
    facts_ = std::move(facts);
    update();
  }

 protected:
  void showEvent(QShowEvent* e) override {
    // The flag makes the styling run once per row, on its first show; later show events only pass
    // through.
    if (!dressed_) {
      dressed_ = true;
      option_->SetAttribute(u"style", u"Check_Default");
      option_->SetTextColor(0xFF4a4f54);
      option_->SetFont(1012);
    }
    CTreeNodeUI::showEvent(e);
  }

  void PaintText(HDC hDC) override {
    const uicore::SkinContext& skin = Context();
    // Without a skin font table the node's own text font is used.
    const QFont font = skin.fonts ? skin.fonts->Get(1012) : TextFont();
    uicore::TextStyle style;
    style.halign = uicore::HAlign::Center;
    style.ellipsis = true;
    // Each fact is drawn in its column rectangle, centred, and cut with an ellipsis when wider
    // than 30 or 50 pixels.
    for (int i = 0; i < 3; ++i) uicore::DrawText(*hDC->painter, Column(i), facts_[i], font, QColor(0xFF727272u), style);
  }

  bool event(QEvent* e) override {
    // Only tooltip events are handled here; every other event goes to the tree node unchanged.
    if (e->type() != QEvent::ToolTip) return CTreeNodeUI::event(e);
    auto* help = static_cast<QHelpEvent*>(e);
    for (int i = 0; i < 3; ++i) {
      // The help position and the column rectangles are both in the row's coordinates; passing the
      // rectangle lets Qt hide the tip once the pointer leaves that column.
      if (Column(i).contains(help->pos())) {
        QToolTip::showText(help->globalPos(), facts_[i], this, Column(i));
        return true;
      }
    }
    // A pointer outside the three columns gets the node's ordinary tooltip handling.
    return CTreeNodeUI::event(e);
  }

 private:
  // Widths of the level, online and days columns, in that order.
  static constexpr int kWidths[3] = {30, 30, 50};
  // Where labels of that size, with 5 pixels above them, would sit after
  // the badge.
  QRect Column(int i) const {
    // Example: a badge whose right edge is at x 139, with no right padding and a child padding of
    // 4, puts column 0 at 144, column 1 at 144 + 30 + 4 = 178 and column 2 at 178 + 30 + 4 = 212.
    int left = badge_->geometry().right() + 1 + badge_->Padding().right + ChildPadding();
    for (int k = 0; k < i; ++k) left += kWidths[k] + ChildPadding();
    // Top 5 and height 14 match the badge's top padding and height set in BuildPhoneNode, so the
    // facts line up with the badge text.
    return QRect(left, 5, kWidths[i], 14);
  }
  COptionUI* option_;
  CButtonUI* badge_;
  std::array<QString, 3> facts_;
  bool dressed_ = false;
};

}  // namespace

// Expects the group's phones to be the last phoneCount entries of m_treePhones already, which
// RebuildTree ensures by appending them just before the call.
CTreeNodeUI* CMainWnd::BuildGroupNode(const PhoneGroupInfo& group, bool first, size_t phoneCount) {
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
  if (first) {
    // The first group's box is 20 pixels narrower to leave room for the new-group button beside
    // it.
    option->SetFixedWidth(225);
    m_btnNewGroup = new CButtonUI;
    m_btnNewGroup->SetAttribute(u"style", u"Main_NewPhoneGroup");
    m_btnNewGroup->SetAttribute(u"padding", u"0,8,5,0");
    node->Add(m_btnNewGroup);
  }
  const size_t firstPhone = m_treePhones.size() - phoneCount;
  // Child i of this group maps to tree index firstPhone + i; BuildPhoneNode runs only when a row
  // is asked for, so a group of thousands starts with no phone widgets.
  node->SetDeferredChildren(static_cast<int>(phoneCount), kPhoneRowHeight,
                            [this, firstPhone](int i) { return BuildPhoneNode(firstPhone + static_cast<size_t>(i)); });
  // The group name followed by its shown phone count in parentheses, e.g. a name with "(12)".
  option->SetText(group.name + u"(" + CString(std::to_string(phoneCount)) + u")");
  // Pushed in group order, so entry g pairs with m_groupFirst[g] and m_groupFirst[g + 1] in
  // ShowGroupTicks.
  m_groupOptions.push_back(option);
  return node;
}

namespace {

std::array<QString, 3> PhoneFacts(const tagPhoneInfo& phone, const std::vector<OrderInfo>& orders,
                                  const std::vector<ComboInfo>& combos) {
  return {uicore::ToQ(mainwnd::LevelText(phone, orders, combos)), uicore::ToQ(mainwnd::OnlineText(phone)),
          uicore::ToQ(mainwnd::DaysText(phone))};
}

}  // namespace

// treeIndex indexes m_treePhones and the parallel m_checked, m_phoneNodes, m_phoneOptions and
// m_badges, all sized by RebuildTree before any row is built.
CTreeNodeUI* CMainWnd::BuildPhoneNode(size_t treeIndex) {
  const tagPhoneInfo& phone = TreePhone(treeIndex);
  auto* badge = new CButtonUI;
  badge->SetFixedWidth(35);
  badge->SetFixedHeight(14);
  badge->SetBkColor(0xFF0076F6);
  badge->SetTextColor(0xFFFFFFFF);
  badge->SetFont(1010);
  badge->SetAttribute(u"align", u"center");
  badge->SetPadding(RECT{0, 5, 0, 0});
  badge->SetAttribute(u"cursor", u"hand");
  badge->SetText(mainwnd::BadgeText(phone, m_account.id));

  auto* option = new COptionUI;
  option->SetFixedWidth(80);
  option->SetPadding(RECT{0, 5, 5, 0});
  option->SetText(phone.name);
  // Names cut to the column's width can read alike: the whole name on hover.
  option->SetToolTip(phone.name);
  // A row built late takes the check state recorded for it, without notification, so building it
  // acts as no user click.
  option->Selected(m_checked[treeIndex], false);

  auto* node = new PhoneNodeUI(option, badge, PhoneFacts(phone, m_orders, m_combos));
  node->SetFixedHeight(kPhoneRowHeight);
  node->SetAttribute(u"selitemtextcolor", u"#FF000000");
  node->SetPadding(RECT{10, 0, 0, 0});
  node->Add(option);
  node->Add(badge);

  // Recorded so PhoneNode, RefreshPhoneRows and SetChecked find the row once it exists.
  m_phoneNodes[treeIndex] = node;
  m_phoneOptions[treeIndex] = option;
  m_badges[treeIndex] = badge;
  return node;
}

// Only rows already built are updated; an unbuilt row reads the current data when it is made.
// Texts are set only when they differ.
void CMainWnd::RefreshPhoneRows() {
  for (size_t i = 0; i < m_phoneNodes.size(); ++i) {
    if (!m_phoneNodes[i]) continue;
    const tagPhoneInfo& phone = TreePhone(i);
    if (m_phoneOptions[i]->GetText() != phone.name) {
      m_phoneOptions[i]->SetText(phone.name);
      m_phoneOptions[i]->SetToolTip(phone.name);
    }
    const CString badge = mainwnd::BadgeText(phone, m_account.id);
    if (m_badges[i]->GetText() != badge) m_badges[i]->SetText(badge);
    // The cast holds because every non-null entry of m_phoneNodes was stored by BuildPhoneNode as
    // a PhoneNodeUI.
    static_cast<PhoneNodeUI*>(m_phoneNodes[i])->SetFacts(PhoneFacts(phone, m_orders, m_combos));
  }
}

// Every tree table is emptied even without a tree, and after a rebuild every phone starts
// unchecked, as m_checked is refilled by resize with false.
void CMainWnd::RebuildTree() {
  // Cleared before the tree is emptied; BuildGroupNode sets it again for the first group.
  m_btnNewGroup = nullptr;
  if (m_tree) m_tree->RemoveAll();
  m_groupNodes.clear();
  m_groupOptions.clear();
  m_groupFirst.clear();
  m_treePhones.clear();
  m_checked.clear();
  m_phoneNodes.clear();
  m_phoneOptions.clear();
  m_badges.clear();
  if (!m_tree) return;
  // The shown phones of each group id, in their order.
  std::map<CString, std::vector<uint32_t>> byGroup;
  // Each group's list keeps the filtered and sorted order of m_shownPhones; a phone whose group id
  // matches no group gets no row.
  for (uint32_t phone : m_shownPhones) byGroup[m_allPhones[phone].group_id].push_back(phone);
  m_treePhones.reserve(m_shownPhones.size());
  // Groups come in m_groups order, and a group with no shown phone still gets a node with count 0.
  for (size_t g = 0; g < m_groups.size(); ++g) {
    auto phones = byGroup.find(m_groups[g].id);
    const size_t count = phones == byGroup.end() ? 0 : phones->second.size();
    // Example: groups with 3, 0 and 2 shown phones give m_groupFirst {0, 3, 3, 5} after the
    // closing push below, so entry g + 1 is always group g's end.
    m_groupFirst.push_back(m_treePhones.size());
    if (count) m_treePhones.insert(m_treePhones.end(), phones->second.begin(), phones->second.end());
    m_checked.resize(m_treePhones.size());
    m_phoneNodes.resize(m_treePhones.size());
    m_phoneOptions.resize(m_treePhones.size());
    m_badges.resize(m_treePhones.size());
    CTreeNodeUI* node = BuildGroupNode(m_groups[g], g == 0, count);
    m_groupNodes.push_back(node);
    m_tree->Add(node);
  }
  m_groupFirst.push_back(m_treePhones.size());
}

CTreeNodeUI* CMainWnd::PhoneNode(size_t index) {
  if (index >= m_treePhones.size()) return nullptr;
  if (m_phoneNodes[index]) return m_phoneNodes[index];
  // upper_bound finds the first group start above index; the group before it holds the row. With
  // {0, 3, 3, 5}, index 3 gives position 3, so group 2 and child 0, skipping the empty group 1.
  const auto next = std::upper_bound(m_groupFirst.begin(), m_groupFirst.end(), index);
  const size_t group = static_cast<size_t>(next - m_groupFirst.begin()) - 1;
  // The returned child is not used; asking for it runs the deferred builder, and BuildPhoneNode
  // stores the row in m_phoneNodes, which is read back here.
  m_groupNodes[group]->GetChildNode(static_cast<int>(index - m_groupFirst[group]));
  return m_phoneNodes[index];
}

// Null for an index past the tree; otherwise the row is built first if needed.
COptionUI* CMainWnd::PhoneOption(size_t index) { return PhoneNode(index) ? m_phoneOptions[index] : nullptr; }

CButtonUI* CMainWnd::Badge(size_t index) { return PhoneNode(index) ? m_badges[index] : nullptr; }

size_t CMainWnd::MadePhoneRows() const {
  return static_cast<size_t>(std::count_if(m_phoneNodes.begin(), m_phoneNodes.end(), [](auto* n) { return n; }));
}

// Copies in tree order: groups in m_groups order, phones within a group in shown order.
std::vector<tagPhoneInfo> CMainWnd::TreePhones() const {
  std::vector<tagPhoneInfo> phones;
  for (uint32_t phone : m_treePhones) phones.push_back(m_allPhones[phone]);
  return phones;
}

std::vector<tagPhoneInfo> CMainWnd::ShownPhones() const {
  std::vector<tagPhoneInfo> phones;
  for (uint32_t phone : m_shownPhones) phones.push_back(m_allPhones[phone]);
  return phones;
}

// treeIndex is not range-checked. The box is changed only when its row is built and differs, this
// time with notification.
void CMainWnd::SetChecked(size_t treeIndex, bool checked) {
  m_checked[treeIndex] = checked;
  if (COptionUI* option = m_phoneOptions[treeIndex]; option && option->IsSelected() != checked)
    option->Selected(checked, true);
}

void CMainWnd::ShowGroupTicks() {
  for (size_t g = 0; g < m_groupOptions.size(); ++g) {
    const auto first = m_checked.begin() + static_cast<std::ptrdiff_t>(m_groupFirst[g]);
    const auto end = m_checked.begin() + static_cast<std::ptrdiff_t>(m_groupFirst[g + 1]);
    // A group is ticked only when it has phones and all of them are checked; an empty group stays
    // unticked.
    const bool all = first != end && std::all_of(first, end, [](bool checked) { return checked; });
    // Without notification: the box only shows what its phones are.
    if (m_groupOptions[g]->IsSelected() != all) m_groupOptions[g]->Selected(all, false);
  }
}

// Tree order, so tiles and viewers follow the order the tree shows.
std::vector<const tagPhoneInfo*> CMainWnd::Checked() const {
  std::vector<const tagPhoneInfo*> checked;
  for (size_t i = 0; i < m_checked.size(); ++i) {
    if (m_checked[i]) checked.push_back(&TreePhone(i));
  }
  return checked;
}

// Counts without building the pointer list that Checked makes.
size_t CMainWnd::CheckedCount() const { return static_cast<size_t>(std::count(m_checked.begin(), m_checked.end(), true)); }

std::vector<tagPhoneInfo> CMainWnd::CheckedPhones() const {
  std::vector<tagPhoneInfo> checked;
  for (const tagPhoneInfo* phone : Checked()) checked.push_back(*phone);
  return checked;
}
