// Changes the windows ask for, and that they last: groups, names, moves,
// shares and orders with their payment.
#include "api_fixture.h"

#include <httplib.h>

#include <cstdio>
#include <cstdlib>

namespace cloudsim::testing {
namespace {

class ActionsApi : public ApiTest {
 protected:
  // Serializes the body with the fixture's Body and returns only the msg text. A missing msg gives
  // an empty string, which never equals the success text.
  std::string Msg(const std::string& path, const Json::Value& body) {
    return api_.Post(path, Body(body)).json["msg"].asString();
  }
};

// The seed has three groups, so the new group is listed fourth. Its name holds a quote and a
// backslash and must come back unchanged.
TEST_F(ActionsApi, GroupsAreAddedRenamedAndDeleted) {
  Json::Value add;
  add["name"] = "新分组 \"引号\" \\";
  EXPECT_EQ(Msg("api/Index/addPhoneGroup", add), "成功");
  Json::Value groups = List("api/Index/listPhoneGroup");
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[3]["name"], add["name"]);
  // The id is taken as text because the requests pass ids as strings.
  const std::string id = groups[3]["id"].asString();

  Json::Value rename;
  rename["id"] = id;
  rename["name"] = "改名";
  EXPECT_EQ(Msg("api/Index/updatePhoneGroup", rename), "成功");
  EXPECT_EQ(List("api/Index/listPhoneGroup")[3]["name"], "改名");

  EXPECT_EQ(api_.Get("api/Index/delPhoneGroup?id=" + id).json["msg"], "成功");
  EXPECT_EQ(List("api/Index/listPhoneGroup").size(), 3u);
  // Deleting the same id a second time gets code 0.
  EXPECT_EQ(api_.Get("api/Index/delPhoneGroup?id=" + id).json["code"], 0);
  // An empty group name must not succeed.
  add["name"] = "";
  EXPECT_NE(Msg("api/Index/addPhoneGroup", add), "成功");
}

TEST_F(ActionsApi, DeletingAGroupKeepsItsPhones) {
  EXPECT_EQ(api_.Get("api/Index/delPhoneGroup?id=3").json["msg"], "成功");
  EXPECT_EQ(Phones(1).size(), 8u);  // 5 + the 3 of the deleted group
}

TEST_F(ActionsApi, RenamedAndMovedPhonesAreListedSo) {
  Json::Value rename;
  rename["id"] = "1005";
  rename["name"] = "我的手机";
  EXPECT_EQ(Msg("api/Index/renamePhone", rename), "成功");
  // Phones(n) lists group n, so a renamed phone in group 2 must show its new name there.
  EXPECT_EQ(ById(Phones(2), 1005)["name"], "我的手机");

  Json::Value move;
  move["ids"] = "1005,2001";
  move["group_id"] = "3";
  EXPECT_EQ(Msg("api/Index/mvPhonesToGroup", move), "成功");
  EXPECT_FALSE(ById(Phones(3), 1005).isNull());
  EXPECT_FALSE(ById(Phones(3), 2001).isNull());  // a shared phone moves in the receiver's groups
  EXPECT_TRUE(ById(Phones(1), 2001).isNull());

  move["ids"] = "1006,2003";  // 2003 is another account's phone: nothing moves
  // The whole move is refused because one id is foreign, and 1006 stays in group 2 as the next
  // check shows.
  EXPECT_NE(Msg("api/Index/mvPhonesToGroup", move), "成功");
  EXPECT_FALSE(ById(Phones(2), 1006).isNull());
  move["ids"] = "1006";
  move["group_id"] = "4";  // friend's group
  EXPECT_NE(Msg("api/Index/mvPhonesToGroup", move), "成功");
}

// A code share yields an 8-character code, and the owner's list marks the phone with auth_type_id
// "1". The friend redeems the code once, after which the phone appears in the friend's group 4
// with auth_type_id "2" and the friend's id. The owner can then withdraw it by the code.
TEST_F(ActionsApi, ShareByCodeIsRedeemedAndWithdrawn) {
  Json::Value make;
  make["phone_id"] = "1004";
  make["days"] = "4";  // 100 hours hold 4 whole days
  EXPECT_EQ(Msg("api/Index/addPhoneAuthCode", make), "成功");
  Json::Value share = List("api/Index/listPhoneAuth?phone_id=1004")[0];
  const std::string code = share["auth_code"].asString();
  EXPECT_EQ(code.size(), 8u);
  EXPECT_EQ(ById(Phones(1), 1004)["auth_type_id"], "1");

  ApiClient friend_api = sim_.client();
  ASSERT_TRUE(friend_api.Login("friend", "friend123"));
  Json::Value redeem;
  redeem["auth_code"] = code;
  EXPECT_EQ(friend_api.Post("api/Index/applyPhoneAuthCode", Body(redeem)).json["msg"], "成功");
  EXPECT_NE(friend_api.Post("api/Index/applyPhoneAuthCode", Body(redeem)).json["msg"], "成功");  // used
  Json::Value received = ById(friend_api.Get("api/Index/listPhones?group_id=4&size=9999").json["data"]["list"], 1004);
  EXPECT_EQ(received["auth_type_id"], "2");
  EXPECT_EQ(received["authPhone"]["auth_user_id"], "10002");
  // Once redeemed, the owner's share row points to the receiver's copy through a positive
  // auth_phone_id.
  EXPECT_GT(List("api/Index/listPhoneAuth?phone_id=1004")[0]["auth_phone_id"].asInt64(), 0);

  // The redeem body has the same shape as the cancel body, so it is reused. Withdrawing empties
  // the share list and removes the phone from the friend's list.
  EXPECT_NE(api_.Post("api/Index/cancelPhoneAuthCode", Body(redeem)).body.find("\"msg\":\"成功\""), std::string::npos);
  EXPECT_EQ(List("api/Index/listPhoneAuth?phone_id=1004").size(), 0u);
  EXPECT_TRUE(ById(friend_api.Get("api/Index/listPhones?group_id=4&size=9999").json["data"]["list"], 1004).isNull());
}

TEST_F(ActionsApi, DirectShareAppearsAndIsCancelledByHandle) {
  Json::Value share;
  share["phone_id"] = "1007";
  share["days"] = "5";
  share["id"] = "10002";
  EXPECT_EQ(Msg("api/Index/applyPhoneAuth", share), "成功");
  Json::Value auth = List("api/Index/listPhoneAuth?phone_id=1007")[0];
  // A direct share is listed with the literal direct-share text in place of a code.
  EXPECT_EQ(auth["auth_code"], "直接授权");
  EXPECT_EQ(auth["auth_user_id"], "10002");
  // Sharing the same phone to the same account again answers the literal already-shared text.
  EXPECT_EQ(Msg("api/Index/applyPhoneAuth", share), std::string("该云手机已授权"));

  Json::Value cancel;
  // The cancel request names the share by the auth_phone_id handle read back from the list.
  cancel["auth_phone_id"] = auth["auth_phone_id"].asString();
  EXPECT_EQ(Msg("api/Index/cancelPhoneAuth", cancel), "成功");
  EXPECT_EQ(List("api/Index/listPhoneAuth?phone_id=1007").size(), 0u);
}

// The receiver gives a phone back naming it by the id its phone list shows;
// the owner's phone id names no share of the owner's.
TEST_F(ActionsApi, ReceiverGivesBackAPhoneByItsListedId) {
  Json::Value cancel;
  // 1002 is one of demo's own phones, so it names no share that demo received.
  cancel["auth_phone_id"] = "1002";
  EXPECT_NE(Msg("api/Index/cancelPhoneAuth", cancel), "成功");
  // 2001 is the id under which demo's group 1 lists a phone received from another account.
  cancel["auth_phone_id"] = "2001";
  EXPECT_EQ(Msg("api/Index/cancelPhoneAuth", cancel), "成功");
  EXPECT_TRUE(ById(Phones(1), 2001).isNull());
}

// Each case must answer an envelope without the success message; the inline notes give the reason
// for each case.
TEST_F(ActionsApi, ShareRefusals) {
  struct Case {
    const char* path;
    const char* body;
  } cases[] = {
      {"api/Index/applyPhoneAuth", R"({"phone_id":"1004","days":"5", "id":"10002"})"},  // 100 hours < 5 days
      {"api/Index/applyPhoneAuth", R"({"phone_id":"1004","days":"1", "id":"10001"})"},  // to itself
      {"api/Index/applyPhoneAuth", R"({"phone_id":"1004","days":"1", "id":"99999"})"},  // no such account
      {"api/Index/applyPhoneAuth", R"({"phone_id":"1004","days":"", "id":"10002"})"},   // no days
      {"api/Index/addPhoneAuthCode", R"({"phone_id":"2003","days":"1"})"},              // not demo's phone
      {"api/Index/addPhoneAuthCode", R"({"phone_id":"1001","days":"1"})"},              // already shared
      {"api/Index/applyPhoneAuthCode", R"({"auth_code":"K7Q2M9XA"})"},                  // own code
      {"api/Index/applyPhoneAuthCode", R"({"auth_code":"直接授权"})"},
      {"api/Index/cancelPhoneAuthCode", R"({"auth_code":"NOSUCH00"})"},
      {"api/Index/cancelPhoneAuth", R"({"auth_phone_id":"0"})"},
  };
  for (const auto& c : cases) {
    ApiAnswer a = api_.Post(c.path, c.body);
    EXPECT_TRUE(IsEnvelope(a));
    EXPECT_EQ(a.body.find("\"msg\":\"成功\""), std::string::npos) << c.path << " " << c.body;
  }
}

// FRIEND88 exists from the start and shares phone 2002, which then appears in demo's group 1 as a
// received phone.
TEST_F(ActionsApi, RedeemingFriendsCodeAddsThePhone) {
  EXPECT_EQ(api_.Post("api/Index/applyPhoneAuthCode", R"({"auth_code":"FRIEND88"})").json["msg"], "成功");
  EXPECT_EQ(ById(Phones(1), 2002)["auth_type_id"], "2");
}

class OrdersApi : public ApiTest {
 protected:
  // Plan 1 costs 39.90; the amount is the right one unless `money` is given.
  ApiAnswer Order(const char* type, const char* num, const char* ids, const char* pay_type, std::string money = {}) {
    // The amount defaults to num × 39.90 printed with two decimals. For example, num "2" gives
    // "79.80", and "x" gives atoi 0 and so "0.00".
    if (money.empty()) {
      char text[32];
      std::snprintf(text, sizeof text, "%.2f", std::atoi(num) * 39.90);
      money = text;
    }
    // pay_money is written unquoted as a JSON number, so an empty or malformed money string makes
    // the whole body invalid JSON.
    const std::string body = std::string(R"({"type_id":")") + type + R"(","combo_id":"1","num":")" + num +
                             R"(","pay_money":)" + money + R"(,"phone_ids":")" + ids + R"(","pay_type_id":")" + pay_type + "\"}";
    return api_.Post("api/Index/addOrder", body);
  }
  std::string QrPath(const ApiAnswer& a) {
    const std::string url = a.json["data"]["qrUrl"].asString();
    return url.substr(sim_.base_url().size() - 1);
  }
};

// Covers the three outcomes. Pay type 1 answers an order_no and a QR URL whose slashes are escaped
// in the raw body, and pay type 2 answers an out_trade_no. Asking for more devices than are free
// answers code -25.
TEST_F(OrdersApi, ThreeOutcomes) {
  ApiAnswer wechat = Order("1", "2", "", "1");
  EXPECT_NE(wechat.body.find("\"msg\":\"操作成功\""), std::string::npos);
  EXPECT_NE(wechat.body.find("\"order_no\":\""), std::string::npos);
  EXPECT_NE(wechat.body.find("\"qrUrl\":\"http:\\/\\/127.0.0.1:"), std::string::npos);  // escaped slashes

  ApiAnswer alipay = Order("1", "1", "", "2");
  EXPECT_NE(alipay.body.find("\"msg\":\"成功\""), std::string::npos);
  EXPECT_NE(alipay.body.find("\"out_trade_no\":\""), std::string::npos);
  EXPECT_NE(alipay.body.find("\"qrUrl\":\""), std::string::npos);

  // Ordering 51 when 50 devices are free gives -25, and ordering 1 gives -25 too once the admin
  // sets the free count to 0.
  ApiAnswer too_many = Order("1", "51", "", "1");  // 50 free devices
  EXPECT_NE(too_many.body.find("\"code\":-25"), std::string::npos);
  ASSERT_TRUE(sim_.admin().SetFreeDevices(0));
  EXPECT_NE(Order("1", "1", "", "1").body.find("\"code\":-25"), std::string::npos);

  // Counts of 0, 201 and a non-number each get code 0.
  for (const char* bad : {"0", "201", "x"}) EXPECT_EQ(Order("1", bad, "", "1").json["code"], 0) << bad;
  EXPECT_EQ(api_.Post("api/Index/addOrder",
                      R"({"type_id":"1","combo_id":"1","num":"1","pay_money":,"phone_ids":"","pay_type_id":"1"})")
                .json["code"],
            0);  // empty amount: not JSON
}

TEST_F(OrdersApi, ScanningThePaymentQrPaysAndAssignsPhones) {
  // A new order starts with status 0. Opening its QR path must serve a page, and the scan URL pays
  // the order.
  ApiAnswer a = Order("1", "2", "", "1");
  const std::string no = a.json["data"]["order_no"].asString();
  EXPECT_EQ(ById(List("api/Index/listOrder"), a.json["data"]["id"].asInt64())["status"], 0);

  httplib::Client c("127.0.0.1", sim_.api_port());
  auto qr = c.Get(QrPath(a).c_str());
  ASSERT_TRUE(qr);
  EXPECT_EQ(qr->status, 200);
  auto scan = c.Get(("/pay/scan?order_no=" + no).c_str());
  ASSERT_TRUE(scan);
  EXPECT_NE(scan->body.find("支付成功"), std::string::npos);

  Json::Value order;
  for (const auto& o : List("api/Index/listOrder"))
    if (o["order_no"] == no) order = o;
  EXPECT_EQ(order["status"], 1);
  int assigned = 0;
  for (const auto& p : Phones(1))
    if (p["order_id"] == order["id"]) ++assigned;
  EXPECT_EQ(assigned, 2);
  // After the scan the order is paid, so a second payment through the admin is refused.
  EXPECT_FALSE(sim_.admin().PayOrder(no));  // paid once only
}

TEST_F(OrdersApi, RenewalAddsThePlansDaysToTheChosenPhones) {
  // A renewal with type 2 names the phones to extend, here one per unit of num.
  ApiAnswer a = Order("2", "2", "1003,1006", "2");
  ASSERT_EQ(a.json["msg"], "成功");
  ASSERT_TRUE(sim_.admin().PayOrder(a.json["data"]["out_trade_no"].asString()));
  // Each chosen phone gains 720 hours. 1003 goes from 12 to 732, and 1006 from 23 to 743.
  EXPECT_EQ(ById(Phones(1), 1003)["remain_hours"], "732");  // 12 + 30 days
  EXPECT_EQ(ById(Phones(2), 1006)["remain_hours"], "743");
  EXPECT_EQ(Order("2", "1", "2003", "1").json["code"], 0);  // not demo's phone
  EXPECT_EQ(Order("2", "1", "1003,1006", "1").json["code"], 0);  // one paid for, two named
}

// The service computes the amount itself; any other figure is refused.
TEST_F(OrdersApi, AnAmountOtherThanPriceTimesNumberIsRefused) {
  // "39.90" is the price of one while num is 2, so it is refused like the other wrong figures.
  for (const char* money : {"39.89", "0", "39.90"}) {
    ApiAnswer a = Order("1", "2", "", "1", money);
    EXPECT_EQ(a.json["code"], 0) << money;
    EXPECT_EQ(a.json["msg"], "金额错误") << money;
  }
  // 79.80 = 2 × 39.90 is the accepted amount for two.
  EXPECT_EQ(Order("1", "2", "", "1", "79.80").json["msg"], "操作成功");
}

}  // namespace
}  // namespace cloudsim::testing
