// Pop-up menus: items added in code, the chosen item reported with 1027 and
// a record the owner releases, closing without a choice.
#include <QGuiApplication>
#include <QScreen>

#include "kit_fixture.h"
#include "uicore/dispatch.h"

namespace kittest {

namespace {
CMenuElementUI* AddItem(CMenuWnd& menu, const char16_t* name, const char16_t* text) {
  auto* item = new CMenuElementUI;
  item->SetName(name);
  item->SetText(text);
  menu.GetMenuUI()->Add(item);
  return item;
}
}  // namespace

TEST_F(KitTest, MenuReportsTheChosenItemToItsOwner) {
  KitWindow* w = Open(u"XML_MESSAGE_WND");
  std::vector<std::string> commands;
  w->onCustom = [&](UINT msg, WPARAM wp, LPARAM, BOOL& handled) -> LRESULT {
    handled = FALSE;
    if (msg == WM_MENUCLICK && wp) {
      auto* cmd = reinterpret_cast<MenuCmd*>(wp);
      commands.push_back(CDuiString(cmd->szName).ToUtf8() + "|" + CDuiString(cmd->szText).ToUtf8());
      w->GetPaintManager().DeletePtr(cmd);
    }
    return 0;
  };
  auto* menu = new CMenuWnd;
  RECT r;
  ASSERT_TRUE(GetWindowRect(*w, &r));
  menu->Init(nullptr, u"Menu.xml", POINT{r.left + 30, r.top + 46}, &w->GetPaintManager(), nullptr, 6);
  ASSERT_TRUE(menu->GetMenuUI());
  AddItem(*menu, u"PhoneControl", u"开始控制")->SetFixedWidth(205);
  CMenuElementUI* copy = AddItem(*menu, u"PhoneCopyNo", u"复制云号[AC0001]");
  menu->ResizeMenu();
  EXPECT_EQ(menu->WindowRect().topLeft(), QPoint(r.left + 30, r.top + 46));
  EXPECT_GE(menu->WindowRect().width(), 205);
  EXPECT_EQ(menu->GetMenuUI()->GetListInfo()->nFont, 1012);  // from the Default of Menu.xml

  uicore::testhook::Click(copy);
  EXPECT_TRUE(uicore::testhook::WaitUntil([&] { return !commands.empty(); }));
  EXPECT_EQ(commands, std::vector<std::string>{"PhoneCopyNo|复制云号[AC0001]"});
  EXPECT_FALSE(menu->IsAlive());
  delete menu;

  // Esc closes the next menu with no report.
  auto* second = new CMenuWnd;
  second->Init(nullptr, u"Menu.xml", POINT{0, 0}, &w->GetPaintManager());
  AddItem(*second, u"Logout", u"退出登录");
  second->ResizeMenu();
  uicore::testhook::PressKey(second, VK_ESCAPE);
  uicore::ProcessEvents(30);
  EXPECT_FALSE(second->IsAlive());
  EXPECT_EQ(commands.size(), 1u);
  delete second;
  w->Close(IDCANCEL);
}

TEST_F(KitTest, MenuRecordForAClosedOwnerIsReleased) {
  KitWindow* w = Open(u"XML_MESSAGE_WND");
  auto* menu = new CMenuWnd;
  menu->Init(nullptr, u"Menu.xml", POINT{10, 10}, &w->GetPaintManager());
  CMenuElementUI* item = AddItem(*menu, u"Logout", u"退出登录");
  menu->ResizeMenu();
  w->Close(IDCANCEL);
  uicore::ProcessEvents(30);
  uicore::testhook::Click(item);
  uicore::ProcessEvents(30);  // no leak under ASan: the record is freed
  EXPECT_FALSE(menu->IsAlive());
  delete menu;
}

// A menu opened near the screen's bottom right corner opens above and to the
// left of the point instead of running off the screen.
TEST_F(KitTest, MenuNearTheScreenEdgeOpensTowardsItsMiddle) {
  KitWindow* w = Open(u"XML_MESSAGE_WND");
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    QPoint at;
    bool left, up;
  };
  const Case cases[] = {
      {work.topLeft() + QPoint(10, 10), false, false},
      {work.bottomRight() - QPoint(10, 10), true, true},
      {QPoint(work.left() + 10, work.bottom() - 10), false, true},
  };
  for (const Case& c : cases) {
    auto* menu = new CMenuWnd;
    menu->Init(nullptr, u"Menu.xml", POINT{c.at.x(), c.at.y()}, &w->GetPaintManager());
    for (int i = 0; i < 10; ++i) AddItem(*menu, u"Item", u"恢复出厂设置");
    menu->ResizeMenu();
    const QRect r = menu->WindowRect();
    EXPECT_TRUE(work.contains(r)) << c.at.x() << "," << c.at.y();
    EXPECT_EQ(c.left ? r.right() + 1 : r.left(), c.at.x());
    EXPECT_EQ(c.up ? r.bottom() + 1 : r.top(), c.at.y());
    menu->Close(IDCANCEL);
    uicore::ProcessEvents(10);
    delete menu;
  }
  w->Close(IDCANCEL);
}

}  // namespace kittest
