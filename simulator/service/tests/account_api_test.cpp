// Header checks, logins, WeChat QR login and the account's own data.
#include "api_fixture.h"

#include <httplib.h>

#include <atomic>
#include <thread>

namespace cloudsim::testing {
namespace {

// One API call for the header checks. It holds the method, a path that may include a query, a
// literal body (empty for the GETs and for the QR request), and whether the service must refuse
// the call without a logged-in session.
struct Route {
  const char* method;
  const char* path;
  const char* body;
  bool needs_session;
};

// The routes are sent in this order, so within one test the writes made by earlier routes are in
// place for later ones. Each body is literal JSON sent exactly as written.
const Route kRoutes[] = {
    {"POST", "api/Login/sendVerifyCode", R"({"phone":"13800000001"})", false},
    {"POST", "api/Login/index", R"({"username":"demo","password":"demo123"})", false},
    {"POST", "api/Login/loginByVerifyCode", R"({"phone":"13800000001","verifycode":"246810"})", false},
    {"POST", "api/ThirdLogin/getWxPcQr", "", false},
    {"GET", "api/ThirdLogin/getWxPcState?state=none", "", false},
    {"GET", "api/PcIndex/listUpgrade", "", false},
    {"GET", "api/Login/getUserInfo", "", true},
    {"GET", "api/Index/listPhoneGroup", "", true},
    {"GET", "api/Index/listPhones?group_id=1&size=9999", "", true},
    {"GET", "api/Index/infoPhone?id=1001", "", true},
    {"GET", "api/Index/listMessage", "", true},
    {"GET", "api/Index/listCombo", "", true},
    {"GET", "api/Index/listOrder", "", true},
    {"GET", "api/Index/listPhoneAuth?phone_id=1001", "", true},
    {"GET", "api/Index/phoneTypes", "", true},
    {"GET", "api/Index/infoMessage?id=301", "", true},
    {"POST", "api/Index/addPhoneGroup", R"({"name":"x"})", true},
    {"GET", "api/Index/delPhoneGroup?id=3", "", true},
    {"POST", "api/Index/updatePhoneGroup", R"({"id":"2","name":"x"})", true},
    {"POST", "api/Index/renamePhone", R"({"id":"1001","name":"x"})", true},
    {"POST", "api/Index/mvPhonesToGroup", R"({"ids":"1001","group_id":"2"})", true},
    {"POST", "api/Index/applyPhoneAuth", R"({"phone_id":"1003","days":"1", "id":"10002"})", true},
    {"POST", "api/Index/addPhoneAuthCode", R"({"phone_id":"1004","days":"1"})", true},
    {"POST", "api/Index/applyPhoneAuthCode", R"({"auth_code":"FRIEND88"})", true},
    {"POST", "api/Index/cancelPhoneAuthCode", R"({"auth_code":"K7Q2M9XA"})", true},
    {"POST", "api/Index/cancelPhoneAuth", R"({"auth_phone_id":"9001"})", true},
    {"POST", "api/Index/addOrder",
     R"({"type_id":"1","combo_id":"1","num":"1","pay_money":39.90,"phone_ids":"","pay_type_id":"1"})", true},
    {"POST", "api/Index/updateUser", R"({"nickname":"x"})", true},
    {"POST", "api/Login/setPwd", R"({"password":"x","verifycode":"246810"})", true},
    {"POST", "api/Login/bindPhone", R"({"phone":"13900000000","verifycode":"246810"})", true},
    {"POST", "api/Vcore/vCore", R"({"act":"distribute/device/reboot","auth_ver":2, "params":"{\"padCode\":\"AC21010010001\"}"})",
     true},
};

// Dispatches on the method text; anything other than "GET" is posted with the route's body.
ApiAnswer Send(const ApiClient& c, const Route& r) {
  return std::string(r.method) == "GET" ? c.Get(r.path) : c.Post(r.path, r.body);
}

// Every route, including the login and WeChat ones, must answer code -1 with an empty data object
// when the access token is wrong.
TEST(HeaderChecks, WrongAccessTokenGetsNoDataAnywhere) {
  LocalCloudSim sim;
  ASSERT_TRUE(sim.ok());
  ApiClient good = sim.client();
  ASSERT_TRUE(good.Login());
  ApiClient bad(sim.api_port(), "WrongTokenWrongTokenWrongTokenWr");
  // Borrowing the good client's live session leaves the access token as the only wrong header.
  bad.set_api_auth(good.api_auth());
  for (const Route& r : kRoutes) {
    ApiAnswer a = Send(bad, r);
    EXPECT_TRUE(IsEnvelope(a)) << r.path;
    EXPECT_EQ(a.json["code"], -1) << r.path;
    EXPECT_EQ(a.json["data"], Json::Value(Json::objectValue)) << r.path;
  }
  // Nothing was changed by the refused requests.
  EXPECT_EQ(sim.admin().State()["relay_events"].size(), 0u);
}

// Sends each route twice, once with no Api-Auth header and once with a made-up one. Session routes
// must answer -1. The other routes must not answer with the literal login-required message, though
// they may still fail for other reasons, as the WeChat poll with state=none can.
TEST(HeaderChecks, SessionRequiredExceptOnLoginsUpgradeAndWeChat) {
  LocalCloudSim sim;
  ASSERT_TRUE(sim.ok());
  ApiClient anonymous = sim.client();
  ApiClient stale = sim.client();
  stale.set_api_auth("notasessiontoken");
  for (const Route& r : kRoutes) {
    for (const ApiClient* c : {&anonymous, &stale}) {
      ApiAnswer a = Send(*c, r);
      // ASSERT inside the loop stops the whole test at the first answer that is not an envelope.
      ASSERT_TRUE(IsEnvelope(a)) << r.path;
      if (r.needs_session) EXPECT_EQ(a.json["code"], -1) << r.path << " " << a.body;
      else EXPECT_NE(a.json["msg"], "请先登录") << r.path;
    }
  }
}

TEST(HeaderChecks, AnOlderApiAuthLineBesideTheCurrentOneIsAccepted) {
  LocalCloudSim sim;
  ASSERT_TRUE(sim.ok());
  httplib::Client c("127.0.0.1", sim.api_port());
  ApiClient login = sim.client();
  ASSERT_TRUE(login.Login());
  // Two Api-Auth headers, an unknown token first and the live session second; the service must
  // accept the request by the valid one.
  httplib::Headers h{{"Access-Token", sim.access_token()}, {"Api-Auth", "expired0token"}, {"Api-Auth", login.api_auth()}};
  auto res = c.Get("/api/Login/getUserInfo", h);
  ASSERT_TRUE(res);
  EXPECT_NE(res->body.find("\"msg\":\"操作成功\""), std::string::npos) << res->body;
  // No response header value may carry a JSON envelope, so the answer must come only in the body.
  for (const auto& [name, value] : res->headers) EXPECT_EQ(value.find("{\"code\""), std::string::npos) << name;
}

class AccountApi : public ApiTest {};

TEST_F(AccountApi, PasswordLoginAnswersTokenAndLiteralText) {
  ApiAnswer ok = api_.Post("api/Login/index", R"({"username":"demo","password":"demo123"})");
  ASSERT_TRUE(IsEnvelope(ok));
  EXPECT_NE(ok.body.find("\"msg\":\"登录成功\""), std::string::npos);
  EXPECT_NE(ok.body.find("\"apiAuth\":\""), std::string::npos);
  // A one-character change in the password must yield neither the success text nor a token.
  ApiAnswer wrong = api_.Post("api/Login/index", R"({"username":"demo","password":"demo124"})");
  ASSERT_TRUE(IsEnvelope(wrong));
  EXPECT_EQ(wrong.body.find("登录成功"), std::string::npos);
  EXPECT_EQ(wrong.body.find("apiAuth"), std::string::npos);
  // A body that is not JSON (a value with an unescaped quote) is refused, not half-read.
  ApiAnswer broken = api_.Post("api/Login/index", R"({"username":"demo","password":"de"mo123"})");
  // The unescaped quote makes the body invalid JSON, and the answer must be the parameter-error
  // text rather than a login attempt with a truncated password.
  EXPECT_EQ(broken.json["msg"], "参数错误");
}

// The new password holds a quote, a backslash and text shaped like another JSON member. It is set
// through a Json::Value so that serialization escapes it, and a later login with it shows that the
// service stored it whole.
TEST_F(AccountApi, PasswordWithQuotesAndBackslashesArrivesIntact) {
  Json::Value change;
  change["password"] = R"(p"a\ss","x":")";
  change["verifycode"] = "246810";
  ASSERT_EQ(api_.Post("api/Login/setPwd", Body(change)).json["msg"], "成功");
  // A separate client keeps api_'s session out of these logins.
  ApiClient again = sim_.client();
  EXPECT_FALSE(again.Login("demo", "demo123"));
  EXPECT_TRUE(again.Login("demo", R"(p"a\ss","x":")"));
}

TEST_F(AccountApi, SmsCodeLoginAndSending) {
  EXPECT_NE(api_.Post("api/Login/sendVerifyCode", R"({"phone":"13800000001"})").body.find("\"msg\":\"发送成功\""),
            std::string::npos);
  // A phone number that is not digits gets code 0.
  EXPECT_EQ(api_.Post("api/Login/sendVerifyCode", R"({"phone":"abc"})").json["code"], 0);
  // The SMS login uses the fixed code 246810. The second account's number logs in as account
  // 10002.
  ApiAnswer ok = api_.Post("api/Login/loginByVerifyCode", R"({"phone":"13800000002","verifycode":"246810"})");
  EXPECT_NE(ok.body.find("\"msg\":\"登录成功\""), std::string::npos);
  EXPECT_EQ(ok.json["data"]["id"], 10002);
  ApiAnswer bad = api_.Post("api/Login/loginByVerifyCode", R"({"phone":"13800000002","verifycode":"000000"})");
  EXPECT_EQ(bad.body.find("登录成功"), std::string::npos);
}

// Checks the demo account's seeded data, then shows that updateUser and bindPhone changes come
// back in a later getUserInfo.
TEST_F(AccountApi, UserInfoAndItsChangesPersist) {
  ApiAnswer info = api_.Get("api/Login/getUserInfo");
  ASSERT_TRUE(IsEnvelope(info));
  EXPECT_NE(info.body.find("\"msg\":\"操作成功\""), std::string::npos);
  EXPECT_EQ(info.json["data"]["id"], 10001);
  EXPECT_EQ(info.json["data"]["phone"], "13800000001");
  EXPECT_EQ(info.json["data"]["nickname"], "演示账号");

  EXPECT_EQ(api_.Post("api/Index/updateUser", R"({"nickname":"新的昵称"})").json["msg"], "成功");
  EXPECT_EQ(api_.Post("api/Login/bindPhone", R"({"phone":"13912345678","verifycode":"246810"})").json["msg"], "成功");
  info = api_.Get("api/Login/getUserInfo");
  EXPECT_EQ(info.json["data"]["nickname"], "新的昵称");
  EXPECT_EQ(info.json["data"]["phone"], "13912345678");
}

TEST_F(AccountApi, BindingAnotherAccountsNumberIsRefusedWithItsText) {
  // 13800000002 logs in as account 10002 above, so binding it to demo is refused with the literal
  // already-exists text.
  ApiAnswer taken = api_.Post("api/Login/bindPhone", R"({"phone":"13800000002","verifycode":"246810"})");
  EXPECT_NE(taken.body.find("已经存在该手机号"), std::string::npos);
  EXPECT_EQ(taken.body.find("\"msg\":\"成功\""), std::string::npos);
  // A one-digit verify code is refused with code 0.
  ApiAnswer bad_code = api_.Post("api/Login/bindPhone", R"({"phone":"13900000009","verifycode":"1"})");
  EXPECT_EQ(bad_code.json["code"], 0);
}

TEST_F(AccountApi, UpgradeVersionIsText) {
  // Needs no session; the version must be a JSON string, not a number.
  ApiClient anonymous = sim_.client();
  ApiAnswer a = anonymous.Get("api/PcIndex/listUpgrade");
  ASSERT_TRUE(IsEnvelope(a));
  EXPECT_EQ(a.json["data"]["pc_version"], "1.0.3.0");
}

class WeChatLogin : public ApiTest {
 protected:
  // Asks for a QR code; returns its state.
  std::string NewQr(std::string* qr_url = nullptr) {
    // Each QR request comes from a new anonymous client. A missing state yields an empty string
    // from asString.
    ApiAnswer a = sim_.client().Post("api/ThirdLogin/getWxPcQr", "");
    EXPECT_TRUE(IsEnvelope(a));
    EXPECT_NE(a.body.find("\"qrUrl\":\""), std::string::npos);
    EXPECT_NE(a.body.find("\"state\":\""), std::string::npos);
    if (qr_url) *qr_url = a.json["data"]["qrUrl"].asString();
    return a.json["data"]["state"].asString();
  }
  // Polls also use new anonymous clients, so they share no session, and the state goes into the
  // query as given.
  ApiAnswer Poll(const std::string& state) { return sim_.client().Get("api/ThirdLogin/getWxPcState?state=" + state); }
};

// With no approval, the first two polls must not report success and the third must. The third poll
// returns a session for demo account 10001.
TEST_F(WeChatLogin, ApprovedAtTheThirdPoll) {
  const std::string state = NewQr();
  EXPECT_EQ(Poll(state).body.find("登录成功"), std::string::npos);
  EXPECT_EQ(Poll(state).body.find("登录成功"), std::string::npos);
  ApiAnswer third = Poll(state);
  EXPECT_NE(third.body.find("登录成功"), std::string::npos);
  ApiClient wechat = sim_.client();
  wechat.set_api_auth(third.json["data"]["apiAuth"].asString());
  EXPECT_EQ(wechat.Get("api/Login/getUserInfo").json["data"]["id"], 10001);
}

TEST_F(WeChatLogin, ScanningTheQrUrlOrTheAdminApprovesAtOnce) {
  std::string qr_url;
  const std::string scanned = NewQr(&qr_url);
  EXPECT_EQ(qr_url.find('\\'), std::string::npos);  // parsed, the slashes lose their escapes
  httplib::Client c("127.0.0.1", sim_.api_port());
  // Opening the scan URL with the state approves that login, so the very next poll succeeds.
  ASSERT_TRUE(c.Get(("/wechat/scan?state=" + scanned).c_str()));
  EXPECT_NE(Poll(scanned).body.find("登录成功"), std::string::npos);

  // The admin approval for one state likewise makes the next poll succeed.
  const std::string approved = NewQr();
  EXPECT_TRUE(sim_.admin().ApproveWeChat(approved));
  EXPECT_NE(Poll(approved).body.find("登录成功"), std::string::npos);
  EXPECT_EQ(Poll(approved).body.find("登录成功"), std::string::npos);  // used up
}

TEST_F(WeChatLogin, QrImageIsServedAsPng) {
  std::string qr_url;
  NewQr(&qr_url);
  const std::string prefix = sim_.base_url();
  // rfind with position 0 matches only at the start, so this checks that the QR URL begins with
  // the base URL.
  ASSERT_EQ(qr_url.rfind(prefix, 0), 0u) << qr_url;
  httplib::Client c("127.0.0.1", sim_.api_port());
  // The remainder after the base URL is requested as a path on the API port.
  auto res = c.Get(("/" + qr_url.substr(prefix.size())).c_str());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // Compares the first eight bytes with the PNG file signature.
  EXPECT_EQ(res->body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

// Eight threads log in as the friend account at once, and each must see its own user id 10002.
// Afterwards the fixture's demo session must still resolve to 10001, so no session overwrote
// another.
TEST_F(AccountApi, ConcurrentLoginsKeepTheirOwnSessions) {
  std::vector<std::thread> threads;
  std::atomic<int> logged_in{0};
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      ApiClient c = sim_.client();
      // The lambda captures by reference. It shares sim_ and the atomic counter across threads,
      // and the counter is atomic because every thread increments it.
      if (c.Login("friend", "friend123") && c.Get("api/Login/getUserInfo").json["data"]["id"] == 10002) ++logged_in;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(logged_in, 8);
  EXPECT_EQ(api_.Get("api/Login/getUserInfo").json["data"]["id"], 10001);
}

}  // namespace
}  // namespace cloudsim::testing
