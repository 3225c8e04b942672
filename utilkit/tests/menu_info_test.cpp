// Menu queries against the window kit's own pop-up menus, offscreen.
#include <gtest/gtest.h>

#include "duilib/menu.h"
#include "uicore/dispatch.h"
#include "windows/uk_windows.h"

namespace {

using namespace DuiLib;

TEST(MenuInfo, ListsTheItemsOfAShownMenuWithScreenRectangles) {
  uicore::EnsureApplication();
  // The menu opens at (300, 200) and is then given three items of 30 pixels each. Events are
  // processed so that the layout and the window exist before the query.
  auto* menu = new CMenuWnd;
  menu->Init(nullptr, u"Menu.xml", POINT{300, 200}, nullptr);
  ASSERT_TRUE(menu->GetMenuUI());
  for (const char16_t* text : {u"开始控制", u"复制云号[AC0001]", u"&Rename"}) {
    auto* item = new CMenuElementUI;
    item->SetText(text);
    item->SetFixedHeight(30);
    menu->GetMenuUI()->Add(item);
  }
  menu->ResizeMenu();
  uicore::ProcessEvents(20);

  // The vector starts with one entry. The menu-handle form appends to it, so the three items land
  // at indexes 1 to 3.
  std::vector<tagMenuInfo> items(1);
  ASSERT_EQ(UK_GetMenuInfo(menu->GetMenuHandle(), items), 1);
  ASSERT_EQ(items.size(), 4u) << "appended to what was there";
  EXPECT_EQ(items[1].text, CString(u"开始控制"));
  EXPECT_EQ(items[3].text, CString(u"&Rename"));
  EXPECT_EQ(items[1].rect.top, 200);
  EXPECT_EQ(items[1].rect.bottom - items[1].rect.top, 30);
  EXPECT_EQ(items[2].rect.top, items[1].rect.bottom);
  EXPECT_GE(items[1].rect.left, 300);

  // The window form finds the menu shown by that native window.
  std::vector<tagMenuInfo> byWindow(2);
  const auto native = static_cast<uintptr_t>(menu->Host()->internalWinId());
  ASSERT_EQ(UK_GetMenuInfo(reinterpret_cast<HWND>(native), byWindow), 1);
  // The window-handle form clears the vector first, so two entries become three.
  EXPECT_EQ(byWindow.size(), 3u) << "cleared first";

  const HMENU handle = menu->GetMenuHandle();
  menu->Close(IDCANCEL);
  uicore::ProcessEvents(30);
  delete menu;
  std::vector<tagMenuInfo> none(1);
  // After close and delete, the menu-handle form returns 0 and leaves the vector untouched, while
  // the window-handle form returns 0 and still clears it.
  EXPECT_EQ(UK_GetMenuInfo(handle, none), 0);
  EXPECT_EQ(none.size(), 1u);
  EXPECT_EQ(UK_GetMenuInfo(reinterpret_cast<HWND>(native), none), 0);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(UK_GetMenuInfo(static_cast<HMENU>(nullptr), none), 0);
}

}  // namespace
