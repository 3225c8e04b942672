// The purchase history offscreen against cloudsim: one card per order in the
// service's order, with the plan, the state, the amount and the number.
#include "main_wnd.h"
#include "message_center_wnd.h"
#include "purchase_history_wnd.h"
#include "service/order_texts.h"
#include "window_fixture.h"

namespace {

class PurchaseHistoryWndTest : public wndtest::WindowFixture {
 protected:
  // The value labels of one card, row by row.
  static std::vector<std::string> CardValues(DuiLib::CControlUI* card) {
    std::vector<std::string> values;
    auto* rows = static_cast<DuiLib::CContainerUI*>(card);
    for (int r = 1; r < rows->GetCount(); ++r) {
      auto* row = static_cast<DuiLib::CContainerUI*>(rows->GetItemAt(r));
      for (int i = 1; i < row->GetCount(); i += 2) values.push_back(row->GetItemAt(i)->GetText().ToUtf8());
    }
    return values;
  }
};

TEST_F(PurchaseHistoryWndTest, EveryOrderIsACardInTheServicesOrder) {
  std::vector<OrderInfo> orders;
  ASSERT_TRUE(ApiListOrder(orders));
  ASSERT_GE(orders.size(), 2u);
  auto* w = Open(new CPurchaseHistoryWnd, u"PurchaseHistoryWnd");
  auto* list = static_cast<DuiLib::CContainerUI*>(Find(w, u"VL_OrderList"));
  ASSERT_EQ(list->GetCount(), static_cast<int>(orders.size()));
  for (size_t i = 0; i < orders.size(); ++i) {
    const std::vector<std::string> values = CardValues(list->GetItemAt(static_cast<int>(i)));
    ASSERT_EQ(values.size(), 7u);
    EXPECT_EQ(values[0], orders[i].order_no.ToUtf8());
    EXPECT_EQ(values[1], "-");
    EXPECT_EQ(values[3], orders[i].status == CString(u"0") ? "未支付" : "购买分配成功");
    EXPECT_EQ(values[4], orders[i].pay_money.ToUtf8());
    EXPECT_EQ(values[5], "x" + orders[i].num.ToUtf8());
    EXPECT_EQ(values[6], orders[i].create_time.ToUtf8());
  }
  for (size_t i = 0; i < orders.size(); ++i) {
    const std::vector<std::string> values = CardValues(list->GetItemAt(static_cast<int>(i)));
    if (orders[i].order_no == CString(u"YC202611010001")) {
      EXPECT_EQ(values[2], "VIP月卡 30天");
    }
    if (orders[i].order_no == CString(u"YC202612010003")) {
      EXPECT_EQ(values[2], "VIP周卡 7天");
    }
  }
  // The layout's starting height is below its minimum: the minimum wins.
  RECT rc{};
  DuiLib::GetWindowRect(w->GetHWND(), &rc);
  EXPECT_GE(rc.bottom - rc.top, 575);
  Shot(w, "purchase_history");
}

// Orders that could not be fetched are said in place of the cards: the
// network when it failed, else that the history did not come.
TEST_F(PurchaseHistoryWndTest, OrdersThatCouldNotBeFetchedAreSaid) {
  const struct {
    const char* fault;
    const char* said;
  } cases[] = {{"drop", "网络连接异常，请检查网络后重试"}, {"non_json", "获取购买记录失败"},
               {"status", "获取购买记录失败"}, {"wrong_types", "获取购买记录失败"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(sim.admin().ArmFault(c.fault, "api/Index/listOrder"));
    auto* w = Open(new CPurchaseHistoryWnd, u"PurchaseHistoryWnd");
    auto* list = static_cast<DuiLib::CContainerUI*>(Find(w, u"VL_OrderList"));
    ASSERT_EQ(list->GetCount(), 1) << c.fault;
    EXPECT_EQ(list->GetItemAt(0)->GetText().ToUtf8(), c.said) << c.fault;
    if (c.fault == std::string("drop")) Shot(w, "purchase_history_failed");
    w->Close(DuiLib::IDCANCEL);
  }
}

// 购买记录 and 消息中心 over the main window once the service has forgotten
// the session (no group ticked, as after its restart): the dialog says the
// login has expired, once, and closes; the main window then ends the
// session as a logout does, its result IDOK opening the login window, without
// saying it again.
TEST_F(PurchaseHistoryWndTest, AnExpiredLoginIsSaidOnceAndReturnsToTheLogin) {
  for (const bool history : {true, false}) {
    SCOPED_TRACE(history ? "购买记录" : "消息中心");
    ASSERT_EQ(ApiLoginByPassword(CString(cloudsim::testing::kDemoUser), CString(cloudsim::testing::kDemoPassword)), 1);
    std::vector<std::string> mainPrompts, told;
    std::string dialogTitle;
    MainWndCalls calls;
    calls.showPrompt = [&](HWND, int, CString text) {
      mainPrompts.push_back(text.ToUtf8());
      return DuiLib::IDOK;
    };
    calls.showPurchaseHistoryWnd = ShowPurchaseHistoryWnd;
    calls.showMessageCenterWnd = ShowMessageCenterWnd;
    uicore::testhook::WhenModal([&](uicore::Window& main) {
      SetApiAuthToken(u"expired0token");
      uicore::testhook::WhenModal([&](uicore::Window& dialog) { dialogTitle = dialog.Title().toStdString(); });
      uicore::testhook::WhenModal([&](uicore::Window& box) {
        auto* text = dynamic_cast<DuiLib::CControlUI*>(uicore::testhook::FindControl(&box, "REdt_Text"));
        told.push_back(text ? text->GetText().ToUtf8() : "");
        Shot(&box, history ? "expired_login_purchase_history" : "expired_login_message_center");
        uicore::testhook::Click(uicore::testhook::FindControl(&box, "Btn_OK"));
      });
      if (history) {
        auto* chosen = new DuiLib::MenuCmd{};
        std::u16string(u"PurchaseHistory").copy(chosen->szName, 15);
        main.Send(UM_MENU_COMMAND, reinterpret_cast<WPARAM>(chosen), 0);
      } else {
        uicore::testhook::Click(uicore::testhook::FindControl(&main, "Btn_MessageCenter"));
      }
    });
    EXPECT_EQ(RunMainWndWith(calls), DuiLib::IDOK);
    EXPECT_EQ(dialogTitle, history ? "购买记录" : "消息中心");
    EXPECT_EQ(told, std::vector<std::string>{"登录已失效，请重新登录"});
    EXPECT_TRUE(mainPrompts.empty()) << mainPrompts.front();
    EXPECT_EQ(uicore::testhook::PendingModalHandlers(), 0);
  }
}

TEST(OrderTexts, PlanNamesAndStates) {
  const std::vector<ComboInfo> combos = {{u"1", u"A", u"1", u"7", u"1"}, {u"1", u"B", u"2", u"30", u"1"}};
  EXPECT_EQ(LastComboWithId(combos, u"1")->name, CString(u"B"));
  EXPECT_EQ(FirstComboWithId(combos, u"1")->name, CString(u"A"));
  EXPECT_EQ(LastComboWithId(combos, u"9"), nullptr);
  EXPECT_EQ(ComboTitle(combos[1]), CString(u"B 30天"));
  EXPECT_EQ(OrderStatusText(u"0"), CString(u"未支付"));
  EXPECT_EQ(OrderStatusText(u"1"), CString(u"购买分配成功"));
  EXPECT_EQ(OrderStatusText(u"2"), CString(u"购买分配成功"));
}

}  // namespace
