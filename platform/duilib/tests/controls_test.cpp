// Controls: options and their notifications, edits, combos, trees, lists,
// tabs and progress bars.
#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QWheelEvent>

#include "kit_fixture.h"
#include "uicore/dispatch.h"

namespace kittest {

using uicore::testhook::Click;
using uicore::testhook::RightClick;
using uicore::testhook::TypeText;

namespace {
using Events = std::vector<std::pair<std::string, std::string>>;
// Keeps the events whose type equals the given name, in their original order.
Events Only(const Events& all, const char* type) {
  Events out;
  for (const auto& e : all)
    if (e.first == type) out.push_back(e);
  return out;
}
}  // namespace

// A click must be notified while the option still holds its old state. In a radio group, both the
// option losing selection and the one gaining it report selectchanged.
TEST_F(KitTest, OptionsSendClickBeforeTheStateChanges) {
  KitWindow* w = Open(u"XML_KIT_WND");
  auto* a = static_cast<COptionUI*>(w->Find(u"Chk_A"));
  auto* b = static_cast<COptionUI*>(w->Find(u"Chk_B"));
  auto* solo = static_cast<CCheckBoxUI*>(w->Find(u"Chk_Solo"));
  ASSERT_TRUE(a && b && solo);
  EXPECT_TRUE(a->IsSelected());
  w->events.clear();

  Click(b);  // radio: click first, then each option that changes reports once
  // Exactly one click was seen, and at that moment b was still unselected.
  EXPECT_EQ(w->selectedAtClick, std::vector<bool>{false});
  EXPECT_TRUE(b->IsSelected());
  EXPECT_FALSE(a->IsSelected());
  // The order is the click first, then A being deselected, then B being selected.
  EXPECT_EQ(w->events, (Events{{"click", "Chk_B"}, {"selectchanged", "Chk_A"}, {"selectchanged", "Chk_B"}}));

  w->events.clear();
  Click(b);  // already selected: only the click
  EXPECT_EQ(w->events, (Events{{"click", "Chk_B"}}));
  EXPECT_TRUE(b->IsSelected());

  w->events.clear();
  Click(solo);  // no group: toggles
  Click(solo);
  // Two toggles leave the box unchecked, with one selectchanged for each toggle.
  EXPECT_FALSE(solo->GetCheck());
  EXPECT_EQ(Only(w->events, "selectchanged").size(), 2u);

  w->events.clear();
  // Passing false suppresses the notifications, yet the group still deselects b.
  a->Selected(true, false);  // without notification
  EXPECT_TRUE(Only(w->events, "selectchanged").empty());
  EXPECT_FALSE(b->IsSelected());

  b->SetEnabled(false);
  w->events.clear();
  // A disabled option produces no event at all, not even a click.
  Click(b);
  EXPECT_TRUE(w->events.empty());
  w->Close(IDCANCEL);
}

// The handler changes the text inside its own textchanged notification. The count shows that each
// change is reported once and that the nested SetText adds no report of its own.
TEST_F(KitTest, EditsReportTextChangesTypedOrSetWithoutRecursion) {
  KitWindow* w = Open(u"XML_KIT_WND");
  auto* edit = static_cast<CRichEditUI*>(w->Find(u"REdt_Value"));
  ASSERT_TRUE(edit);
  int changes = 0;
  w->onNotify = [&](TNotifyUI& msg) {
    if (msg.sType != DUI_MSGTYPE_TEXTCHANGED || msg.pSender != edit) return;
    ++changes;
    // A handler that clamps the number sets the text inside its own call.
    if (edit->GetText() == u"250") edit->SetText(u"200");
  };
  // Changing from empty to "1" is the first change.
  edit->SetText(u"1");
  EXPECT_EQ(changes, 1);
  // Typing appends after the existing text, so "1" followed by "2" gives "12".
  TypeText(edit, QStringLiteral("2"));
  EXPECT_EQ(edit->GetText(), CDuiString(u"12"));
  EXPECT_EQ(changes, 2);
  // The handler sees "250" and sets "200". The count stays at 3, so the inner change sends no
  // second notification.
  edit->SetText(u"250");
  EXPECT_EQ(edit->GetText(), CDuiString(u"200"));
  EXPECT_EQ(changes, 3);
  edit->SetText(u"200");  // no change, no notification
  EXPECT_EQ(changes, 3);

  auto* password = static_cast<CRichEditUI*>(w->Find(u"REdt_Password"));
  EXPECT_TRUE(password->IsPasswordMode());
  TypeText(password, QStringLiteral("secret"));
  EXPECT_EQ(password->GetText(), CDuiString(u"secret"));
  // Read-only blocks typing, so the text stays "secret".
  password->SetReadOnly(true);
  TypeText(password, QStringLiteral("x"));
  EXPECT_EQ(password->GetText(), CDuiString(u"secret"));
  w->Close(IDCANCEL);
}

// While no row is chosen (index -1), the combo shows its own text from the layout. Choosing row 1
// shows that row's text and sends itemselect with wParam 1 and lParam -1, which equals the earlier
// selection.
TEST_F(KitTest, ComboShowsItsOwnTextUntilAnItemIsChosen) {
  KitWindow* w = Open(u"XML_KIT_WND");
  auto* combo = static_cast<CComboUI*>(w->Find(u"Cmb_Mode"));
  ASSERT_TRUE(combo);
  EXPECT_EQ(combo->GetCount(), 3);
  EXPECT_EQ(combo->GetCurSel(), -1);
  EXPECT_EQ(combo->GetText(), CDuiString(u"自定义手机品牌"));
  std::vector<std::pair<WPARAM, LPARAM>> selects;
  w->onNotify = [&](TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_ITEMSELECT && msg.pSender == combo) selects.emplace_back(msg.wParam, msg.lParam);
  };
  combo->SelectItem(1, false);
  EXPECT_EQ(combo->GetText(), CDuiString(u"中视图"));
  combo->SelectItem(1, false);  // same item: nothing
  EXPECT_EQ(selects.size(), 1u);
  EXPECT_EQ(selects[0].first, 1u);
  EXPECT_EQ(selects[0].second, static_cast<LPARAM>(-1));

  // The drop-down: a click opens it, a click on a row chooses.
  Click(combo);
  EXPECT_TRUE(combo->IsDropped());
  // The drop-down is its own top-level window, found by name. Its root container holds one row per
  // combo item.
  uicore::Window* drop = uicore::testhook::FindWindow("ComboDropWnd");
  ASSERT_TRUE(drop);
  auto* list = static_cast<uicore::Container*>(drop->Root());
  ASSERT_EQ(list->Count(), 3);
  Click(list->ItemAt(2));
  // The choice may take effect after the click returns, so the test waits for it.
  EXPECT_TRUE(uicore::testhook::WaitUntil([&] { return combo->GetCurSel() == 2; }));
  EXPECT_FALSE(combo->IsDropped());
  EXPECT_EQ(selects.back().first, 2u);

  auto* preset = static_cast<CComboUI*>(w->Find(u"Cmb_View"));
  EXPECT_EQ(preset->GetCurSel(), 0);  // a row chosen in the layout
  EXPECT_EQ(preset->GetText(), CDuiString(u"大视图"));

  auto* item = new CListLabelElementUI;
  item->SetText(u"新品牌");
  item->SetAttribute(u"height", u"32");
  combo->Add(item);
  EXPECT_EQ(combo->GetCount(), 4);
  // Emptying the combo resets the selection to -1 and the shown text to the combo's own.
  combo->RemoveAll();
  EXPECT_EQ(combo->GetCurSel(), -1);
  EXPECT_EQ(combo->GetText(), CDuiString(u"自定义手机品牌"));
  w->Close(IDCANCEL);
}

// The window is moved so that the combo's bottom sits 5 px above the bottom of the work area. With
// no room below, the list must open upward, entirely on screen.
TEST_F(KitTest, ComboAtTheScreenBottomOpensItsListAbove) {
  KitWindow* w = Open(u"XML_KIT_WND");
  auto* combo = static_cast<CComboUI*>(w->Find(u"Cmb_Mode"));
  ASSERT_TRUE(combo);
  w->GetPaintManager().UpdateLayout();
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect frame = w->WindowRect();
  const int comboBottom = combo->mapToGlobal(QPoint(0, combo->height())).y();
  // The offset is work.bottom() - 5 - comboBottom added to the frame's top. For example, with a
  // work bottom of 1039 and a combo bottom of 400, the window moves down by 634.
  w->MoveTo(frame.left(), frame.top() + (work.bottom() - 5 - comboBottom));
  uicore::ProcessEvents(10);
  ASSERT_TRUE(combo->Activate());
  uicore::Window* drop = uicore::testhook::FindWindow("ComboDropWnd");
  ASSERT_TRUE(drop);
  EXPECT_TRUE(work.contains(drop->WindowRect()));
  // QRect::bottom() is top + height - 1, so adding 1 gives the list's lower edge, which must equal
  // the combo's top.
  EXPECT_EQ(drop->WindowRect().bottom() + 1, combo->mapToGlobal(QPoint(0, 0)).y());
  combo->CloseDropDown();
  w->Close(IDCANCEL);
}

TEST_F(KitTest, TreeKeepsChildNodesUnderTheirGroupAndReportsRightClicks) {
  KitWindow* w = Open(u"XML_KIT_WND");
  auto* tree = static_cast<CTreeViewUI*>(w->Find(u"TV_List"));
  ASSERT_TRUE(tree);
  std::vector<CTreeNodeUI*> groups;
  std::vector<CTreeNodeUI*> phones;
  std::vector<CLabelUI*> labels;
  for (int g = 0; g < 2; ++g) {
    auto* group = new CTreeNodeUI;
    group->SetFixedHeight(30);
    group->SetAttribute(u"folderattr",
                        u"padding=\"0,0,0,0\" width=\"16\" height=\"16\" normalimage=\"file='common1/treeview_b.png' "
                        u"source='0,0,16,16' \"");
    group->SetFixedWidth(40);
    auto* check = new COptionUI;
    check->SetFixedWidth(245);
    check->SetText(g == 0 ? u"默认分组(2)" : u"其他(1)");
    group->Add(check);
    for (int p = 0; p < (g == 0 ? 2 : 1); ++p) {
      auto* phone = new CTreeNodeUI;
      phone->SetFixedHeight(25);
      auto* label = new CLabelUI;
      label->SetText(u"在线");
      label->SetFixedWidth(30);
      phone->Add(label);
      group->Add(phone);  // before the group is in the tree
      phones.push_back(phone);
      labels.push_back(label);
    }
    tree->Add(group);
    groups.push_back(group);
  }
  // Two groups plus three phones give 5 rows, flattened as a group, its phones, then the next
  // group.
  ASSERT_EQ(tree->GetCount(), 5);
  EXPECT_EQ(tree->GetItemAt(0), groups[0]);
  EXPECT_EQ(tree->GetItemAt(1), phones[0]);
  EXPECT_EQ(tree->GetItemAt(2), phones[1]);
  EXPECT_EQ(tree->GetItemAt(3), groups[1]);
  EXPECT_EQ(phones[0]->GetTreeLevel(), 1);
  EXPECT_EQ(groups[0]->GetCountChild(), 2);
  w->GetPaintManager().UpdateLayout();
  // Rows span the tree beside its scroll bar, whatever fixed width they got.
  ASSERT_TRUE(tree->GetList()->VerticalScrollBar()->isVisible());
  // The fixed width of 40 does not hold: the row spans the body less the 6 px left beside the
  // scroll bar.
  EXPECT_EQ(groups[0]->GetWidth(), tree->GetList()->GetWidth() - 6);

  // A right click on a label inside a row comes from the row's node.
  std::vector<CControlUI*> rclicks;
  w->onNotify = [&](TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_TREEITEMRCLICK) rclicks.push_back(msg.pSender);
  };
  // labels[1] lies in phones[1]. Item 4 of groups[1] is its check box, because items 0 to 3 of a
  // node are its own pieces.
  RightClick(labels[1]);
  RightClick(groups[1]->GetItemAt(4));
  EXPECT_EQ(rclicks, (std::vector<CControlUI*>{phones[1], groups[1]}));

  // The folder button collapses a group's rows.
  Click(groups[0]->GetFolderButton());
  EXPECT_FALSE(groups[0]->IsExpanded());
  EXPECT_FALSE(phones[0]->IsVisible());
  EXPECT_TRUE(phones[2]->IsVisible());
  Click(groups[0]->GetFolderButton());
  EXPECT_TRUE(phones[0]->IsVisible());

  tree->RemoveAll();
  EXPECT_EQ(tree->GetCount(), 0);
  w->Close(IDCANCEL);
}

TEST_F(KitTest, ListRowsSitInHeaderColumnsAndSelectOnce) {
  KitWindow* w = Open(u"XML_KIT_WND");
  auto* list = static_cast<CListUI*>(w->Find(u"List_Phone"));
  ASSERT_TRUE(list && list->GetHeader());
  EXPECT_EQ(list->GetHeader()->GetCount(), 2);
  std::vector<CListContainerElementUI*> rows;
  for (int i = 0; i < 6; ++i) {
    auto* row = new CListContainerElementUI;
    row->SetFixedHeight(30);
    auto* name = new CLabelUI;
    name->SetText(u"phone");
    auto* time = new CLabelUI;
    time->SetText(u"60分钟");
    row->Add(name);
    row->Add(time);
    list->Add(row);
    rows.push_back(row);
  }
  w->GetPaintManager().UpdateLayout();
  // Cells follow the two header columns: the first label is 200 px wide and the second starts at x
  // 200.
  EXPECT_EQ(rows[0]->GetItemAt(1)->geometry().left(), 200);
  EXPECT_EQ(rows[0]->GetItemAt(0)->geometry().width(), 200);
  ASSERT_TRUE(list->GetList()->VerticalScrollBar());
  EXPECT_TRUE(list->GetList()->VerticalScrollBar()->isVisible());  // 180 px of rows in 76

  // The wheel scrolls the rows (a real wheel event over a row reaches the
  // body because rows pass it on; a sent one is not passed on by Qt).
  QPointF at(10, 10);
  QWheelEvent wheel(at, list->GetList()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(list->GetList(), &wheel);
  // A delta of -120 is one notch down, so the scroll position moves past 0.
  EXPECT_GT(list->GetList()->GetScrollPos().cy, 0);

  int selects = 0;
  w->onNotify = [&](TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_ITEMSELECT && msg.pSender == list) ++selects;
  };
  Click(rows[1]);
  // Clicking the already-selected row sends no second itemselect.
  Click(rows[1]);
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_EQ(selects, 1);
  // Removing row 0 moves the selection and the indexes of the following rows down by one.
  list->Remove(rows[0]);
  EXPECT_EQ(list->GetCurSel(), 0);
  EXPECT_EQ(rows[1]->GetIndex(), 0);
  w->Close(IDCANCEL);
}

TEST_F(KitTest, LongListShowsOnlyTheRowsInViewAndKeepsTheRestReachable) {
  KitWindow* w = Open(u"XML_KIT_WND");
  auto* list = static_cast<CListUI*>(w->Find(u"List_Phone"));
  ASSERT_TRUE(list);
  std::vector<CListContainerElementUI*> rows;
  for (int i = 0; i < 200; ++i) {
    auto* row = new CListContainerElementUI;
    row->SetFixedHeight(30);
    auto* label = new CLabelUI;
    if (i == 150) label->SetName(u"Lbl_Deep");
    row->Add(label);
    list->Add(row);
    rows.push_back(row);
  }
  w->GetPaintManager().UpdateLayout();
  ASSERT_EQ(list->GetCount(), 200);
  EXPECT_EQ(list->GetItemAt(150), rows[150]);
  EXPECT_EQ(list->GetItemIndex(rows[150]), 150);
  // isVisible is Qt's widget visibility and IsVisible the control's own flag. Row 150 is out of
  // view, so its widget is not shown, yet the row still counts as visible.
  EXPECT_TRUE(rows[0]->isVisible());
  EXPECT_FALSE(rows[150]->isVisible());
  EXPECT_TRUE(rows[150]->IsVisible());
  // FindControl reaches labels in rows out of view through the list body's Rows().
  EXPECT_EQ(w->Find(u"Lbl_Deep"), rows[150]->GetItemAt(0));

  // Choosing a row out of view scrolls it in, shown where it belongs.
  ASSERT_TRUE(list->SelectItem(150));
  w->GetPaintManager().UpdateLayout();
  EXPECT_TRUE(rows[150]->isVisible());
  const QRect body = list->GetList()->rect();
  // After the selection scrolls, row 150 lies fully inside the body while row 0 is outside it, and
  // row 149 sits directly above row 150.
  EXPECT_TRUE(body.contains(rows[150]->geometry())) << rows[150]->geometry().y();
  EXPECT_FALSE(body.intersects(rows[0]->geometry()));
  EXPECT_FALSE(rows[100]->isVisible());
  EXPECT_EQ(rows[149]->geometry().bottom() + 1, rows[150]->geometry().top());

  // A row given to another list leaves this one.
  auto* tree = static_cast<CTreeViewUI*>(w->Find(u"TV_List"));
  // Adding the row to the tree takes it out of the list, so 200 rows become 199.
  tree->Add(rows[199]);
  EXPECT_EQ(list->GetCount(), 199);
  EXPECT_EQ(tree->GetItemAt(0), rows[199]);
  list->Remove(rows[100]);
  EXPECT_EQ(list->GetCount(), 198);
  EXPECT_EQ(rows[101]->GetIndex(), 100);
  // The selection follows row 150. Removing rows[100], which sits at an index below 150, moves it
  // to 149.
  EXPECT_EQ(list->GetCurSel(), 149);
  // A row taken out to keep outlives the rows removed with the list.
  QPointer<CListContainerElementUI> kept(rows[120]), gone(rows[121]), shown(rows[150]);
  // Passing true keeps the row from being destroyed. After RemoveAll and the pending events, kept
  // is alive while gone and shown have been deleted.
  list->Remove(rows[120], true);
  list->RemoveAll();
  uicore::ProcessEvents(20);
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(list->GetList()->GetScrollPos().cy, 0);
  EXPECT_EQ(w->Find(u"Lbl_Deep"), nullptr);
  EXPECT_FALSE(gone);
  EXPECT_FALSE(shown);
  ASSERT_TRUE(kept);
  // The row that was kept can be added back to the list.
  list->Add(kept);
  EXPECT_EQ(list->GetCount(), 1);
  w->Close(IDCANCEL);
}

// Every tree node reserves items 0 to 3 for its own pieces, and content starts at item 4 whether
// or not those pieces exist as widgets.
TEST_F(KitTest, TreeNodePiecesAreItemsZeroToThreeWhetherMadeOrNot) {
  KitWindow* w = Open(u"XML_KIT_WND");
  auto* tree = static_cast<CTreeViewUI*>(w->Find(u"TV_List"));
  ASSERT_TRUE(tree);
  auto* group = new CTreeNodeUI;
  group->SetFixedHeight(30);
  std::vector<CTreeNodeUI*> phones;
  std::vector<CLabelUI*> labels;
  for (int p = 0; p < 2; ++p) {
    auto* phone = new CTreeNodeUI;
    phone->SetFixedHeight(25);
    auto* label = new CLabelUI;
    label->SetFixedWidth(30);
    phone->Add(label);
    group->Add(phone);
    phones.push_back(phone);
    labels.push_back(label);
  }
  tree->Add(group);
  // A plain leaf makes no buttons of its own; the second one is asked for its folder.
  EXPECT_TRUE(phones[0]->findChildren<COptionUI*>(Qt::FindDirectChildrenOnly).empty());
  COptionUI* folder = phones[1]->GetFolderButton();
  ASSERT_TRUE(folder);
  // The folder button takes slot 1 once it is made.
  EXPECT_EQ(phones[1]->GetItemAt(1), folder);
  for (int p = 0; p < 2; ++p) {
    EXPECT_EQ(phones[p]->GetCount(), 5);
    EXPECT_EQ(phones[p]->GetItemAt(4), labels[p]);
    EXPECT_EQ(phones[p]->GetItemIndex(labels[p]), 4);
  }
  w->GetPaintManager().UpdateLayout();
  // The room of an indent and a folder button that are no widgets is kept.
  EXPECT_EQ(labels[0]->geometry().left(), labels[1]->geometry().left());
  // Two 16 px slots, the indent and the folder button, come before the label, so it starts at 32
  // in both rows.
  EXPECT_EQ(labels[0]->geometry().left(), 2 * 16);

  // Setting the item text leaves item 4 as it was.
  phones[0]->SetItemText(u"云手机");
  EXPECT_EQ(phones[0]->GetItemText(), CDuiString(u"云手机"));
  EXPECT_EQ(phones[0]->GetItemAt(4), labels[0]);
  EXPECT_TRUE(phones[0]->IsExpanded());
  group->SetExpanded(false);
  EXPECT_FALSE(phones[0]->IsVisible());
  w->Close(IDCANCEL);
}

TEST_F(KitTest, DeferredChildNodesAreMadeOnlyWhenSeenOrAskedFor) {
  KitWindow* w = Open(u"XML_KIT_WND");
  auto* tree = static_cast<CTreeViewUI*>(w->Find(u"TV_List"));
  ASSERT_TRUE(tree);
  std::vector<int> made;
  auto deferredGroup = [&](int count) {
    auto* group = new CTreeNodeUI;
    group->SetFixedHeight(30);
    // 1000 children of 25 px each. The factory receives the child's index and returns its node.
    EXPECT_TRUE(group->SetDeferredChildren(count, 25, [&made](int i) {
      made.push_back(i);
      auto* phone = new CTreeNodeUI;
      phone->SetFixedHeight(25);
      auto* label = new CLabelUI;
      label->SetName(CDuiString(u"Lbl_Phone") + CDuiString(std::to_string(i)));
      label->SetFixedWidth(30);
      phone->Add(label);
      return phone;
    }));
    return group;
  };
  CTreeNodeUI* first = deferredGroup(1000);
  tree->Add(first);
  CTreeNodeUI* second = deferredGroup(3);
  tree->Add(second);
  // A group with deferred children refuses ordinary child nodes.
  EXPECT_FALSE(first->AddChildNode(new CTreeNodeUI));
  // 2 groups + 1000 + 3 = 1005 rows are counted before any child is made.
  ASSERT_EQ(tree->GetCount(), 1005);
  EXPECT_TRUE(made.empty());
  w->GetPaintManager().UpdateLayout();
  // Only the rows in view are made, in their places under the group.
  ASSERT_FALSE(made.empty());
  // Fewer than 20 children are made, only enough to fill the view.
  EXPECT_LT(made.size(), 20u);
  EXPECT_EQ(tree->GetItemAt(1), first->GetChildNode(0));
  EXPECT_EQ(first->GetChildNode(0)->GetParentNode(), first);
  EXPECT_EQ(first->GetChildNode(0)->GetTreeLevel(), 1);
  EXPECT_EQ(w->Find(u"Lbl_Phone700"), nullptr);

  // Asking for a child makes just that one, where its row is.
  CTreeNodeUI* far = first->GetChildNode(700);
  ASSERT_TRUE(far);
  EXPECT_EQ(tree->GetItemIndex(far), 701);
  EXPECT_EQ(far->GetItemAt(4), w->Find(u"Lbl_Phone700"));
  // The neighbouring child is still not made.
  EXPECT_FALSE(first->IsChildMade(699));
  tree->SelectItem(701);
  w->GetPaintManager().UpdateLayout();
  EXPECT_TRUE(far->isVisible());
  EXPECT_TRUE(tree->GetList()->rect().contains(far->geometry()));

  // Collapsing hides the rows made or not: the second group moves up to the top.
  first->SetExpanded(false);
  w->GetPaintManager().UpdateLayout();
  EXPECT_FALSE(far->IsVisible());
  // Once the first group is collapsed, the second group's row sits directly below it.
  EXPECT_EQ(second->geometry().top(), first->geometry().bottom() + 1);
  first->SetExpanded(true);
  // Removing child 999 leaves 1004 rows and 999 children.
  tree->Remove(first->GetChildNode(999));
  EXPECT_EQ(tree->GetCount(), 1004);
  EXPECT_EQ(first->GetCountChild(), 999);

  // A right click on a made row comes from its node; removing the group
  // takes its rows, made or not, without making any.
  std::vector<CControlUI*> rclicks;
  w->onNotify = [&](TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_TREEITEMRCLICK) rclicks.push_back(msg.pSender);
  };
  RightClick(far->GetItemAt(4));
  EXPECT_EQ(rclicks, std::vector<CControlUI*>{far});
  // The factory call count is unchanged after the group is removed, so no child was made.
  const size_t before = made.size();
  tree->Remove(first);
  EXPECT_EQ(made.size(), before);
  // 1004 rows minus the group and its 999 children leave 4: the second group and its three phones.
  EXPECT_EQ(tree->GetCount(), 4);
  EXPECT_EQ(tree->GetItemAt(0), second);
  w->Close(IDCANCEL);
}

TEST_F(KitTest, TabsAndProgress) {
  KitWindow* w = Open(u"XML_KIT_WND");
  auto* tab = static_cast<CTabLayoutUI*>(w->Find(u"Tab_View"));
  ASSERT_TRUE(tab);
  EXPECT_EQ(tab->GetCurSel(), 1);
  EXPECT_TRUE(w->Find(u"REdt_Value")->isVisible());
  tab->SelectItem(0);
  w->GetPaintManager().UpdateLayout();
  EXPECT_FALSE(w->Find(u"REdt_Value")->isVisible());
  // An index out of range fails and the selection stays 0.
  EXPECT_FALSE(tab->SelectItem(5));
  EXPECT_EQ(tab->GetCurSel(), 0);

  auto* prog = static_cast<CProgressUI*>(w->Find(u"Prog"));
  EXPECT_EQ(prog->GetValue(), 30);
  // 140 is clamped to 100.
  prog->SetValue(140);
  EXPECT_EQ(prog->GetValue(), 100);
  w->Close(IDCANCEL);
}

// Rows of a tree laid out as the phone list lays out its groups and phones
// sit where they were once scrolled away and back.
TEST_F(KitTest, TreeRowsReturnToTheirPlacesAfterScrolling) {
  // Groups and phones are built in the phone list's layout. The rects of the first rows and their
  // visible pieces, taken relative to the body, must be the same after scrolling away and back.
  KitWindow* w = Open(u"XML_KIT_WND");
  auto* tree = static_cast<CTreeViewUI*>(w->Find(u"TV_List"));
  ASSERT_TRUE(tree);
  for (int g = 0; g < 3; ++g) {
    auto* group = new CTreeNodeUI;
    group->SetFixedHeight(30);
    group->SetAttribute(u"folderattr", u"padding=\"0,7,0,0\" width=\"16\" height=\"16\"");
    auto* check = new COptionUI;
    check->SetFixedWidth(225);
    check->SetAttribute(u"padding", u"0,8,5,0");
    check->SetText(u"分组");
    group->Add(check);
    group->SetDeferredChildren(30, 25, [](int) {
      auto* phone = new CTreeNodeUI;
      phone->SetFixedHeight(25);
      phone->SetPadding(RECT{10, 0, 0, 0});
      auto* name = new COptionUI;
      name->SetFixedWidth(80);
      name->SetPadding(RECT{0, 5, 5, 0});
      name->SetText(u"云手机");
      auto* badge = new CButtonUI;
      badge->SetFixedWidth(35);
      badge->SetFixedHeight(14);
      badge->SetPadding(RECT{0, 5, 0, 0});
      phone->Add(name);
      phone->Add(badge);
      return phone;
    });
    tree->Add(group);
  }
  CListBodyUI* body = tree->GetList();
  auto places = [&] {
    w->GetPaintManager().UpdateLayout();
    std::vector<QRect> out;
    // Rows 0 to 3 are the first group and its first three children.
    for (int i = 0; i < 4; ++i) {
      auto* row = static_cast<CControlUI*>(tree->GetItemAt(i));
      out.push_back(QRect(row->mapTo(body, QPoint(0, 0)), row->size()));
      for (uicore::Element* piece : row->Items())
        if (piece->isVisible()) out.push_back(QRect(piece->mapTo(body, QPoint(0, 0)), piece->size()));
    }
    return out;
  };
  const std::vector<QRect> before = places();
  const QImage shown = uicore::testhook::GrabElement(body);
  // The last position, 0, returns the body to the top.
  for (int y : {60, 400, 2000, 0}) {
    body->SetScrollPos(SIZE{0, y});
    places();
  }
  EXPECT_EQ(body->GetScrollPos().cy, 0);
  EXPECT_EQ(places(), before);
  // The body must paint the same image, pixel for pixel, as before the scrolling.
  EXPECT_EQ(uicore::testhook::GrabElement(body), shown);
  w->Close(IDCANCEL);
}

// A clicked button that switches its page away, hides or disables itself
// never sees the mouse leave; shown again it must paint as at rest.
TEST_F(KitTest, ButtonForgetsItsHoverWhenItsClickTakesItAway) {
  KitWindow* w = Open(u"XML_KIT_WND");
  auto* tab = static_cast<CTabLayoutUI*>(w->Find(u"Tab_View"));
  CControlUI* btn = w->Find(u"Btn_Next");
  ASSERT_TRUE(tab && btn);
  const struct {
    const char* name;
    std::function<void()> takeAway, bringBack;
  } cases[] = {
      {"page switch", [&] { tab->SelectItem(1); }, [&] { tab->SelectItem(0); }},
      {"hidden", [&] { btn->SetVisible(false); }, [&] { btn->SetVisible(true); }},
      {"disabled", [&] { btn->SetEnabled(false); }, [&] { btn->SetEnabled(true); }},
      {"parent disabled", [&] { tab->SetEnabled(false); }, [&] { tab->SetEnabled(true); }},
  };
  // Each case takes the button away inside its own click notification, so no leave event ever
  // reaches it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tab->SelectItem(0);
    w->GetPaintManager().UpdateLayout();
    // Pixel (3, 3) lies inside the button and shows its resting background.
    const QRgb rest = uicore::testhook::GrabElement(btn).pixel(3, 3);
    EXPECT_EQ(rest, 0xFF0076F6u);
    w->onNotify = [&](TNotifyUI& msg) {
      if (msg.sType == DUI_MSGTYPE_CLICK && msg.pSender == btn) c.takeAway();
    };
    uicore::testhook::Hover(btn, true);
    // While hovered, the button paints a different color.
    EXPECT_EQ(uicore::testhook::GrabElement(btn).pixel(3, 3), 0xFF3392F8u);
    Click(btn);
    w->onNotify = nullptr;
    c.bringBack();
    w->GetPaintManager().UpdateLayout();
    EXPECT_FALSE(btn->IsHot());
    EXPECT_FALSE(btn->IsPushed());
    // Brought back, the button is neither hot nor pushed and paints its resting color again.
    EXPECT_EQ(uicore::testhook::GrabElement(btn).pixel(3, 3), rest);
  }
  w->Close(IDCANCEL);
}

// Two quick clicks on a push button are two clicks, as on every desktop;
// a row takes them as one double click.
TEST_F(KitTest, AQuickSecondClickOnAButtonCountsWhileARowSeesADoubleClick) {
  KitWindow* w = Open(u"XML_KIT_WND");
  auto* tab = static_cast<CTabLayoutUI*>(w->Find(u"Tab_View"));
  auto* list = static_cast<CListUI*>(w->Find(u"List_Phone"));
  ASSERT_TRUE(tab && list);
  tab->SelectItem(0);
  CControlUI* btn = w->Find(u"Btn_Next");
  auto* row = new CListLabelElementUI;
  row->SetText(u"云手机");
  list->Add(row);
  w->GetPaintManager().UpdateLayout();
  std::vector<std::pair<CDuiString, CControlUI*>> notes;
  w->onNotify = [&](TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_CLICK || msg.sType == DUI_MSGTYPE_ITEMDBCLICK) notes.push_back({msg.sType, msg.pSender});
  };
  // A double click on the button counts as two clicks, while on the row it is one itemdbclick.
  uicore::testhook::DoubleClick(btn);
  uicore::testhook::DoubleClick(row);
  w->onNotify = nullptr;
  const std::vector<std::pair<CDuiString, CControlUI*>> expected = {
      {DUI_MSGTYPE_CLICK, btn}, {DUI_MSGTYPE_CLICK, btn}, {DUI_MSGTYPE_ITEMDBCLICK, row}};
  EXPECT_EQ(notes, expected);
  // The button is not left pushed after the double click.
  EXPECT_FALSE(btn->IsPushed());
  w->Close(IDCANCEL);
}

}  // namespace kittest
