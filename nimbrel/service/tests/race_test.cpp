// Workers send requests and copy the header lines while the user logs in and
// out. Meant to be run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "canned_service.h"
#include "service/account_api.h"
#include "service/list_api.h"
#include "service/service_session.h"

namespace {

// Four workers each run up to 40 rounds while the main thread logs in and clears the token 40
// times. A copy of the headers is sound only with three lines, or with four where the fourth is
// "Api-Auth:RACE", so a copy taken halfway through a change shows up as bad. After the loop, stop
// ends the workers early. The last check requires that no request ever carries two Api-Auth
// headers.
TEST(SessionRace, WorkersCopyHeadersWhileLoginsChangeThem) {
  servicetest::CannedService service;
  service.Answer("/api/Login/index", R"({"code":1,"msg":"登录成功","data":{"apiAuth":"RACE"}})");
  service.Answer("/api/Index/listPhoneGroup", R"({"code":1,"msg":"操作成功","data":{"list":[{"id":1,"name":"g"}]}})");

  std::atomic<bool> stop{false};
  std::atomic<int> badCopies{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([&] {
      for (int i = 0; i < 40 && !stop; ++i) {
        const std::vector<CString> lines = RequestHeaders();
        const bool wellFormed = lines.size() == 3 || (lines.size() == 4 && lines[3] == CString("Api-Auth:RACE"));
        if (!wellFormed) ++badCopies;
        std::vector<PhoneGroupInfo> groups;
        ApiListPhoneGroup(groups);
        ApiAuthToken();
      }
    });
  }
  for (int i = 0; i < 40; ++i) {
    ApiLoginByPassword(CString("demo"), CString("demo123"));
    ClearApiAuthToken();
  }
  stop = true;
  for (auto& t : workers) t.join();

  EXPECT_EQ(badCopies, 0);
  for (const auto& request : service.Requests()) EXPECT_LE(request.headers.count("Api-Auth"), 1u);
}

}  // namespace
