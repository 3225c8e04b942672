// Each request takes only a whole answer of the size it can legitimately
// get: a hostile server can neither pass half an answer off as one nor make
// a short call read megabytes.
#include <gtest/gtest.h>

#include <string>

#include "canned_service.h"
#include "local_servers.h"
#include "service/account_api.h"
#include "service/list_api.h"

namespace {

// A list page as large as the service sends: 9,999 phones with every field.
std::string PhonePage(int phones, size_t paddingPerPhone = 0) {
  std::string page = R"({"code":1,"msg":"操作成功","data":{"list":[)";
  for (int i = 0; i < phones; ++i) {
    if (i) page += ',';
    page += R"({"id":)" + std::to_string(100000 + i) + R"(,"padcode":"AC2101001)" + std::to_string(100000 + i) +
            R"(","name":"云手机)" + std::to_string(i) + R"(","order_id":88123,"status":"1",)" +
            R"("create_time":"2024-01-01 10:00:00","group_id":3,"remain_hours":"7199.5","auth_type_id":"1",)" +
            R"("user_id":"15","phoneAuths":[{"auth_user_id":"99","auth_code":"K7Q2M9"}],"note":")" +
            std::string(paddingPerPhone, 'x') + R"("})";
  }
  return page + R"(],"total":)" + std::to_string(phones) + "}}";
}

TEST(ServiceAnswerBounds, EachCallTakesWhatItCanLegitimatelyReturn) {
  servicetest::CannedService service;
  service.Answer("/api/Login/sendVerifyCode", R"({"code":1,"msg":"发送成功","pad":")" + std::string(2 << 20, 'x') + "\"}");
  EXPECT_EQ(ApiSendVerifyCode(CString("13800000000")), 0);
  service.Answer("/api/Login/sendVerifyCode", R"({"code":1,"msg":"发送成功"})");
  EXPECT_EQ(ApiSendVerifyCode(CString("13800000000")), 1);

  std::vector<tagPhoneInfo> phones;
  const std::string fullPage = PhonePage(9999);
  ASSERT_GT(fullPage.size(), 2u << 20);
  service.Answer("/api/Index/listPhones", fullPage);
  ASSERT_EQ(ApiListPhones(phones, CString("3")), 1);
  EXPECT_EQ(phones.size(), 9999u);

  service.Answer("/api/Index/listPhones", PhonePage(9999, 600));
  EXPECT_EQ(ApiListPhones(phones, CString("3")), 0);
  EXPECT_TRUE(phones.empty());
}

// An answer without a length ends only when the server closes: what arrived
// before the time-out holds the success text but is no answer.
TEST(ServiceAnswerBounds, AnswerCutByTheTimeOutIsNoAnswer) {
  nftest::RawServer server([&server](int fd, const std::string&) {
    nftest::SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"code\":1,\"msg\":\"发送成功\"}");
    server.HoldUntilReleased();
  });
  servicetest::PointServiceAt(server.Url("/"));
  EXPECT_EQ(ApiSendVerifyCode(CString("13800000000")), 0);
  server.Release();
}

}  // namespace
