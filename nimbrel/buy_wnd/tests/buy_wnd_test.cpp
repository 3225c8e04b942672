// The buy and renew window offscreen against cloudsim: the plan grid, the
// number field and the amount, renewing checked phones, the guards that send
// nothing, an order paid through the admin channel, a late QR download and
// redeeming an authorization code.
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "buy_figures.h"
#include "buy_wnd.h"
#include "window_fixture.h"

namespace {

using cloudsim::testing::LocalCloudSim;

class BuyWndTest : public wndtest::WindowFixture {
 protected:
  CBuyWnd* OpenBuy(std::vector<tagPhoneInfo> phones = {}) {
    return Open(new CBuyWnd(std::move(phones), Recorder()), u"BuyWnd");
  }

  // A cloudsim whose plans are `combos` instead of the demo's, logged in.
  std::unique_ptr<LocalCloudSim> StartWithCombos(const Json::Value& combos) {
    Json::Value seed;
    std::ifstream(std::string(std::getenv("YC_SOURCE_DIR")) + "/simulator/seed/demo.json") >> seed;
    seed["combos"] = combos;
    const std::string path = folder.dir() + "/seed.json";
    std::ofstream(path) << seed;
    cloudsim::ServiceSettings settings = cloudsim::testing::TestSettings();
    settings.seed_path = path;
    auto other = std::make_unique<LocalCloudSim>(settings);
    EXPECT_TRUE(other->ok()) << other->error();
    DeploymentSettings service;
    service.serviceBaseUrl = CString::FromUtf8(other->base_url());
    service.accessToken = CString::FromUtf8(other->access_token());
    ConfigureService(service);
    InitRequestHeaders();
    EXPECT_EQ(ApiLoginByPassword(CString(cloudsim::testing::kDemoUser), CString(cloudsim::testing::kDemoPassword)), 1);
    return other;
  }

  static Json::Value Combo(int id, const char* price, int days) {
    Json::Value c;
    c["id"] = id;
    c["name"] = "套餐" + std::to_string(id);
    c["price"] = price;
    c["days"] = days;
    c["status"] = 1;
    return c;
  }

  static std::vector<DuiLib::CControlUI*> Rows(CBuyWnd* w) {
    auto* list = static_cast<DuiLib::CContainerUI*>(Find(w, u"VL_ComboList"));
    std::vector<DuiLib::CControlUI*> rows;
    for (int i = 0; i < list->GetCount(); ++i) rows.push_back(list->GetItemAt(i));
    return rows;
  }

  // The per-day label of the plan cell at `index` of the grid.
  static std::string PerDay(CBuyWnd* w, int index) {
    auto* row = static_cast<DuiLib::CContainerUI*>(Rows(w)[static_cast<size_t>(index / 4)]);
    auto* cell = static_cast<DuiLib::CContainerUI*>(row->GetItemAt(index % 4));
    auto* prices = static_cast<DuiLib::CContainerUI*>(cell->GetItemAt(1));
    return prices->GetItemAt(2)->GetText().ToUtf8();
  }

  static DuiLib::COptionUI* PlanOption(CBuyWnd* w, int index) {
    auto* row = static_cast<DuiLib::CContainerUI*>(Rows(w)[static_cast<size_t>(index / 4)]);
    auto* cell = static_cast<DuiLib::CContainerUI*>(row->GetItemAt(index % 4));
    return static_cast<DuiLib::COptionUI*>(cell->GetItemAt(2));
  }

  static DuiLib::COptionUI* RenewCheck(CBuyWnd* w, int index) {
    auto* list = static_cast<DuiLib::CListUI*>(Find(w, u"List_Phone"));
    auto* row = static_cast<DuiLib::CContainerUI*>(list->GetItemAt(index));
    return static_cast<DuiLib::COptionUI*>(static_cast<DuiLib::CContainerUI*>(row->GetItemAt(0))->GetItemAt(0));
  }

  static bool ShowsQrOf(CBuyWnd* w) {
    return !w->QrCodePath().IsEmpty() && Find(w, u"Lbl_PayQRCode")->GetBkImage() == w->QrCodePath();
  }
};

TEST(BuyFigures, NumberPricePerDayAndQrNames) {
  struct {
    const char16_t* typed;
    const char16_t* shown;
  } numbers[] = {{u"250", u"200"}, {u"0", u"1"}, {u"abc", u"1"}, {u"", u"1"}, {u"-3", u"1"},
                 {u"12", u"12"},   {u"200", u"200"}, {u"99999999999", u"200"}};
  for (const auto& n : numbers) EXPECT_EQ(buywnd::CorrectedNumberText(n.typed), CString(n.shown)) << CString(n.typed).ToUtf8();

  struct {
    const char16_t *price, *days, *perDay;
  } perDay[] = {{u"30", u"30", u"1.00/天"}, {u"39.90", u"30", u"1.33/天"}, {u"12", u"0", u"-"},
                {u"12", u"-5", u"-"},      {u"abc", u"30", u"-"},        {u"12", u"", u"-"}};
  for (const auto& p : perDay) EXPECT_EQ(buywnd::PricePerDayText(p.price, p.days), CString(p.perDay));

  EXPECT_EQ(buywnd::PayQrCodePath(u"/c/", u"YC12ab-_3"), CString(u"/c/PayQRCode_YC12ab-_3.png"));
  for (const char16_t* bad : {u"", u"../x", u"a/b", u"a b", u"订单"})
    EXPECT_TRUE(buywnd::PayQrCodePath(u"/c/", bad).IsEmpty()) << CString(bad).ToUtf8();
}

TEST_F(BuyWndTest, NinePlansMakeRowsOfFourWithTheirPricePerDay) {
  Json::Value combos(Json::arrayValue);
  combos.append(Combo(1, "30", 30));
  combos.append(Combo(2, "12.00", 0));
  for (int id = 3; id <= 9; ++id) combos.append(Combo(id, "39.90", 30));
  auto other = StartWithCombos(combos);
  CBuyWnd* w = OpenBuy();
  Click(w, u"Btn_BuyVip");
  const auto rows = Rows(w);
  ASSERT_EQ(rows.size(), 3u);
  const int counts[] = {4, 4, 1};
  for (size_t r = 0; r < rows.size(); ++r)
    EXPECT_EQ(static_cast<DuiLib::CContainerUI*>(rows[r])->GetCount(), counts[r]) << r;
  EXPECT_EQ(PerDay(w, 0), "1.00/天");
  EXPECT_EQ(PerDay(w, 1), "-");
  EXPECT_EQ(PerDay(w, 8), "1.33/天");
  // The first plan is chosen at once; choosing another prices that one.
  EXPECT_TRUE(PlanOption(w, 0)->IsSelected());
  EXPECT_EQ(Text(w, u"Lbl_PayMoney"), "30.00");
  uicore::testhook::Click(PlanOption(w, 1));
  uicore::ProcessEvents(10);
  EXPECT_EQ(Text(w, u"Lbl_PayMoney"), "12.00");
  Shot(w, "buy_plans");
}

TEST_F(BuyWndTest, TheNumberFieldIsCorrectedAndTheAmountFollowsIt) {
  CBuyWnd* w = OpenBuy();
  Click(w, u"Btn_BuyVip");
  EXPECT_EQ(Page(w), 1);
  EXPECT_EQ(Text(w, u"Lbl_PayMoney"), "39.90");  // plan 1, one phone
  struct {
    const char* typed;
    const char* shown;
    const char* amount;
  } cases[] = {{"250", "200", "7980.00"}, {"0", "1", "39.90"}, {"abc", "1", "39.90"}, {"3", "3", "119.70"}};
  for (const auto& c : cases) {
    Replace(w, u"REdt_Number", c.typed);
    EXPECT_EQ(Text(w, u"REdt_Number"), c.shown) << c.typed;
    EXPECT_EQ(Text(w, u"Lbl_PayMoney"), c.amount) << c.typed;
  }
  // Keys other than digits do not reach the field.
  Type(w, u"REdt_Number", "abc");
  EXPECT_EQ(Text(w, u"REdt_Number"), "1");
  Type(w, u"REdt_Number", "7");
  EXPECT_EQ(Text(w, u"REdt_Number"), "17");
}

TEST_F(BuyWndTest, RenewingTicksPhonesIntoTheNumberAndTheAmount) {
  CBuyWnd* w = OpenBuy({Phone("1003"), Phone("1004"), Phone("1006")});
  EXPECT_EQ(Text(w, u"Lbl_Caption"), "续费云手机");
  EXPECT_EQ(w->Title().toStdString(), "续费云手机");
  EXPECT_EQ(Page(w), 4);
  EXPECT_EQ(Page(w, u"Tab_ComboNumberMode"), 1);
  Click(w, u"Btn_RenewOK");
  EXPECT_EQ(prompts, std::vector<std::string>{"续费至少需要选择一台手机"});
  EXPECT_EQ(Page(w), 4);
  // Each row: the name, the time left in days and hours, the state in words.
  const auto cell = [&](int row, int column) {
    auto* list = static_cast<DuiLib::CListUI*>(Find(w, u"List_Phone"));
    return static_cast<DuiLib::CContainerUI*>(list->GetItemAt(row))->GetItemAt(column)->GetText().ToUtf8();
  };
  EXPECT_EQ(cell(0, 2), "0天12小时");
  EXPECT_EQ(cell(0, 3), "未知");
  EXPECT_EQ(cell(1, 2), "4天4小时");
  EXPECT_EQ(cell(1, 3), "在线");

  Click(w, u"Chk_PhoneListSelectAll");
  EXPECT_EQ(Text(w, u"REdt_Number"), "3");
  EXPECT_EQ(Text(w, u"Lbl_SelectPhoenNumber"), "已选择3台云手机");
  EXPECT_EQ(Text(w, u"Lbl_ComboRenewNumber"), "已选择3台云手机");
  EXPECT_EQ(Text(w, u"Lbl_PayMoney"), "119.70");
  uicore::testhook::Click(RenewCheck(w, 1));
  uicore::ProcessEvents(10);
  EXPECT_EQ(Text(w, u"REdt_Number"), "2");
  Shot(w, "buy_renew_list");

  Click(w, u"Btn_RenewOK");
  EXPECT_EQ(Page(w), 1);
  Click(w, u"Chk_AliPay");
  Click(w, u"Btn_SubmitOrder");
  const auto orders = Requests("api/Index/addOrder");
  ASSERT_EQ(orders.size(), 1u);
  Json::Value body;
  ASSERT_TRUE(Json::Reader().parse(orders[0]["body"].asString(), body));
  EXPECT_EQ(body["type_id"], "2");
  EXPECT_EQ(body["num"], "2");
  EXPECT_EQ(body["phone_ids"], "1003,1006");
  EXPECT_EQ(body["pay_type_id"], "2");
  EXPECT_EQ(Page(w), 2);

  // Paid: both phones gain the plan's 30 days.
  ASSERT_TRUE(sim.admin().PayOrder(w->OrderNo().ToUtf8()));
  EXPECT_EQ(Phone("1003").remain_hours, CString(u"732"));
  EXPECT_EQ(Phone("1006").remain_hours, CString(u"743"));
  EXPECT_EQ(Phone("1004").remain_hours, CString(u"100"));
}

// What is missing is said: no plan to order.
TEST_F(BuyWndTest, WithoutAPlanNothingIsOrdered) {
  auto other = StartWithCombos(Json::Value(Json::arrayValue));
  CBuyWnd* w = OpenBuy();
  Click(w, u"Btn_BuyVip");
  Replace(w, u"REdt_Number", "5");
  EXPECT_EQ(Text(w, u"Lbl_PayMoney"), "0.00");
  Click(w, u"Btn_SubmitOrder");
  EXPECT_EQ(prompts, std::vector<std::string>{"没有可选的套餐，无法创建订单，请稍后重新打开本窗口"});
  Shot(w, "buy_no_plans");
  EXPECT_EQ(Page(w), 1);
  for (const auto& r : other->admin().Log()) EXPECT_NE(r["path"].asString(), "/api/Index/addOrder");
}

// Plans that could not be fetched are said, not shown as no plans at ￥0.00.
TEST_F(BuyWndTest, PlansThatCouldNotBeFetchedAreSaid) {
  ASSERT_TRUE(sim.admin().ArmFault("drop", "api/Index/listCombo"));
  CBuyWnd* w = OpenBuy();
  Click(w, u"Btn_BuyVip");
  EXPECT_EQ(Text(w, u"Lbl_ListFailure"), "网络连接异常，请检查网络后重试");
  EXPECT_EQ(Text(w, u"Lbl_PayMoney"), "-");
  Shot(w, "buy_plans_failed");
}

TEST_F(BuyWndTest, AnOrderShowsItsQrCodeAndItsStateUntilPaid) {
  CBuyWnd* w = OpenBuy();
  Click(w, u"Btn_BuyVip");
  uicore::testhook::Click(PlanOption(w, 1));  // plan 2: 12.00 for 7 days
  Replace(w, u"REdt_Number", "2");
  Click(w, u"Btn_SubmitOrder");
  ASSERT_EQ(Page(w), 2) << (prompts.empty() ? "" : prompts.back());
  const auto orders = Requests("api/Index/addOrder");
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_NE(orders[0]["body"].asString().find("\"pay_money\":24.00"), std::string::npos) << orders[0]["body"];
  EXPECT_TRUE(uicore::testhook::WaitUntil([&] { return ShowsQrOf(w); }, 10000));
  EXPECT_EQ(w->QrCodePath(), CacheFolder() + u"PayQRCode_" + w->OrderNo() + u".png");
  Shot(w, "buy_pay_qrcode");

  Click(w, u"Btn_PayFinish");
  EXPECT_EQ(Page(w), 3);
  EXPECT_EQ(Text(w, u"Lbl_PayState"), "未支付");
  EXPECT_EQ(Text(w, u"Lbl_OrderNo"), w->OrderNo().ToUtf8());
  EXPECT_EQ(Text(w, u"Lbl_Combo"), "VIP周卡 7天");
  EXPECT_EQ(Text(w, u"Lbl_Number"), "2");
  EXPECT_EQ(Text(w, u"Lbl_Money"), "24.00");
  ASSERT_TRUE(sim.admin().PayOrder(w->OrderNo().ToUtf8()));
  Click(w, u"Btn_OrderRefresh");
  EXPECT_EQ(Text(w, u"Lbl_PayState"), "购买分配成功");
  Shot(w, "buy_order_state");

  // A dead service is said; the state last known stays.
  ASSERT_TRUE(sim.admin().ArmFault("drop", "api/Index/listOrder"));
  prompts.clear();
  Click(w, u"Btn_OrderRefresh");
  EXPECT_EQ(prompts, std::vector<std::string>{"网络连接异常，请检查网络后重试"});
  EXPECT_EQ(Text(w, u"Lbl_PayState"), "购买分配成功");
  EXPECT_EQ(Text(w, u"Lbl_OrderNo"), w->OrderNo().ToUtf8());
}

TEST_F(BuyWndTest, ALateQrCodeOfAnEarlierOrderIsNeverShown) {
  Json::Value delay;
  delay["kind"] = "delay";
  delay["path"] = "files/qr/";
  delay["ms"] = 2500;
  delay["count"] = 1;
  ASSERT_TRUE(sim.admin().ArmFault(delay));
  CBuyWnd* w = OpenBuy();
  Click(w, u"Btn_BuyVip");
  Click(w, u"Btn_SubmitOrder");
  const CString firstPath = w->QrCodePath();
  Click(w, u"Btn_PayBack");
  Click(w, u"Btn_SubmitOrder");
  ASSERT_NE(w->QrCodePath(), firstPath);
  EXPECT_TRUE(uicore::testhook::WaitUntil([&] { return ShowsQrOf(w); }, 10000));
  // The first download ends later and lands in its own file only.
  EXPECT_TRUE(uicore::testhook::WaitUntil([&] { return std::filesystem::exists(firstPath.ToUtf8()); }, 10000));
  uicore::ProcessEvents(100);
  EXPECT_TRUE(ShowsQrOf(w));
}

TEST_F(BuyWndTest, RedeemingACodeNeedsTheCodeAndBothAgreements) {
  CBuyWnd* w = OpenBuy();
  EXPECT_EQ(w->Title().toStdString(), "购买/续费云手机");
  Click(w, u"Btn_BuyAuth");
  EXPECT_EQ(Page(w), 5);
  EXPECT_EQ(Text(w, u"Lbl_Caption"), "授权云手机");
  EXPECT_EQ(w->Title().toStdString(), "授权云手机");
  Click(w, u"Btn_AuthOK");
  Type(w, u"REdt_AuthCode", "FRIEND88");
  Click(w, u"Chk_AuthAgreement");
  Click(w, u"Btn_AuthOK");
  EXPECT_EQ(prompts, (std::vector<std::string>{"请输入授权码", "请勾同意协议"}));
  EXPECT_TRUE(Requests("applyPhoneAuthCode").empty());
  Shot(w, "buy_auth_code");

  Click(w, u"Chk_AuthAgreement2");
  uicore::testhook::Click(Find(w, u"REdt_AuthCode"));
  uicore::testhook::PressKey(w, DuiLib::VK_RETURN);  // Enter presses "立即使用", once
  uicore::ProcessEvents(10);
  EXPECT_EQ(prompts.back(), "授权码使用成功");
  EXPECT_EQ(Requests("applyPhoneAuthCode").size(), 1u);
  EXPECT_EQ(Phone("2002").auth_type_id, CString(u"2"));

  // A code with a quote stays one JSON string; the service's refusal is
  // said in its own words.
  Type(w, u"REdt_AuthCode", "X\",\"auth_code\":\"K7Q2M9XA");
  Click(w, u"Btn_AuthOK");
  EXPECT_EQ(prompts.back(), "授权码无效");
  const auto sent = Requests("applyPhoneAuthCode");
  ASSERT_EQ(sent.size(), 2u);
  Json::Value body;
  ASSERT_TRUE(Json::Reader().parse(sent[1]["body"].asString(), body));
  EXPECT_EQ(body["auth_code"], "X\",\"auth_code\":\"K7Q2M9XA");
  EXPECT_EQ(Page(w), 5);

  // Offline, the network is said; an answer that is not the service's says
  // the code was not used.
  const struct {
    const char* fault;
    const char* told;
  } failures[] = {{"drop", "网络连接异常，请检查网络后重试"}, {"non_json", "授权码使用失败"}};
  for (const auto& f : failures) {
    ASSERT_TRUE(sim.admin().ArmFault(f.fault, "api/Index/applyPhoneAuthCode"));
    Click(w, u"Btn_AuthOK");
    EXPECT_EQ(prompts.back(), f.told) << f.fault;
  }
  Shot(w, "buy_auth_code_offline");
}

}  // namespace
