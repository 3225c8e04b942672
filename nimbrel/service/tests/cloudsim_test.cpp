// The request layer against the service stand-in, one table per family of
// endpoints.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cloudsim_harness.h"
#include "service/phone_list_answer.h"
#include "service/service_api.h"
#include "service/service_transport.h"

namespace {

using cloudsim::testing::kDemoPassword;
using cloudsim::testing::kDemoUser;
using cloudsim::testing::LocalCloudSim;

// The verify code and phone number the simulator accepts for the demo account, as the verify-code
// login in LoginAnswers relies on.
constexpr const char* kSmsCode = "246810";
constexpr const char* kDemoPhone = "13800000001";

// Points the request layer at `sim`, with a fresh session.
void PointAt(const LocalCloudSim& sim) {
  // This is the same setup as the canned tests' but uses the simulator's own address and access
  // token. InitRequestHeaders drops any session left by an earlier test.
  DeploymentSettings settings;
  settings.serviceBaseUrl = CString(sim.base_url());
  settings.accessToken = CString(sim.access_token());
  ConfigureService(settings);
  InitRequestHeaders();
}

class CloudsimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A simulator that failed to start stops the test with its error, before any request is
    // pointed at it.
    ASSERT_TRUE(sim.ok()) << sim.error();
    PointAt(sim);
  }
  // Password login with the demo account; true only when the call returns 1.
  bool Login() { return ApiLoginByPassword(CString(kDemoUser), CString(kDemoPassword)) == 1; }

  // The "Api-Auth" values of each logged request to `path`, sorted, once
  // `count` of them are logged (an entry may trail its answer, so the log's
  // order is not the order of sending).
  std::vector<std::vector<std::string>> AuthHeadersOf(const std::string& path, size_t count) {
    std::vector<std::vector<std::string>> seen;
    // Polls the simulator's log up to 100 times, 20 ms apart (about two seconds), rebuilding the
    // list from scratch each time until at least `count` matching entries appear. On time-out it
    // returns what it has, and the caller's comparison fails.
    for (int attempt = 0; attempt < 100 && seen.size() < count; ++attempt) {
      if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      seen.clear();
      const Json::Value requests = sim.admin().Log();
      for (const Json::Value& request : requests) {
        if (!request["path"].asString().ends_with(path)) continue;
        std::vector<std::string> values;
        // Each logged header is a [name, value] pair. A request without Api-Auth gives an empty
        // list, which is how a logged-out request shows up.
        for (const Json::Value& header : request["headers"])
          if (header[0].asString() == "Api-Auth") values.push_back(header[1].asString());
        seen.push_back(values);
      }
    }
    // Sorted because the log's order is not the sending order; the caller sorts its expectation
    // the same way.
    std::sort(seen.begin(), seen.end());
    return seen;
  }

  std::vector<std::string> RelayEvents() {
    // The simulator's record of the relay actions it carried out, as text lines such as "reboot
    // AC21010010002".
    const Json::Value state = sim.admin().State();
    std::vector<std::string> events;
    for (const Json::Value& e : state["relay_events"]) events.push_back(e.asString());
    return events;
  }

  LocalCloudSim sim;
};

TEST_F(CloudsimTest, LoginAnswers) {
  const struct {
    const char* user;
    const char* password;
    BOOL result;
  } cases[] = {{"demo", "demo123", 1}, {"demo", "demo12", 0}, {"nobody", "demo123", 0}, {"", "", 0}};
  for (const auto& c : cases) {
    // Each case starts logged out, so four header lines mean this login added the session line,
    // and three mean it did not.
    InitRequestHeaders();
    EXPECT_EQ(ApiLoginByPassword(CString(c.user), CString(c.password)), c.result) << c.user << "/" << c.password;
    EXPECT_EQ(RequestHeaders().size(), c.result ? 4u : 3u);
    EXPECT_EQ(ApiAuthToken().IsEmpty(), c.result == 0);
  }

  InitRequestHeaders();
  // The verify-code path is checked in order: a code sent to a valid phone, the phone "12"
  // refused, a wrong code that stores no token, then the right code logging in.
  EXPECT_EQ(ApiSendVerifyCode(CString(kDemoPhone)), 1);
  EXPECT_EQ(ApiSendVerifyCode(CString("12")), 0);
  EXPECT_EQ(ApiLoginByVerifyCode(CString(kDemoPhone), CString("000000")), 0);
  EXPECT_TRUE(ApiAuthToken().IsEmpty());
  EXPECT_EQ(ApiLoginByVerifyCode(CString(kDemoPhone), CString(kSmsCode)), 1);
  EXPECT_FALSE(ApiAuthToken().IsEmpty());
}

TEST_F(CloudsimTest, PasswordWithQuotesAndBackslashesArrivesIntact) {
  ASSERT_TRUE(Login());
  // The new password holds quotes, a backslash and a fragment shaped like another member.
  const CString password("a\"b\\c\",\"x\":\"");
  ASSERT_TRUE(ApiSetPassword(password, CString(kSmsCode)).ok());

  // After logging out, the old password and a prefix of the new one both fail, and only the whole
  // new password logs in. This shows it passed through JSON escaping intact.
  ClearApiAuthToken();
  EXPECT_EQ(ApiLoginByPassword(CString(kDemoUser), CString(kDemoPassword)), 0);
  EXPECT_EQ(ApiLoginByPassword(CString(kDemoUser), CString("a\"b\\c")), 0);
  EXPECT_EQ(ApiLoginByPassword(CString(kDemoUser), password), 1);
}

TEST_F(CloudsimTest, HeaderLinesAfterLoginLogoutAndSecondLogin) {
  ASSERT_TRUE(Login());
  const CString first = ApiAuthToken();
  ASSERT_EQ(RequestHeaders().size(), 4u);
  EXPECT_EQ(RequestHeaders()[3], CString("Api-Auth:") + first);
  std::vector<PhoneGroupInfo> groups;
  // Three requests go to listPhoneGroup: one with the first token, one with none and one with the
  // second token. AuthHeadersOf checks that the simulator saw exactly these header values.
  ASSERT_EQ(ApiListPhoneGroup(groups), 1);
  EXPECT_EQ(groups.size(), 3u);

  ClearApiAuthToken();
  EXPECT_EQ(RequestHeaders().size(), 3u);
  // Without a session the call leaves the list empty.
  ApiListPhoneGroup(groups);
  EXPECT_TRUE(groups.empty());  // the service wants a session

  ASSERT_TRUE(Login());
  const CString second = ApiAuthToken();
  EXPECT_NE(second, first);
  ASSERT_EQ(RequestHeaders().size(), 4u);
  EXPECT_EQ(RequestHeaders()[3], CString("Api-Auth:") + second);
  ASSERT_EQ(ApiListPhoneGroup(groups), 1);
  EXPECT_EQ(groups.size(), 3u);

  // The middle request carried no Api-Auth header, shown as an empty list. The expectation is
  // sorted to match AuthHeadersOf.
  std::vector<std::vector<std::string>> expected = {{first.ToUtf8()}, {}, {second.ToUtf8()}};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(AuthHeadersOf("api/Index/listPhoneGroup", 3), expected);
}

TEST_F(CloudsimTest, ARefusedSessionIsNotedUntilTheNextLogin) {
  ASSERT_TRUE(Login());
  const CString first = ApiAuthToken();
  std::vector<PhoneGroupInfo> groups;
  ASSERT_EQ(ApiListPhoneGroup(groups), 1);
  EXPECT_FALSE(SessionRefused());
  // A token the service does not know, as after its restart: refused with "请先登录".
  SetApiAuthToken(u"expired0token");
  std::vector<tagPhoneInfo> phones;
  // Both calls fail instead of reporting an empty group or an account without groups, and the
  // refusal is noted.
  EXPECT_EQ(ApiListPhones(phones, u"1"), 0);  // not an empty group
  EXPECT_EQ(ApiListPhoneGroup(groups), 0);  // nor an account without groups
  EXPECT_TRUE(SessionRefused());
  // A new login clears the note.
  ASSERT_TRUE(Login());
  EXPECT_FALSE(SessionRefused());
  // An answer to a request of the earlier session ends nothing now.
  MarkSessionRefused(u"expired0token");
  EXPECT_FALSE(SessionRefused());
  // Other failures are no refusal of the session.
  Json::Value fault;
  fault["kind"] = "non_json";
  fault["count"] = 1;
  ASSERT_TRUE(sim.admin().ArmFault(fault));
  EXPECT_EQ(ApiListPhoneGroup(groups), 0);
  EXPECT_FALSE(SessionRefused());
  // The login after the refusal gave a token different from the first one.
  EXPECT_NE(first, ApiAuthToken());
}

TEST_F(CloudsimTest, WeChatLogin) {
  CString qrUrl, state;
  ASSERT_EQ(ApiGetWxPcQr(qrUrl, state), 1);
  // The QR address arrives with its escaped slashes undone and points at the simulator itself.
  EXPECT_EQ(qrUrl.Find(u'\\'), -1);
  EXPECT_TRUE(qrUrl.str().starts_with(CString(sim.base_url()).str())) << qrUrl;
  // Before approval, the state poll fails and stores no token.
  EXPECT_EQ(ApiGetWxPcState(state), 0);
  EXPECT_TRUE(ApiAuthToken().IsEmpty());
  // The admin call approves the scan for this state. After that the poll logs in and adds the
  // session line, and the user info shows account 10001.
  ASSERT_TRUE(sim.admin().ApproveWeChat(state.ToUtf8()));
  EXPECT_EQ(ApiGetWxPcState(state), 1);
  EXPECT_EQ(RequestHeaders().size(), 4u);
  AccountInfo account;
  EXPECT_EQ(ApiGetUserInfo(account), 1);
  EXPECT_EQ(account.id, CString("10001"));
}

TEST_F(CloudsimTest, ScalarsBecomeText) {
  ASSERT_TRUE(Login());
  AccountInfo account;
  // Each field is compared as text, whatever JSON type the simulator sends it as. Examples are the
  // id "10001", the price "39.90" with its trailing zero and the days "30".
  ASSERT_EQ(ApiGetUserInfo(account), 1);
  EXPECT_EQ(account.id, CString("10001"));
  EXPECT_EQ(account.phone, CString(kDemoPhone));
  EXPECT_EQ(account.nickname, CString("演示账号"));

  std::vector<ComboInfo> combos;
  ASSERT_EQ(ApiListCombo(combos), 1);
  ASSERT_EQ(combos.size(), 4u);
  EXPECT_EQ(combos[0].id, CString("1"));
  EXPECT_EQ(combos[0].name, CString("VIP月卡"));
  EXPECT_EQ(combos[0].price, CString("39.90"));
  EXPECT_EQ(combos[0].days, CString("30"));

  std::vector<OrderInfo> orders;
  ASSERT_EQ(ApiListOrder(orders), 1);
  ASSERT_FALSE(orders.empty());
  bool unpaidSeen = false;
  for (const OrderInfo& o : orders)
    if (o.order_no == CString("YC202612010003")) {
      unpaidSeen = true;
      EXPECT_EQ(o.status, CString("0"));
      EXPECT_EQ(o.pay_money, CString("12.00"));
      EXPECT_EQ(o.num, CString("1"));
    }
  EXPECT_TRUE(unpaidSeen);

  std::vector<MessageInfo> messages;
  ASSERT_EQ(ApiListMessage(messages), 1);
  ASSERT_EQ(messages.size(), 5u);
  EXPECT_EQ(messages[0].title, CString("系统维护通知"));
  EXPECT_EQ(messages[0].is_read, CString("0"));
  EXPECT_EQ(messages[0].group_id, CString("1"));

  // ApiListUpgrade returns the version text itself, not a BOOL.
  EXPECT_EQ(ApiListUpgrade(), CString("1.0.3.0"));
}

// The details open only a phone that streams: without a stream there is no
// port to reach, and nothing to open.
TEST_F(CloudsimTest, PhoneDetailsOpenOnlyAStreamingPhone) {
  ASSERT_TRUE(Login());
  PhoneConnectInfo phone;
  RequestOutcome outcome;
  // Under the default settings phone 1001 has no stream, so its details count as a bad answer
  // rather than a refusal.
  EXPECT_EQ(ApiInfoPhone(phone, CString("1001"), outcome), 0);
  EXPECT_EQ(outcome.failure, RequestFailure::kBadAnswer);

  // A second simulator with phones enabled provides a streaming phone. PointAt switches the layer
  // to it, and a new login is needed there.
  cloudsim::ServiceSettings streaming = cloudsim::testing::TestSettings();
  streaming.phones = true;
  LocalCloudSim live(streaming);
  ASSERT_TRUE(live.ok()) << live.error();
  PointAt(live);
  ASSERT_TRUE(Login());
  ASSERT_EQ(ApiInfoPhone(phone, CString("1001")), 1);
  EXPECT_EQ(phone.id, CString("1001"));
  EXPECT_EQ(phone.padcode, CString("AC21010010001"));
  EXPECT_EQ(phone.order_id, CString("501"));
  EXPECT_EQ(phone.status, CString("1"));
  EXPECT_EQ(phone.controlIp, CString("127.0.0.1"));
  // The port, session id and user id depend on the running stream, so the test only checks that
  // they are set.
  EXPECT_NE(phone.controlPort, CString("0"));
  EXPECT_FALSE(phone.sessionId.IsEmpty());
  EXPECT_NE(phone.userId, CString("0"));

  // A success without the phone's details opens nothing either.
  ASSERT_TRUE(live.admin().ArmFault("bare_success", "api/Index/infoPhone"));
  EXPECT_EQ(ApiInfoPhone(phone, CString("1001"), outcome), 0);
  EXPECT_EQ(outcome.failure, RequestFailure::kBadAnswer);
  // The failed call empties controlIp, which had been filled by the earlier successful call.
  EXPECT_TRUE(phone.controlIp.IsEmpty());
}

// A group's total beside its page: a group of exactly one page is whole, one
// phone more and its list is cut.
TEST(CloudsimGroups, TheTotalCountsTheWholeGroup) {
  cloudsim::ServiceSettings bulk = cloudsim::testing::TestSettings();
  // For example, with a page of N phones this gives 2N+1 phones in two groups: the first gets N+1
  // and the second N. Each list call still returns one full page, and only the total shows whether
  // the group was cut.
  bulk.bulk_phones = 2 * int(kPhonesPerList) + 1;  // two groups: one page and a phone more, and one page
  bulk.bulk_groups = 2;
  LocalCloudSim sim(bulk);
  ASSERT_TRUE(sim.ok()) << sim.error();
  PointAt(sim);
  ASSERT_EQ(ApiLoginByPassword(CString(kDemoUser), CString(kDemoPassword)), 1);
  std::vector<PhoneGroupInfo> groups;
  ASSERT_EQ(ApiListPhoneGroup(groups), 1);
  std::vector<size_t> totals;
  for (const PhoneGroupInfo& group : groups) {
    // Only the bulk groups, whose names start with the bulk prefix, are counted; the account's
    // other groups are skipped.
    if (!group.name.str().starts_with(u"批量分组")) continue;
    std::vector<tagPhoneInfo> phones;
    size_t total = 0;
    ASSERT_EQ(ApiListPhones(phones, group.id, total), 1);
    EXPECT_EQ(phones.size(), kPhonesPerList);
    totals.push_back(total);
  }
  // The totals follow the order of the group list, with the larger group first.
  EXPECT_EQ(totals, (std::vector<size_t>{kPhonesPerList + 1, kPhonesPerList}));
}

TEST_F(CloudsimTest, PhoneListAuthorizationFields) {
  ASSERT_TRUE(Login());
  std::vector<tagPhoneInfo> phones;
  ASSERT_EQ(ApiListPhones(phones, CString("1")), 1);
  const struct {
    const char* padcode;
    const char* auth_type_id;
    const char* auth_user_id;
    const char* auth_code;
  } expected[] = {
      {"AC21010010001", "1", "", "K7Q2M9XA"},        // shared by code, not yet redeemed
      {"AC21010010002", "1", "10002", "直接授权"},    // shared directly to friend
      {"AC21010010003", "0", "", ""},
      {"AC21010020001", "2", "10001", ""},           // friend's phone shared to demo
  };
  // Each expected phone is looked up by padcode, since no list order is assumed. All four belong
  // to group 1.
  for (const auto& e : expected) {
    const tagPhoneInfo* found = nullptr;
    for (const tagPhoneInfo& p : phones)
      if (p.padcode == CString(e.padcode)) found = &p;
    ASSERT_NE(found, nullptr) << e.padcode;
    EXPECT_EQ(found->auth_type_id, CString(e.auth_type_id)) << e.padcode;
    EXPECT_EQ(found->auth_user_id, CString(e.auth_user_id)) << e.padcode;
    EXPECT_EQ(found->auth_code, CString(e.auth_code)) << e.padcode;
    EXPECT_EQ(found->group_id, CString("1")) << e.padcode;
  }
}

TEST_F(CloudsimTest, PhoneAuthCodes) {
  ASSERT_TRUE(Login());
  const struct {
    const char* phoneId;
    BOOL result;
    const char* id;
    const char* auth_code;
    const char* auth_user_id;
  } cases[] = {
      {"1001", 1, "801", "K7Q2M9XA", ""},
      {"1002", 1, "802", "直接授权", "10002"},
      {"1003", 1, "0", "", ""},           // no authorization: an empty list
      {"2001", 0, "kept", "kept", "kept"},  // not this account's phone
  };
  for (const auto& c : cases) {
    PhoneAuthInfo auth;
    // All three fields start as "kept". Case 2001 then shows that a failed call writes nothing,
    // and case 1003 shows that an empty list writes the id "0" and empty texts.
    auth.id = auth.auth_code = auth.auth_user_id = CString("kept");
    EXPECT_EQ(ApiListPhoneAuth(auth, CString(c.phoneId)), c.result) << c.phoneId;
    EXPECT_EQ(auth.id, CString(c.id)) << c.phoneId;
    EXPECT_EQ(auth.auth_code, CString(c.auth_code)) << c.phoneId;
    EXPECT_EQ(auth.auth_user_id, CString(c.auth_user_id)) << c.phoneId;
  }
}

TEST_F(CloudsimTest, PhoneTypesCountAgainstArray) {
  ASSERT_TRUE(Login());
  std::vector<DeviceModelInfo> models;
  ASSERT_EQ(ApiPhoneTypes(models), 1);
  ASSERT_EQ(models.size(), 4u);
  EXPECT_EQ(models[1].brand, CString("HUAWEI"));
  EXPECT_TRUE(models[1].padCode.IsEmpty());

  // With the huge_counts fault armed on phoneTypes, the call still yields the four models, so the
  // list's size follows the array itself.
  Json::Value hugeCount;
  hugeCount["kind"] = "huge_counts";
  hugeCount["path"] = "api/Index/phoneTypes";
  ASSERT_TRUE(sim.admin().ArmFault(hugeCount));
  ASSERT_EQ(ApiPhoneTypes(models), 1);
  EXPECT_EQ(models.size(), 4u);
}

TEST_F(CloudsimTest, AddOrderOutcomes) {
  ASSERT_TRUE(Login());
  const struct {
    const char* payType;
    int result;
  } cases[] = {{"1", kOrderPlaced}, {"2", kOrderPlaced}};
  for (const auto& c : cases) {
    CString qrUrl, orderNo;
    EXPECT_EQ(ApiAddOrder(qrUrl, orderNo, CString("1"), CString("1"), CString("1"), CString("39.9"), CString(""),
                          CString(c.payType)),
              c.result)
        << c.payType;
    // The order number starts with "YC", the QR address has no backslashes and ends in ".png", and
    // the new order then shows up in the order list.
    EXPECT_TRUE(orderNo.str().starts_with(u"YC")) << orderNo;
    EXPECT_EQ(qrUrl.Find(u'\\'), -1);
    EXPECT_TRUE(qrUrl.str().ends_with(u".png")) << qrUrl;
    std::vector<OrderInfo> orders;
    ASSERT_EQ(ApiListOrder(orders), 1);
    bool listed = false;
    for (const OrderInfo& o : orders) listed = listed || o.order_no == orderNo;
    EXPECT_TRUE(listed) << orderNo;
  }

  // With no free devices the order is refused as kOrderNotEnoughDevices, and the out parameters
  // keep their values.
  ASSERT_TRUE(sim.admin().SetFreeDevices(0));
  CString qrUrl("kept"), orderNo("kept");
  EXPECT_EQ(ApiAddOrder(qrUrl, orderNo, CString("1"), CString("1"), CString("1"), CString("39.9"), CString(""),
                        CString("1")),
            kOrderNotEnoughDevices);
  EXPECT_EQ(orderNo, CString("kept"));
  EXPECT_EQ(ApiAddOrder(qrUrl, orderNo, CString("1"), CString("99"), CString("1"), CString("39.9"), CString(""),
                        CString("1")),
            kOrderFailed);  // no such plan: refused before the device count
}

TEST_F(CloudsimTest, CancelAuthorizations) {
  ASSERT_TRUE(Login());
  EXPECT_EQ(ApiCancelPhoneAuthCode(CString("K7Q2M9XA")), 1);
  EXPECT_EQ(ApiCancelPhoneAuth(CString("9001")), 1);
  PhoneAuthInfo auth;
  ASSERT_EQ(ApiListPhoneAuth(auth, CString("1001")), 1);
  // After both cancellations, phone 1001, whose code was K7Q2M9XA, lists no authorization, shown
  // as the id "0".
  EXPECT_EQ(auth.id, CString("0"));
}

TEST_F(CloudsimTest, RelayActs) {
  ASSERT_TRUE(Login());
  CString url("kept");
  EXPECT_EQ(ApiPadScreenshot(CString("AC21010010001"), url), 1);
  EXPECT_EQ(url.Find(u'\\'), -1);
  EXPECT_EQ(ApiPadScreenshot(CString("AC99999999999"), url), 0);  // not a phone of the account

  EXPECT_EQ(ApiRebootDevice(CString("AC21010010002")), 1);
  EXPECT_EQ(ApiRebootDevice(CString("AC99999999999")), 0);
  EXPECT_EQ(ApiResetDevice(CString("AC21010010003")), 1);
  RequestOutcome refused;
  // A refused reset reports kRefused and carries the reason as its message.
  EXPECT_EQ(ApiResetDevice(CString("AC99999999999"), refused), 0);
  EXPECT_EQ(refused.failure, RequestFailure::kRefused);
  EXPECT_FALSE(refused.message.IsEmpty());  // the vendor's reason
  EXPECT_EQ(ApiPadFileUpload(CString("AC21010010004"), CString(sim.base_url()) + u"yaochuan/PaaS/app.apk"), 1);

  DeviceModelInfo model;
  model.padCode = CString("AC21010010005");
  model.imei = CString("861234050012345");
  model.model = CString("SM-G9910");
  EXPECT_EQ(ApiNewPad({model}), 1);
  // An empty list of pads fails.
  EXPECT_EQ(ApiNewPad({}), 0);

  // Each successful act must appear in the simulator's relay events as the act, the padcode and
  // any detail.
  const std::vector<std::string> events = RelayEvents();
  for (const char* wanted : {"reboot AC21010010002", "reset AC21010010003", "fileupload AC21010010004 app.apk",
                             "new-pad AC21010010005 SM-G9910"})
    EXPECT_NE(std::find(events.begin(), events.end(), wanted), events.end()) << wanted;
}

// The simdjson reader of phone lists decides cloudsim's answers, whole and
// broken, exactly as the jsoncpp reader does.
TEST_F(CloudsimTest, PhoneListReadersAgreeOnTheServicesAnswers) {
  ASSERT_TRUE(Login());
  // An empty fault name means no fault, which is the plain run. Any other fault is armed before
  // each group's request.
  for (const char* fault : {"", "wrong_types", "huge_counts", "non_json"}) {
    for (const char* group : {"1", "2", "3", "99"}) {
      if (*fault) {
        // An armed fault spoils only the next answer, as BrokenAnswersFailWithoutHarm also relies
        // on, so it is armed again for every group.
        ASSERT_TRUE(sim.admin().ArmFault(fault, "api/Index/listPhones")) << fault;
      }
      // The raw body is fetched once and fed to both readers, so they judge identical text.
      // size=9999 asks for the whole group.
      const CString answer =
          GetService(CString(std::string("api/Index/listPhones?group_id=") + group + "&size=9999")).body;
      std::vector<tagPhoneInfo> reference, fast;
      std::optional<size_t> referenceTotal, fastTotal;
      const BOOL expected = ReadPhonesAnswer(answer, reference, referenceTotal);
      // The fast reader gets its own copy because it takes a non-const CString.
      CString handed = answer;
      const std::optional<BOOL> read = ReadPhonesAnswerFast(handed, fast, fastTotal);
      const std::string label = std::string(fault) + " group " + group;
      // Without a fault the fast reader must decide and must succeed. With a fault, an empty
      // optional skips the comparison.
      if (!*fault) {
        ASSERT_TRUE(read.has_value()) << label;
        EXPECT_EQ(expected, 1) << label;
      }
      if (!read) continue;
      // When the fast reader does decide, its result, its total and every field of every phone
      // must match the jsoncpp reader.
      EXPECT_EQ(*read, expected) << label;
      EXPECT_EQ(fastTotal, referenceTotal) << label;
      ASSERT_EQ(fast.size(), reference.size()) << label;
      for (size_t i = 0; i < fast.size(); ++i) {
        const tagPhoneInfo& a = fast[i];
        const tagPhoneInfo& b = reference[i];
        EXPECT_TRUE(a.id == b.id && a.padcode == b.padcode && a.name == b.name && a.order_id == b.order_id &&
                    a.status == b.status && a.create_time == b.create_time && a.group_id == b.group_id &&
                    a.remain_hours == b.remain_hours && a.auth_user_id == b.auth_user_id &&
                    a.auth_code == b.auth_code && a.auth_type_id == b.auth_type_id && a.user_id == b.user_id)
            << label << " phone " << i << " " << b.padcode;
      }
    }
  }
}

TEST_F(CloudsimTest, BrokenAnswersFailWithoutHarm) {
  ASSERT_TRUE(Login());
  const struct {
    const char* kind;
    const char* path;
  } faults[] = {{"non_json", "api/Index/listPhones"}, {"wrong_types", "api/Index/listPhones"},
                {"drop", "api/Index/listPhones"}};
  for (const auto& f : faults) {
    ASSERT_TRUE(sim.admin().ArmFault(f.kind, f.path)) << f.kind;
    // The list starts with one phone, so the test can see that a failed call empties it.
    std::vector<tagPhoneInfo> phones(1);
    EXPECT_EQ(ApiListPhones(phones, CString("1")), 0) << f.kind;
    EXPECT_TRUE(phones.empty()) << f.kind;
    EXPECT_EQ(ApiListPhones(phones, CString("1")), 1) << f.kind;  // the next answer is whole again
  }

  Json::Value wrongInfo;
  wrongInfo["kind"] = "wrong_types";
  wrongInfo["path"] = "api/Index/infoPhone";
  // A wrongly typed infoPhone answer fails the call and empties the controlIp that was set
  // beforehand.
  ASSERT_TRUE(sim.admin().ArmFault(wrongInfo));
  PhoneConnectInfo phone;
  phone.controlIp = CString("stale");
  EXPECT_EQ(ApiInfoPhone(phone, CString("1001")), 0);
  EXPECT_TRUE(phone.controlIp.IsEmpty());

  Json::Value interim;
  interim["kind"] = "continue";
  // The continue fault sends an interim answer; the call still succeeds with the three groups.
  ASSERT_TRUE(sim.admin().ArmFault(interim));
  std::vector<PhoneGroupInfo> groups;
  EXPECT_EQ(ApiListPhoneGroup(groups), 1);
  EXPECT_EQ(groups.size(), 3u);
}

// The addresses the built-in settings (those of the shipped file) send users
// to are pages that cloudsim serves.
TEST_F(CloudsimTest, TheDemoSiteAndAgreementAreServed) {
  // A settings path that does not exist gives the built-in settings.
  const DeploymentSettings defaults = LoadDeploymentSettings("/nonexistent/Service.ini");
  // The built-in addresses start with this base. The rest of each address is requested from the
  // simulator under test, which may listen on another port.
  const std::string shippedBase = "http://127.0.0.1:18600/";
  for (const CString& address : {defaults.webSite, defaults.agreementUrl}) {
    const std::string url = address.ToUtf8();
    // rfind from position 0 returns 0 only when the address starts with the base.
    ASSERT_EQ(url.rfind(shippedBase, 0), 0u) << url;
    const cloudsim::testing::ApiAnswer page = sim.client().Get(url.substr(shippedBase.size()));
    EXPECT_EQ(page.status, 200) << url;
    // A title tag shows that a page came back, not an empty or error body.
    EXPECT_NE(page.body.find("<title>"), std::string::npos) << url;
  }
}

}  // namespace
