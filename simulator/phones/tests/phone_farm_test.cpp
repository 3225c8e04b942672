// The farm's own side: phone registration, screenshots, the time strip and
// what a new client's stream starts with. Streaming and input are covered
// by the SDK's tests against these phones.
#include "phones/phone_farm.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "phones/time_strip.h"
#include "swwire/control.h"
#include "swwire/framing.h"

namespace {

simphones::PhoneSeed Seed(const std::string& code) {
  simphones::PhoneSeed seed;
  seed.padCode = code;
  seed.userId = "7";
  seed.sessionId = "s";
  return seed;
}

TEST(PhoneFarm, AddsPhonesOnFreeOrGivenPorts) {
  simphones::PhoneFarm farm;
  const uint16_t free = farm.AddPhone(Seed("P1"));
  ASSERT_NE(free, 0);
  EXPECT_EQ(farm.PortOf("P1"), free);
  EXPECT_EQ(farm.AddPhone(Seed("P1")), 0) << "a code is taken once";
  EXPECT_EQ(farm.AddPhone(Seed("P2"), free), 0) << "the port is busy";
  for (const char* bad : {"", "../etc", "a b", "x/y"}) EXPECT_EQ(farm.AddPhone(Seed(bad)), 0) << bad;
  EXPECT_EQ(farm.PortOf("P9"), 0);
  farm.StopAll();
  EXPECT_EQ(farm.PortOf("P1"), 0);
  simphones::PhoneFarm again;
  EXPECT_EQ(again.AddPhone(Seed("P1"), free), free) << "a stopped phone's port is free again";
}

TEST(PhoneFarm, ScreenshotIsThePictureAsSeen) {
  simphones::PhoneFarm farm;
  ASSERT_NE(farm.AddPhone(Seed("P1")), 0);
  std::string png;
  ASSERT_TRUE(farm.ScreenshotPng("P1", png));
  cv::Mat portrait = cv::imdecode(std::vector<uint8_t>(png.begin(), png.end()), cv::IMREAD_COLOR);
  ASSERT_EQ(portrait.cols, 720);
  ASSERT_EQ(portrait.rows, 1280);
  const cv::Vec3b bar = portrait.at<cv::Vec3b>(4, 360);
  EXPECT_LT(bar[0] + bar[1] + bar[2], 100) << "status bar at the top";

  ASSERT_TRUE(farm.Rotate("P1", 1));
  ASSERT_TRUE(farm.ScreenshotPng("P1", png));
  cv::Mat landscape = cv::imdecode(std::vector<uint8_t>(png.begin(), png.end()), cv::IMREAD_COLOR);
  EXPECT_EQ(landscape.cols, 1280);
  EXPECT_EQ(landscape.rows, 720);
  const cv::Vec3b turnedBar = landscape.at<cv::Vec3b>(4, 640);
  EXPECT_LT(turnedBar[0] + turnedBar[1] + turnedBar[2], 100) << "status bar still at the top";

  ASSERT_TRUE(farm.Reset("P1"));
  ASSERT_TRUE(farm.ScreenshotPng("P1", png));
  EXPECT_EQ(cv::imdecode(std::vector<uint8_t>(png.begin(), png.end()), cv::IMREAD_COLOR).cols, 720);
  EXPECT_FALSE(farm.ScreenshotPng("P9", png));
}

// The rows under the status bar, where the phone writes what it knows.
cv::Mat Body(simphones::PhoneFarm& farm) {
  std::string png;
  EXPECT_TRUE(farm.ScreenshotPng("P1", png));
  cv::Mat shot = cv::imdecode(std::vector<uint8_t>(png.begin(), png.end()), cv::IMREAD_COLOR);
  return shot.rowRange(480, 760).clone();
}

TEST(PhoneFarm, ANewIdentityShowsOnTheScreenLogsAndOutlivesAReboot) {
  simphones::PhoneFarm farm;
  farm.SetRebootDuration(std::chrono::milliseconds(0));
  ASSERT_NE(farm.AddPhone(Seed("P1")), 0);
  const cv::Mat before = Body(farm);
  ASSERT_TRUE(farm.SetIdentity("P1", {{"model", "ELS-AN00"}, {"imei", "866543020098765"}}));
  EXPECT_FALSE(farm.SetIdentity("P9", {{"model", "X"}}));
  const cv::Mat after = Body(farm);
  EXPECT_GT(cv::norm(before, after, cv::NORM_L1), 0) << "the model and IMEI lines are drawn";
  const std::vector<std::string> lines = farm.InputLines("P1");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\"kind\":\"identity\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("\"model\":\"ELS-AN00\""), std::string::npos) << lines[0];
  ASSERT_TRUE(farm.Reboot("P1"));
  EXPECT_EQ(cv::norm(after, Body(farm), cv::NORM_L1), 0) << "a reboot keeps the identity";
}

// Logs in to the phone on `port` as a client with a player and returns the
// flags byte of the first video message; -1 when none came.
int FirstVideoFlags(uint16_t port, int width, int height) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const timeval patience{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  int flags = -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    Json::Value login;
    login["type"] = swwire::kLogin;
    login["userId"] = 7;
    login["sessionId"] = "s";
    login["padCode"] = "P1";
    login["video"] = true;
    login["level"]["width"] = width;
    login["level"]["height"] = height;
    login["level"]["fps"] = 20;
    login["level"]["bitrate"] = 512;
    login["level"]["gop"] = 1000;
    swwire::SendAll(fd, swwire::EncodeControl(login));
    swwire::Decoder decoder;
    char buffer[65536];
    swwire::Message m;
    for (long n; flags < 0 && (n = swwire::ReadSome(fd, buffer, sizeof buffer)) > 0;) {
      decoder.Feed(buffer, size_t(n));
      while (flags < 0 && decoder.Next(m))
        if (m.kind == swwire::Kind::Video && !m.payload.empty()) flags = static_cast<unsigned char>(m.payload[0]);
    }
  }
  close(fd);
  return flags;
}

// A decoder can only start at a key frame: every client's stream begins
// with one, also when the phone goes on with the encoder of the client
// before (same level) and when it opens one for another level. The GOP is
// long, so no key frame comes by its turn.
TEST(PhoneFarm, EveryNewClientsStreamStartsWithAKeyFrame) {
  simphones::PhoneFarm farm;
  const uint16_t port = farm.AddPhone(Seed("P1"));
  ASSERT_NE(port, 0);
  const struct {
    int width, height;
  } clients[] = {{176, 320}, {176, 320}, {144, 256}, {144, 256}};
  for (const auto& c : clients) {
    const int flags = FirstVideoFlags(port, c.width, c.height);
    ASSERT_GE(flags, 0) << "no video for " << c.width << "x" << c.height;
    EXPECT_TRUE(flags & swwire::kVideoKeyFrame) << c.width << "x" << c.height;
  }
  farm.StopAll();
}

TEST(TimeStrip, SurvivesScaling) {
  cv::Mat panel(1280, 720, CV_8UC4, cv::Scalar(90, 60, 40, 255));
  const uint32_t stamp = 0xA5C3F00Fu;
  simphones::PaintTimeStrip(panel.data, panel.cols, panel.rows, int(panel.step), simphones::kTimeStripRows, stamp);
  for (cv::Size size : {cv::Size(720, 1280), cv::Size(444, 732), cv::Size(288, 512)}) {
    cv::Mat scaled;
    cv::resize(panel, scaled, size, 0, 0, cv::INTER_LINEAR);
    EXPECT_EQ(simphones::ReadTimeStrip(scaled.data, scaled.cols, scaled.rows, simphones::kTimeStripRows, 1280), stamp)
        << size;
  }
}

}  // namespace
