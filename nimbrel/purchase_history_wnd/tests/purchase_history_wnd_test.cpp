// The purchase history offscreen against cloudsim: one card per order in the
// service's order, with the plan, the state, the amount and the number.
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

TEST_F(PurchaseHistoryWndTest, OrdersThatCouldNotBeFetchedAreSaid) {
  ASSERT_TRUE(sim.admin().ArmFault("drop", "api/Index/listOrder"));
  auto* w = Open(new CPurchaseHistoryWnd, u"PurchaseHistoryWnd");
  auto* list = static_cast<DuiLib::CContainerUI*>(Find(w, u"VL_OrderList"));
  ASSERT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->GetItemAt(0)->GetText().ToUtf8(), "网络连接异常，请检查网络后重试");
  Shot(w, "purchase_history_failed");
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
