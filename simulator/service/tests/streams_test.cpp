// With streams on: infoPhone leads to a phone that accepts connections,
// screenshots are the phone's own screen, and the admin channel drives it.
#include "api_fixture.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <opencv2/imgcodecs.hpp>

namespace cloudsim::testing {
namespace {

// A plain TCP connect to loopback, true when the port accepts; the socket is closed either way.
bool Connects(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

// The phone's screenshot as the clients get it: asked for through the relay,
// then fetched from the address the follow-up names. Empty when a step fails.
cv::Mat ScreenshotOf(const LocalCloudSim& sim, const ApiClient& api, const std::string& padCode) {
  // Two relay calls: the screenshot command returns a taskId, and screenshot-info for that task
  // names the image's URL.
  const std::string task = api.Post("api/Vcore/vCore",
                                    R"({"act":"command/pad/screenshot","auth_ver":3, "params":"{\"padCodes\":[\")" +
                                        padCode + R"(\"]}"})")
                               .json["data"]["data"][0]["taskId"]
                               .asString();
  const std::string url = api.Post("api/Vcore/vCore", R"({"act":"command/pad/screenshot-info","auth_ver":3, "params":"{\"taskIds\":[\")" +
                                                          task + R"(\"]}"})")
                              .json["data"]["data"][0]["url"]
                              .asString();
  const size_t pathStart = sim.base_url().size() - 1;
  EXPECT_GT(url.size(), pathStart) << url;
  // A URL no longer than the prefix has no path. The empty Mat has size 0x0, so the callers' size
  // checks fail too.
  if (url.size() <= pathStart) return cv::Mat();
  httplib::Client c("127.0.0.1", sim.api_port());
  auto res = c.Get(url.substr(pathStart).c_str());
  EXPECT_TRUE(res);
  if (!res) return cv::Mat();
  // A body that is not an image decodes to an empty Mat.
  return cv::imdecode(std::vector<uchar>(res->body.begin(), res->body.end()), cv::IMREAD_COLOR);
}

// Turns on the streaming phones; the tests below depend on them.
ServiceSettings WithStreams() {
  ServiceSettings s = TestSettings();
  s.phones = true;
  return s;
}

TEST(Streams, InfoPhonePointsAtTheStreamingPhoneAndShotsShowItsScreen) {
  LocalCloudSim sim(WithStreams());
  ASSERT_TRUE(sim.ok()) << sim.error();
  ApiClient api = sim.client();
  ASSERT_TRUE(api.Login());
  const Json::Value info = api.Get("api/Index/infoPhone?id=1001").json["data"]["response"]["resultInfo"];
  const int port = info["controlList"][0]["controlInfoList"][0]["controlPort"].asInt();
  EXPECT_GT(port, 0);
  EXPECT_TRUE(Connects(port));

  // cv::Size is (width, height), so 720x1280 is a portrait screen.
  EXPECT_EQ(ScreenshotOf(sim, api, "AC21010010001").size(), cv::Size(720, 1280));  // the phone's screen, not the placeholder
}

TEST(Streams, AdminTurnsThePhoneAndReadsItsInput) {
  LocalCloudSim sim(WithStreams());
  ASSERT_TRUE(sim.ok()) << sim.error();
  httplib::Client admin("127.0.0.1", sim.admin_port());
  // The phone is turned before the screenshot, so its width and height come back swapped
  // (1280x720).
  auto rotated = admin.Post("/admin/phones/rotate", R"({"padCode":"AC21010010002","orientation":1})", "application/json");
  ASSERT_TRUE(rotated);
  EXPECT_EQ(rotated->status, 200);
  ApiClient api = sim.client();
  ASSERT_TRUE(api.Login());
  EXPECT_EQ(ScreenshotOf(sim, api, "AC21010010002").size(), cv::Size(1280, 720));

  auto input = admin.Get("/admin/phones/input?padCode=AC21010010002");
  ASSERT_TRUE(input);
  EXPECT_EQ(input->status, 200);
  // Only checks that the answer holds a "lines" array; what it contains is not checked here.
  EXPECT_NE(input->body.find("\"lines\":["), std::string::npos);
}

}  // namespace
}  // namespace cloudsim::testing
