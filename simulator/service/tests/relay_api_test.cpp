// The relay path with the management client's templates and the viewer's
// compact bodies, and the screenshots it serves.
#include "api_fixture.h"

#include <httplib.h>

#include <opencv2/imgcodecs.hpp>

namespace cloudsim::testing {
namespace {

// The management client's template forms.
std::string Screenshot(const std::string& code) {
  // params is a string holding JSON, and the space after the auth_ver comma keeps the client's
  // template form.
  return R"({"act":"command/pad/screenshot","auth_ver":3, "params":"{\"padCodes\":[\")" + code + R"(\"]}"})";
}
std::string ScreenshotInfo(const std::string& task) {
  return R"({"act":"command/pad/screenshot-info","auth_ver":3, "params":"{\"taskIds\":[\")" + task + R"(\"]}"})";
}
std::string DeviceAct(const char* act, const std::string& code) {
  // Device acts use auth_ver 2 and a single padCode rather than the padCodes list.
  return std::string(R"({"act":")") + act + R"(","auth_ver":2, "params":"{\"padCode\":\")" + code + R"(\"}"})";
}

class RelayApi : public ApiTest {
 protected:
  // Refusals too arrive in a success envelope; the vendor's own result sits in data.code.
  ApiAnswer Relay(const std::string& body) {
    ApiAnswer a = api_.Post("api/Vcore/vCore", body);
    EXPECT_TRUE(IsEnvelope(a)) << body;
    return a;
  }
  std::string Download(const std::string& url) {
    httplib::Client c("127.0.0.1", sim_.api_port());
    auto res = c.Get(url.substr(sim_.base_url().size() - 1).c_str());
    // Any failure or non-200 status gives an empty string.
    return res && res->status == 200 ? res->body : std::string();
  }
  std::vector<std::string> Events() {
    std::vector<std::string> out;
    Json::Value st = sim_.admin().State();
    // relay_events lists accepted device actions as text such as "reboot AC21010010002".
    for (const auto& e : st["relay_events"]) out.push_back(e.asString());
    return out;
  }
};

TEST_F(RelayApi, ScreenshotPairYieldsAPngOfThePhone) {
  ApiAnswer shot = Relay(Screenshot("AC21010010001"));
  // Vendor code 0 means the task was accepted.
  EXPECT_EQ(shot.json["data"]["code"], 0);
  const Json::Value& task = shot.json["data"]["data"][0]["taskId"];
  ASSERT_TRUE(task.isIntegral());
  // Above 2^32, so a reader keeping task ids in 32 bits would lose them.
  EXPECT_GT(task.asInt64(), int64_t(1) << 32);  // task ids need 64 bits

  ApiAnswer info = Relay(ScreenshotInfo(task.asString()));
  EXPECT_EQ(info.json["data"]["code"], 0);
  const std::string url = info.json["data"]["data"][0]["url"].asString();
  // The picture is served by the simulator itself, under its base URL.
  ASSERT_EQ(url.rfind(sim_.base_url(), 0), 0u) << url;
  const std::string png = Download(url);
  cv::Mat image = cv::imdecode(std::vector<uchar>(png.begin(), png.end()), cv::IMREAD_COLOR);
  ASSERT_FALSE(image.empty());
  // 360 × 640, the placeholder screen size.
  EXPECT_EQ(image.cols, 360);
  EXPECT_EQ(image.rows, 640);
}

// A picture given on the admin channel is every later screenshot of the
// phone, under a new name each time but with one tag, which a conditional
// request names to get 304 and no body; taken back, the phone's own returns.
TEST_F(RelayApi, GivenScreenshotIsServedWithATagOfItsBytes) {
  // Each call runs a whole screenshot pair and returns the picture's path.
  auto shotUrl = [&] {
    ApiAnswer shot = Relay(Screenshot("AC21010010001"));
    ApiAnswer info = Relay(ScreenshotInfo(shot.json["data"]["data"][0]["taskId"].asString()));
    return info.json["data"]["data"][0]["url"].asString().substr(sim_.base_url().size() - 1);
  };
  // The explicit length keeps the NUL byte, so the bytes must come back unchanged and need not be
  // a PNG.
  const std::string given = std::string("not a picture\0at all", 21);
  ASSERT_TRUE(sim_.admin().GiveScreenshot("AC21010010001", given));
  httplib::Client c("127.0.0.1", sim_.api_port());
  const std::string first = shotUrl(), second = shotUrl();
  EXPECT_NE(first, second);
  auto a = c.Get(first), b = c.Get(second);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->body, given);
  EXPECT_EQ(b->body, given);
  const std::string tag = a->get_header_value("ETag");
  EXPECT_FALSE(tag.empty());
  EXPECT_EQ(b->get_header_value("ETag"), tag);

  // A list naming the tag among others is enough for 304.
  auto unchanged = c.Get(second, {{"If-None-Match", "\"other\", " + tag}});
  ASSERT_TRUE(unchanged);
  EXPECT_EQ(unchanged->status, 304);
  EXPECT_TRUE(unchanged->body.empty());
  // No matching tag, full answer.
  auto changed = c.Get(second, {{"If-None-Match", "\"other\""}});
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->status, 200);

  ASSERT_TRUE(sim_.admin().TakeBackScreenshot("AC21010010001"));
  // After the take-back the old tag no longer matches the phone's own PNG, so 200 comes back with
  // it.
  auto own = c.Get(shotUrl(), {{"If-None-Match", tag}});
  ASSERT_TRUE(own);
  EXPECT_EQ(own->status, 200);
  EXPECT_EQ(own->body.rfind("\x89PNG", 0), 0u);
}

TEST_F(RelayApi, ViewerCompactBodiesWithLineFeedsAreAccepted) {
  // No blanks, a line feed escaped at the end of params and a raw one after the body.
  ApiAnswer shot = Relay("{\"act\":\"command/pad/screenshot\",\"auth_ver\":3,\"params\":\"{\\\"padCodes\\\":[\\\"AC21010010002\\\"]}\\n\"}\n");
  ASSERT_EQ(shot.json["data"]["code"], 0) << shot.body;
  const std::string task = shot.json["data"]["data"][0]["taskId"].asString();
  ApiAnswer info = Relay("{\"act\":\"command/pad/screenshot-info\",\"auth_ver\":3,\"params\":\"{\\\"taskIds\\\":[\\\"" + task +
                         "\\\"]}\\n\"}\n");
  EXPECT_FALSE(info.json["data"]["data"][0]["url"].asString().empty());
  Relay("{\"act\":\"distribute/device/reboot\",\"auth_ver\":2,\"params\":\"{\\\"padCode\\\":\\\"AC21010010002\\\"}\\n\"}\n");
  // Only the reboot is recorded; screenshots leave no event.
  EXPECT_EQ(Events(), std::vector<std::string>{"reboot AC21010010002"});
}

TEST_F(RelayApi, RebootResetAndSharedPhones) {
  EXPECT_EQ(Relay(DeviceAct("distribute/device/reboot", "AC21010010003")).json["data"]["code"], 0);
  EXPECT_EQ(Relay(DeviceAct("distribute/device/reset", "AC21010020001")).json["data"]["code"], 0);  // shared with demo
  EXPECT_NE(Relay(DeviceAct("distribute/device/reset", "AC21010020003")).json["data"]["code"], 0);  // friend's own
  // The refused reset left no event.
  EXPECT_EQ(Events(), (std::vector<std::string>{"reboot AC21010010003", "reset AC21010020001"}));
}

TEST_F(RelayApi, PhoneAdminAnswersOnlyForStreamingPhones) {
  httplib::Client admin("127.0.0.1", sim_.admin_port());
  for (const char* path : {"/admin/phones/rotate", "/admin/phones/kick"}) {
    auto res = admin.Post(path, R"({"padCode":"AC21010010001","orientation":1})", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400) << path;  // the test instance runs no streams
  }
  // Reading input is refused the same way.
  auto input = admin.Get("/admin/phones/input?padCode=AC21010010001");
  ASSERT_TRUE(input);
  EXPECT_EQ(input->status, 400);
}

TEST_F(RelayApi, RefusalsCarryANonZeroVendorCode) {
  // An unknown phone, an unknown task, the wrong auth_ver for the act, an unknown act, params that
  // are not JSON and an empty padModels list.
  const std::string cases[] = {
      Screenshot("NOSUCHPHONE"),
      ScreenshotInfo("12345"),                                                              // unknown task
      R"({"act":"command/pad/screenshot","auth_ver":2, "params":"{\"padCodes\":[\"AC21010010001\"]}"})",  // wrong version
      R"({"act":"command/pad/unknown","auth_ver":3, "params":"{}"})",
      R"({"act":"command/pad/screenshot","auth_ver":3, "params":"not json"})",
      R"({"act":"distribute/pad/new-pad","auth_ver":3, "params":"{\"padModels\":[]}"})",
  };
  for (const auto& body : cases) {
    ApiAnswer a = Relay(body);
    EXPECT_NE(a.json["data"]["code"], 0) << body;
    // msg ok is kept for successes.
    EXPECT_EQ(a.body.find("\"msg\":\"ok\""), std::string::npos) << body;
  }
}

TEST_F(RelayApi, NewPadWithTheStyledArrayAnswersOk) {
  const std::string body =
      R"({"act":"distribute/pad/new-pad","auth_ver":3, "params":"{\"padModels\":[{\"brand\" : \"HUAWEI\",\"imei\" : \"866543020098765\",\"model\" : \"ELS-AN00\",\"padCode\" : \"AC21010010004\"}]}"})";
  ApiAnswer a = Relay(body);
  EXPECT_NE(a.body.find("\"msg\":\"ok\""), std::string::npos) << a.body;
  // The event carries the pad code and model.
  EXPECT_EQ(Events(), std::vector<std::string>{"new-pad AC21010010004 ELS-AN00"});
}

// 2001 is shared with demo by friend: only its owner gives it a new identity.
TEST_F(RelayApi, NewPadIsForThePhonesOwnerOnly) {
  const std::string body =
      R"({"act":"distribute/pad/new-pad","auth_ver":3, "params":"{\"padModels\":[{\"model\":\"ELS-AN00\",\"padCode\":\"AC21010010004\"},{\"model\":\"ELS-AN00\",\"padCode\":\"AC21010020001\"}]}"})";
  ApiAnswer a = Relay(body);
  EXPECT_NE(a.json["data"]["code"], 0) << a.body;
  // The refusal names the phone that may not be changed, as results name phones.
  ASSERT_EQ(a.json["data"]["data"].size(), 1u) << a.body;
  EXPECT_EQ(a.json["data"]["data"][0]["padCode"], "AC21010020001");
  // The refusal covers the whole batch: demo's own phone gets no new identity either.
  EXPECT_TRUE(Events().empty());
}

TEST_F(RelayApi, FileUploadFetchesFromLocalStorageAndReportsTheTask) {
  // A local httplib server answers only the app.apk path.
  httplib::Server storage;
  storage.Get("/yaochuan/PaaS/app.apk", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("apk-bytes", "application/octet-stream");
  });
  // bind_to_any_port picks a free port on the loopback address.
  const int port = storage.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { storage.listen_after_bind(); });
  while (!storage.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  auto push = [&](const std::string& url) {
    const std::string body = R"({"act":"command/pad/fileupload","auth_ver":3, "params":"{\"padCodes\":[\"AC21010010001\"], \"fileUrl\":\")" +
                             url + R"(\", \"fileName\":\"app.apk\",\"autoInstall\":1}"})";
    ApiAnswer a = Relay(body);
    EXPECT_EQ(a.json["data"]["code"], 0);
    const std::string task = a.json["data"]["data"][0]["taskId"].asString();
    // The phone fetches after the answer: 1 while the file is on its way.
    int status = 1;
    // Polls up to 200 times, 50 ms apart, about 10 s, while the task stays at 1.
    for (int poll = 0; poll < 200 && status == 1; ++poll) {
      if (poll > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ApiAnswer info = Relay(R"({"act":"command/pad/fileupload-info","auth_ver":3, "params":"{\"taskIds\":[\")" + task +
                             R"(\"]}"})");
      status = info.json["data"]["data"][0]["taskStatus"].asInt();
    }
    return status;
  };
  // 3 once the file has arrived.
  EXPECT_EQ(push("http://127.0.0.1:" + std::to_string(port) + "/yaochuan/PaaS/app.apk"), 3);
  // -1 for a path storage does not serve.
  EXPECT_EQ(push("http://127.0.0.1:" + std::to_string(port) + "/yaochuan/PaaS/missing.apk"), -1);
  EXPECT_EQ(push("http://example.invalid/PaaS/app.apk"), -1);  // never fetched from outside
  storage.stop();
  serving.join();
  // One event per push, the failed ones included.
  EXPECT_EQ(Events().size(), 3u);
}

TEST_F(RelayApi, ConcurrentPreviewRefreshesGetTheirOwnPictures) {
  std::vector<std::thread> workers;
  std::atomic<int> good{0};
  // Six threads, phones ending 0001 to 0006, five rounds each: 30 good rounds when none gets
  // another phone's picture.
  for (int i = 0; i < 6; ++i)
    workers.emplace_back([&, i] {
      ApiClient c = sim_.client();
      // Each thread reuses the fixture's Api-Auth instead of logging in again.
      c.set_api_auth(api_.api_auth());
      const std::string code = "AC2101001000" + std::to_string(1 + i);
      for (int round = 0; round < 5; ++round) {
        ApiAnswer shot = c.Post("api/Vcore/vCore", Screenshot(code));
        ApiAnswer info = c.Post("api/Vcore/vCore", ScreenshotInfo(shot.json["data"]["data"][0]["taskId"].asString()));
        // A round counts only when the info names this thread's phone and its picture downloads.
        if (info.json["data"]["data"][0]["padCode"] == code && !Download(info.json["data"]["data"][0]["url"].asString()).empty())
          ++good;
      }
    });
  for (auto& t : workers) t.join();
  EXPECT_EQ(good, 30);
}

}  // namespace
}  // namespace cloudsim::testing
