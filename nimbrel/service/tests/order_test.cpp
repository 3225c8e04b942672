// Orders, withdrawn authorizations and the upgrade check.
#include <gtest/gtest.h>

#include "canned_service.h"
#include "service/order_api.h"

namespace {

using servicetest::CannedService;

// Each test gets a fresh CannedService to answer its requests, and qrUrl and orderNo start as
// "before" so the tests can tell whether ApiAddOrder wrote them.
class OrderTest : public ::testing::Test {
 protected:
  // Places an order with fixed ids, the phones "12,13" and the given amount, using the overload
  // that takes no outcome, and returns ApiAddOrder's result code.
  int Order(CString payMoney = CString("19.9")) {
    return ApiAddOrder(qrUrl, orderNo, CString("1"), CString("2"), CString("1"), payMoney, CString("12,13"),
                       CString("1"));
  }
  CannedService service;
  CString qrUrl{"before"};
  CString orderNo{"before"};
};

// Each answer is served on the addOrder path, then the result code, both outputs, the failure kind
// and the message are checked. The order number may come from "out_trade_no" as well as from
// "order_no". Code -25 means too few devices and leaves both outputs alone even when data carries
// them. The codes -250 and -25.5 count as bad answers, code 0 as a refusal whose msg becomes the
// message, and an empty answer as a bad answer.
TEST_F(OrderTest, AddOrderOutcomes) {
  const struct {
    const char* answer;
    int result;
    const char* qrUrl;
    const char* orderNo;
    RequestFailure failure = RequestFailure::kNone;
    const char* message = "";
  } cases[] = {
      {R"({"code":1,"msg":"操作成功","data":{"qrUrl":"http:\/\/h\/pay.png","order_no":"YC1"}})", kOrderPlaced,
       "http://h/pay.png", "YC1"},
      {R"({"code":1,"msg":"成功","data":{"out_trade_no":"T9","qrUrl":"http:\/\/h\/q.png"}})", kOrderPlaced,
       "http://h/q.png", "T9"},
      {R"({"code":-25,"msg":"可用设备不足","data":[]})", kOrderNotEnoughDevices, "before", "before"},
      {R"({"code":-25,"msg":"操作成功","data":{"qrUrl":"x","order_no":"y"}})", kOrderNotEnoughDevices, "before",
       "before"},
      {R"({"code":-250,"msg":"失败","data":[]})", kOrderFailed, "before", "before", RequestFailure::kBadAnswer},
      {R"({"code":-25.5,"msg":"失败","data":[]})", kOrderFailed, "before", "before", RequestFailure::kBadAnswer},
      // A value read before a missing one is kept, read as JSON.
      {R"({"code":1,"msg":"操作成功","data":{"qrUrl":"http:\/\/h\/p.png"}})", kOrderFailed, "http://h/p.png",
       "before", RequestFailure::kBadAnswer},
      {R"({"code":0,"msg":"金额错误","data":[]})", kOrderFailed, "before", "before", RequestFailure::kRefused,
       "金额错误"},
      {"", kOrderFailed, "before", "before", RequestFailure::kBadAnswer},
  };
  for (const auto& c : cases) {
    // Reset before each case, so a value written by an earlier case cannot pass for one written by
    // this case.
    qrUrl = CString("before");
    orderNo = CString("before");
    service.Answer("/api/Index/addOrder", c.answer);
    RequestOutcome outcome;
    EXPECT_EQ(ApiAddOrder(qrUrl, orderNo, CString("1"), CString("2"), CString("1"), CString("19.9"), CString("12,13"),
                          CString("1"), outcome),
              c.result)
        << c.answer;
    EXPECT_EQ(qrUrl, CString(c.qrUrl)) << c.answer;
    EXPECT_EQ(orderNo, CString(c.orderNo)) << c.answer;
    EXPECT_EQ(outcome.failure, c.failure) << c.answer;
    EXPECT_EQ(outcome.message, CString(c.message)) << c.answer;
  }
  // The last request comes from the empty-answer case, so a body is still sent when no usable
  // answer comes back. pay_money goes out as a bare number, while every other value is a quoted
  // string.
  EXPECT_EQ(service.Requests().back().body,
            R"({"type_id":"1","combo_id":"2","num":"1","pay_money":19.9,"phone_ids":"12,13","pay_type_id":"1"})");
}

// The amount goes into the body unquoted, so only text that is a JSON number is accepted: "1e3"
// and "0.50" pass, while "01", "1.", ".5", "NaN" and a trailing blank fail. The second bad value
// would otherwise add its own type_id member.
TEST_F(OrderTest, AmountMustBeAJsonNumber) {
  service.Answer("/api/Index/addOrder", R"({"code":1,"msg":"操作成功","data":{"qrUrl":"q","order_no":"o"}})");
  for (const char* good : {"0", "19.9", "-1", "100", "1e3", "0.50"}) EXPECT_EQ(Order(CString(good)), kOrderPlaced) << good;
  const size_t sent = service.Requests().size();
  for (const char* bad : {"", "19.9,\"type_id\":\"9\"", "01", "1.", ".5", "NaN", "1 "})
    EXPECT_EQ(Order(CString(bad)), kOrderFailed) << bad;
  EXPECT_EQ(service.Requests().size(), sent);
}

// String values are JSON-escaped, so quotes in type_id stay inside that value and add no "num"
// member, and num stays "1". The amount "5" reads back as the integer 5.
TEST_F(OrderTest, ValuesAreEscapedInTheBody) {
  service.Answer("/api/Index/addOrder", R"({"code":1,"msg":"操作成功","data":{"qrUrl":"q","order_no":"o"}})");
  ApiAddOrder(qrUrl, orderNo, CString("1\",\"num\":\"99"), CString("2"), CString("1"), CString("5"), CString("a\\b"),
              CString("1"));
  const Json::Value body = servicetest::JsonOf(service.Requests().back().body);
  EXPECT_EQ(body["type_id"].asString(), "1\",\"num\":\"99");
  EXPECT_EQ(body["num"].asString(), "1");
  EXPECT_EQ(body["phone_ids"].asString(), "a\\b");
  EXPECT_EQ(body["pay_money"].asInt(), 5);
}

// Both cancel calls get the same answer. Only the exact text in the first case gives 1: a blank
// after a colon, or "操作成功" in place of "成功", gives 0.
TEST_F(OrderTest, CancelAuthorizations) {
  const struct {
    const char* answer;
    BOOL result;
  } cases[] = {{R"({"code":1,"msg":"成功","data":[]})", 1},
               {R"({"code":1,"msg": "成功","data":[]})", 0},
               {R"({"code":1,"msg":"操作成功","data":[]})", 0},
               {"", 0}};
  for (const auto& c : cases) {
    service.Answer("/api/Index/cancelPhoneAuthCode", c.answer);
    service.Answer("/api/Index/cancelPhoneAuth", c.answer);
    EXPECT_EQ(ApiCancelPhoneAuthCode(CString("K7Q")), c.result) << c.answer;
    EXPECT_EQ(ApiCancelPhoneAuth(CString("30")), c.result) << c.answer;
  }
  // The last two requests come from the empty-answer case, sent in call order: the auth code body
  // first, then the phone id body.
  const auto requests = service.Requests();
  EXPECT_EQ(requests[requests.size() - 2].body, R"({"auth_code":"K7Q"})");
  EXPECT_EQ(requests.back().body, R"({"auth_phone_id":"30"})");
}

// pc_version comes back as given, with its blanks kept. A missing member, a member that is not a
// string, or an answer that is not JSON gives an empty string, and the request is sent as a GET.
TEST_F(OrderTest, UpgradeVersion) {
  const struct {
    const char* answer;
    const char* version;
  } cases[] = {{R"({"code":1,"msg":"ok","data":{"pc_version":"1.0.3.0"}})", "1.0.3.0"},
               {R"({"code":1,"msg":"ok","data":{"pc_version":" 1.0.3.0 "}})", " 1.0.3.0 "},
               {R"({"code":1,"msg":"ok","data":{}})", ""},
               {R"({"code":1,"msg":"ok","data":{"pc_version":["1"]}})", ""},
               {"not json", ""}};
  for (const auto& c : cases) {
    service.Answer("/api/PcIndex/listUpgrade", c.answer);
    EXPECT_EQ(ApiListUpgrade(), CString(c.version)) << c.answer;
  }
  EXPECT_EQ(service.Requests().back().method, "GET");
}

}  // namespace
