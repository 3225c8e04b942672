// The list and detail requests and the records they fill.
#include <gtest/gtest.h>

#include "canned_service.h"
#include "service/list_api.h"

namespace {

using servicetest::CannedService;

// Each test sets canned bodies per request path with Answer and inspects the queries it sent
// through Requests.
class ListTest : public ::testing::Test {
 protected:
  CannedService service;
};

TEST_F(ListTest, PhonesWithTheirAuthorizationFields) {
  // Ids, order ids and group ids arrive as numbers, and status and remain_hours arrive as strings.
  // All of them are expected back as text.
  service.Answer("/api/Index/listPhones", R"({"code":1,"msg":"操作成功","data":{"list":[
    {"id":1,"padcode":"AC001","name":"一号","order_id":9,"status":"1","create_time":"2024-01-01 10:00:00",
     "group_id":3,"remain_hours":"71.5","auth_type_id":"0","user_id":"15",
     "phoneAuths":[{"auth_user_id":"99","auth_code":"C0"}],"authPhone":{"auth_user_id":"98"}},
    {"id":2,"padcode":"AC002","auth_type_id":"1","phoneAuths":[{"auth_user_id":"21","auth_code":"K7Q"}],
     "authPhone":{"auth_user_id":"98"}},
    {"id":3,"padcode":"AC003","auth_type_id":"2","phoneAuths":[{"auth_user_id":"31","auth_code":"ZZ"}],
     "authPhone":{"auth_user_id":"15"}},
    {"id":4,"padcode":"AC004","auth_type_id":1,"phoneAuths":[]},
    {"id":5,"padcode":"AC005","auth_type_id":"3","phoneAuths":[{"auth_user_id":"51","auth_code":"Q"}]}
  ]}})");
  std::vector<tagPhoneInfo> phones;
  ASSERT_EQ(ApiListPhones(phones, CString("3")), 1);
  // The list is asked for as one page of size 9999 within the given group.
  EXPECT_EQ(service.Requests().back().query.at("group_id"), "3");
  EXPECT_EQ(service.Requests().back().query.at("size"), "9999");
  ASSERT_EQ(phones.size(), 5u);

  const tagPhoneInfo& first = phones[0];
  EXPECT_EQ(first.id, CString("1"));
  EXPECT_EQ(first.padcode, CString("AC001"));
  EXPECT_EQ(first.name, CString("一号"));
  EXPECT_EQ(first.order_id, CString("9"));
  EXPECT_EQ(first.status, CString("1"));
  EXPECT_EQ(first.create_time, CString("2024-01-01 10:00:00"));
  EXPECT_EQ(first.group_id, CString("3"));
  EXPECT_EQ(first.remain_hours, CString("71.5"));
  EXPECT_EQ(first.user_id, CString("15"));

  // The auth fields depend on auth_type_id. "0" fills nothing even though entries exist. "1" takes
  // user and code from the first phoneAuths entry. "2" takes only authPhone's auth_user_id. A
  // numeric 1 reads as "1", but its empty phoneAuths leaves both fields empty. "3" fills nothing.
  const struct {
    const char* auth_type_id;
    const char* auth_user_id;
    const char* auth_code;
  } expected[] = {{"0", "", ""}, {"1", "21", "K7Q"}, {"2", "15", ""}, {"1", "", ""}, {"3", "", ""}};
  for (size_t i = 0; i < phones.size(); ++i) {
    EXPECT_EQ(phones[i].auth_type_id, CString(expected[i].auth_type_id)) << i;
    EXPECT_EQ(phones[i].auth_user_id, CString(expected[i].auth_user_id)) << i;
    EXPECT_EQ(phones[i].auth_code, CString(expected[i].auth_code)) << i;
  }
}

// How many phones the group holds, beside the page that lists them.
TEST_F(ListTest, PhonesComeWithTheirGroupsTotal) {
  // A total is read only when it is a number no smaller than the listed count. A missing total, 1
  // against two listed phones, or the text "5" falls back to the list size, 2.
  const struct {
    const char* total;
    size_t read;
  } cases[] = {{R"(,"total":5)", 5}, {"", 2}, {R"(,"total":1)", 2}, {R"(,"total":"5")", 2}};
  for (const auto& c : cases) {
    service.Answer("/api/Index/listPhones",
                   std::string(R"({"code":1,"msg":"操作成功","data":{"list":[{"id":1},{"id":2}])") + c.total + "}}");
    std::vector<tagPhoneInfo> phones;
    size_t total = 0;
    ASSERT_EQ(ApiListPhones(phones, CString("3"), total), 1) << c.total;
    EXPECT_EQ(phones.size(), 2u);
    EXPECT_EQ(total, c.read) << c.total;
  }
}

// groups starts with three entries to show that every call clears the output first. An empty list,
// a missing list or null data succeeds with zero groups. A wrong kind at any level fails the whole
// call and keeps no partial results.
TEST_F(ListTest, ListAnswersThatFailOrAreEmpty) {
  const struct {
    const char* answer;
    BOOL result;
    size_t count;
  } cases[] = {
      {R"({"code":1,"msg":"操作成功","data":{"list":[]}})", 1, 0},
      {R"({"code":1,"msg":"操作成功","data":{}})", 1, 0},
      {R"({"code":1,"msg":"操作成功","data":null})", 1, 0},
      {R"({"code":1,"msg":"操作成功","data":{"list":[{"id":"1","name":"默认分组"}]}})", 1, 1},
      {R"({"code":1,"msg":"操作成功","data":{"list":{"id":"1"}}})", 0, 0},      // list not an array
      {R"({"code":1,"msg":"操作成功","data":"none"})", 0, 0},                   // data not an object
      {R"({"code":1,"msg":"操作成功","data":{"list":[{"id":"1"},"x"]}})", 0, 0},  // element not an object
      {R"({"code":1,"msg":"操作成功","data":{"list":[{"name":["a"]}]}})", 0, 0},  // member of the wrong kind
      {"<html>502</html>", 0, 0},
  };
  for (const auto& c : cases) {
    service.Answer("/api/Index/listPhoneGroup", c.answer);
    std::vector<PhoneGroupInfo> groups(3);
    EXPECT_EQ(ApiListPhoneGroup(groups), c.result) << c.answer;
    EXPECT_EQ(groups.size(), c.count) << c.answer;
  }
}

// Both answers carry code 1 and differ only in msg. The combo list is refused on the first msg
// text and accepted on the second.
TEST_F(ListTest, MessagesAndCombosNeedTheSuccessText) {
  service.Answer("/api/Index/listMessage",
                 R"({"code":1,"msg":"操作成功","data":{"list":[{"id":5,"title":"通知","content":"内容","status":1,)"
                 R"("group_id":1,"create_time":"2024-02-02","is_read":0}]}})");
  service.Answer("/api/Index/listCombo",
                 R"({"code":1,"msg":"成功","data":{"list":[{"id":1,"name":"月卡","price":19.9,"days":30,"status":1}]}})");
  std::vector<MessageInfo> messages;
  ASSERT_EQ(ApiListMessage(messages), 1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, CString("通知"));
  EXPECT_EQ(messages[0].group_id, CString("1"));
  EXPECT_EQ(messages[0].is_read, CString("0"));
  std::vector<ComboInfo> combos;
  EXPECT_EQ(ApiListCombo(combos), 0);
  EXPECT_TRUE(combos.empty());

  service.Answer("/api/Index/listCombo",
                 R"({"code":1,"msg":"操作成功","data":{"list":[{"id":1,"name":"月卡","price":19.9,"days":30,"status":1}]}})");
  ASSERT_EQ(ApiListCombo(combos), 1);
  // A numeric price goes through the double-to-text rule, so 19.9 shows with 17 digits.
  EXPECT_EQ(combos[0].price, CString("19.899999999999999"));
  EXPECT_EQ(combos[0].days, CString("30"));
}

TEST_F(ListTest, Orders) {
  // pay_money given as a string keeps its exact text, 19.90, unlike the numeric combo price.
  service.Answer("/api/Index/listOrder",
                 R"({"code":1,"msg":"操作成功","data":{"list":[{"id":3,"order_no":"YC2024","type_id":1,"combo_id":2,)"
                 R"("num":1,"pay_money":"19.90","pay_type_id":1,"status":"0","create_time":"2024-03-03"}]}})");
  std::vector<OrderInfo> orders;
  ASSERT_EQ(ApiListOrder(orders), 1);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].order_no, CString("YC2024"));
  EXPECT_EQ(orders[0].pay_money, CString("19.90"));
  EXPECT_EQ(orders[0].status, CString("0"));
  EXPECT_EQ(orders[0].create_time, CString("2024-03-03"));
}

// The connection details sit deep inside data.response.resultInfo. Ip and port come from the first
// controlInfoList entry of the first controlList entry, next to sessionId and userId.
const char* kInfoPhone =
    R"({"code":1,"msg":"操作成功","data":{"id":12,"padcode":"AC012","name":"十二","order_id":4,"status":1,)"
    R"("response":{"resultInfo":{"sessionId":"sess","userId":123,"controlList":[{"controlInfoList":[)"
    R"({"controlIp":"127.0.0.1","controlPort":7001}]}]}}}})";

TEST_F(ListTest, InfoPhone) {
  service.Answer("/api/Index/infoPhone", kInfoPhone);
  PhoneConnectInfo phone;
  ASSERT_EQ(ApiInfoPhone(phone, CString("12")), 1);
  EXPECT_EQ(service.Requests().back().query.at("id"), "12");
  EXPECT_EQ(phone.id, CString("12"));
  EXPECT_EQ(phone.padcode, CString("AC012"));
  EXPECT_EQ(phone.name, CString("十二"));
  EXPECT_EQ(phone.order_id, CString("4"));
  EXPECT_EQ(phone.status, CString("1"));
  EXPECT_EQ(phone.controlIp, CString("127.0.0.1"));
  EXPECT_EQ(phone.controlPort, CString("7001"));
  EXPECT_EQ(phone.sessionId, CString("sess"));
  EXPECT_EQ(phone.userId, CString("123"));
}

// Without everything the viewer needs to reach the phone there is nothing
// to open: such an answer fails however well-formed, and says so.
TEST_F(ListTest, FailedInfoPhoneLeavesTheRecordEmpty) {
  // This prefix opens data down to resultInfo, so each case below appends only its own
  // controlList, session and user members.
  const std::string control = R"({"code":1,"msg":"操作成功","data":{"id":12,"padcode":"AC012","response":{"resultInfo":{)";
  const struct {
    std::string answer;
    RequestFailure failure;
  } cases[] = {
      {"", RequestFailure::kBadAnswer},
      {R"({"code":1,"data":{"id":12,"order_id":"4"}})", RequestFailure::kBadAnswer},               // text for a number
      {R"({"code":1,"data":{"id":12,"response":{"resultInfo":[]}}})", RequestFailure::kBadAnswer},  // array for an object
      {control + R"("controlList":[{"controlInfoList":[{"controlPort":70000000000}]}]}}}})", RequestFailure::kBadAnswer},
      {control + R"("controlList":[]}}}})", RequestFailure::kBadAnswer},  // no connection at all
      {control + R"("sessionId":"s","userId":1,"controlList":[{"controlInfoList":[{"controlIp":"h"}]}]}}}})",
       RequestFailure::kBadAnswer},  // no port
      {control + R"("sessionId":"s","userId":1,"controlList":[{"controlInfoList":[{"controlIp":"h","controlPort":0}]}]}}}})",
       RequestFailure::kBadAnswer},
      {control + R"("userId":1,"controlList":[{"controlInfoList":[{"controlIp":"h","controlPort":7001}]}]}}}})",
       RequestFailure::kBadAnswer},  // no session
      {control + R"("sessionId":"s","controlList":[{"controlInfoList":[{"controlIp":"h","controlPort":7001}]}]}}}})",
       RequestFailure::kBadAnswer},  // no user
      {R"({"code":0,"msg":"云手机不存在"})", RequestFailure::kRefused},
  };
  // The record starts with stale controlIp and sessionId values. Every failure must clear them so
  // the viewer never reuses an old connection. outcome separates malformed or incomplete answers
  // (kBadAnswer) from a code-0 refusal (kRefused).
  for (const auto& c : cases) {
    service.Answer("/api/Index/infoPhone", c.answer);
    PhoneConnectInfo phone;
    phone.controlIp = CString("10.0.0.1");
    phone.sessionId = CString("stale");
    RequestOutcome outcome;
    EXPECT_EQ(ApiInfoPhone(phone, CString("12"), outcome), 0) << c.answer;
    EXPECT_EQ(outcome.failure, c.failure) << c.answer;
    EXPECT_TRUE(phone.controlIp.IsEmpty()) << c.answer;
    EXPECT_TRUE(phone.sessionId.IsEmpty()) << c.answer;
  }
}

// The first list element fills the record, and later elements are ignored. An empty list succeeds
// with defaults: id and phone_id "0", auth_code and create_time empty. A code of 0, the string
// "1", the code 11, or an id given as text fails the call and leaves every "keep" value untouched.
TEST_F(ListTest, PhoneAuthCodes) {
  const struct {
    const char* answer;
    BOOL result;
    const char* id;
    const char* auth_code;
  } cases[] = {
      {R"({"code":1,"msg":"成功","data":{"list":[{"id":8,"auth_code":"直接授权","phone_id":12,"auth_phone_id":30,)"
       R"("days":7,"create_time":"2024-04-04","auth_user_id":"21"},{"id":9}]}})",
       1, "8", "直接授权"},
      {R"({"code":1,"msg":"成功","data":{"list":[]}})", 1, "0", ""},
      {R"({"code":0,"msg":"无授权","data":{"list":[{"id":8}]}})", 0, "keep", "keep"},
      {R"({"code":"1","msg":"成功","data":{"list":[{"id":8}]}})", 0, "keep", "keep"},
      {R"({"code":11,"msg":"成功","data":{"list":[{"id":8}]}})", 0, "keep", "keep"},
      {R"({"code":1,"msg":"成功","data":{"list":[{"id":"8"}]}})", 0, "keep", "keep"},
  };
  for (const auto& c : cases) {
    service.Answer("/api/Index/listPhoneAuth", c.answer);
    PhoneAuthInfo auth{CString("keep"), CString("keep"), CString("keep"), CString("keep"),
                       CString("keep"), CString("keep"), CString("keep")};
    EXPECT_EQ(ApiListPhoneAuth(auth, CString("12")), c.result) << c.answer;
    EXPECT_EQ(auth.id, CString(c.id)) << c.answer;
    EXPECT_EQ(auth.auth_code, CString(c.auth_code)) << c.answer;
    if (c.result && c.id == std::string("8")) {
      EXPECT_EQ(auth.phone_id, CString("12"));
      EXPECT_EQ(auth.auth_phone_id, CString("30"));
      EXPECT_EQ(auth.days, CString("7"));
      EXPECT_EQ(auth.create_time, CString("2024-04-04"));
      EXPECT_EQ(auth.auth_user_id, CString("21"));
    }
    if (c.result && c.id == std::string("0")) {
      EXPECT_EQ(auth.phone_id, CString("0"));
      EXPECT_TRUE(auth.create_time.IsEmpty());
    }
  }
  // The phone id is sent as the phone_id query parameter.
  EXPECT_EQ(service.Requests().back().query.at("phone_id"), "12");
}

// The number of records is the smaller of count and the list length: 2 gives 2, 3 gives 2, 1 gives
// 1. A zero, negative or null count gives none. models starts with five entries, so each answer
// also proves that old entries are dropped. padCode stays empty because this answer has no such
// member.
TEST_F(ListTest, PhoneTypesCountAgainstArray) {
  const char* two = R"([{"imei":"861","serialno":"S1","wifimac":"aa:bb","androidid":"A1","model":"M1","brand":"B1",)"
                    R"("manufacturer":"F1"},{"imei":"862"}])";
  const struct {
    std::string count;
    size_t records;
  } cases[] = {{"2", 2}, {"3", 2}, {"1", 1}, {"0", 0}, {"-4", 0}, {"null", 0}};
  for (const auto& c : cases) {
    service.Answer("/api/Index/phoneTypes",
                   R"({"code":1,"msg":"操作成功","data":{"count":)" + c.count + R"(,"list":)" + two + "}}");
    std::vector<DeviceModelInfo> models(5);
    ASSERT_EQ(ApiPhoneTypes(models), 1) << c.count;
    ASSERT_EQ(models.size(), c.records) << c.count;
    if (c.records >= 1) {
      EXPECT_TRUE(models[0].padCode.IsEmpty());
      EXPECT_EQ(models[0].imei, CString("861"));
      EXPECT_EQ(models[0].serialno, CString("S1"));
      EXPECT_EQ(models[0].wifimac, CString("aa:bb"));
      EXPECT_EQ(models[0].androidid, CString("A1"));
      EXPECT_EQ(models[0].model, CString("M1"));
      EXPECT_EQ(models[0].brand, CString("B1"));
      EXPECT_EQ(models[0].manufacturer, CString("F1"));
    }
  }

  // The failing answers carry the other msg text, a count given as a string, and an object where
  // the list should be. Each must leave models empty.
  for (const char* failing : {R"({"code":1,"msg":"成功","data":{"count":1,"list":[{"imei":"1"}]}})",
                              R"({"code":1,"msg":"操作成功","data":{"count":"2","list":[]}})",
                              R"({"code":1,"msg":"操作成功","data":{"count":2000000000,"list":{}}})"}) {
    service.Answer("/api/Index/phoneTypes", failing);
    std::vector<DeviceModelInfo> models(1);
    EXPECT_EQ(ApiPhoneTypes(models), 0) << failing;
    EXPECT_TRUE(models.empty());
  }
}

// Port 1 on loopback refuses connections. Both calls must return 0 and still clear their prefilled
// outputs.
TEST(ListOffline, UnreachableServiceFailsWithEmptyOutputs) {
  servicetest::PointServiceAt("http://127.0.0.1:1/");
  std::vector<tagPhoneInfo> phones(2);
  std::vector<OrderInfo> orders(2);
  EXPECT_EQ(ApiListPhones(phones, CString("1")), 0);
  EXPECT_EQ(ApiListOrder(orders), 0);
  EXPECT_TRUE(phones.empty());
  EXPECT_TRUE(orders.empty());
}

}  // namespace
