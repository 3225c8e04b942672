// Players against a simulated phone: frames in the display at the level's
// size and at the display's size, level changes, rotation, touches from the
// display and the end of callbacks at stop().
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "sdk_fixture.h"
#include "swwire/control.h"
#include "swwire/framing.h"
#include "temp_dir.h"

namespace swtest {
namespace {

class PlayerTest : public SdkTest {
 protected:
  void Play() {
    source_ = Source(&events_);
    player_.setDataSource(source_);
    player_.setDisplay(&display_);
    player_.setOnVideoSizeChangedListener(&events_);
    ASSERT_EQ(player_.start(), 0);
  }
  void TearDown() override { player_.stop(); }

  Recorder events_;
  RecordingDisplay display_;
  std::shared_ptr<SWDataSource> source_;
  SWPlayer player_;
};

TEST_F(PlayerTest, FirstFrameAtTheLevelsSize) {
  const auto started = std::chrono::steady_clock::now();
  Play();
  ASSERT_TRUE(events_.WaitFor("first frame 176x320"));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
  ASSERT_TRUE(display_.WaitForFrame(176, 320));
  EXPECT_EQ(display_.getSrcWidth(), 176);
  EXPECT_EQ(display_.getSrcHeight(), 320);
  EXPECT_EQ(player_.getDataSource(), source_);
  // The status bar across the top is near black, the grid below is not.
  display_.lockFrameBuffer();
  const uint8_t* top = display_.getFrameBuffer() + (4 * 176 + 88) * 4;
  const uint8_t* middle = display_.getFrameBuffer() + (200 * 176 + 150) * 4;
  EXPECT_LT(top[0] + top[1] + top[2], 150);
  EXPECT_GT(middle[0] + middle[1] + middle[2], 150);
  EXPECT_EQ(top[3], 255);
  // The frame's way through the player, stage after stage.
  const SWFrameTimes times = display_.getFrameTimes();
  display_.unlockFrameBuffer();
  EXPECT_GT(times.received, 0);
  EXPECT_LE(times.received, times.decodeStart);
  EXPECT_LE(times.decodeStart, times.decoded);
  EXPECT_LE(times.decoded, times.scaleStart);
  EXPECT_LE(times.scaleStart, times.scaled);
}

TEST_F(PlayerTest, FramesFollowTheDisplaysFormat) {
  Play();
  ASSERT_TRUE(display_.WaitForFrame(176, 320));
  EXPECT_EQ(display_.setDstFormat(-1, 88, 160, 0), 0);
  EXPECT_TRUE(display_.WaitForFrame(88, 160));
  EXPECT_EQ(display_.getSrcWidth(), 176);
  EXPECT_EQ(display_.setDstFormat(0, 88, 160, 0), -1);
  EXPECT_EQ(display_.setDstFormat(-1, 9000, 160, 0), -1);
}

TEST_F(PlayerTest, NewFormatRendersTheLastFrameAgain) {
  Play();
  ASSERT_TRUE(display_.WaitForFrame(176, 320));
  // The phone goes quiet: frames sent from now on arrive in 5 seconds.
  farm_->SetDelay(kPad, 5000ms);
  display_.setDstFormat(-1, 64, 112, 0);
  // Frames already on their way may come first, at the new size; then the
  // last picture is shown again at the new size, once, with no new frame:
  // the frame before it holds the same picture.
  int again = 0;
  EXPECT_TRUE(display_.WaitForShown(
      [&](const std::vector<RecordingDisplay::ShownFrame>& shown) {
        again = 0;
        for (size_t i = 1; i < shown.size(); ++i)
          again += shown[i].width == 64 && shown[i].height == 112 && shown[i].decoded == shown[i - 1].decoded;
        return again > 0;
      },
      20s));
  EXPECT_EQ(again, 1);
}

TEST_F(PlayerTest, LevelChangeBringsFramesOfTheNewSize) {
  Play();
  ASSERT_TRUE(display_.WaitForFrame(176, 320));
  source_->setVideoLevel(1);
  ASSERT_TRUE(display_.WaitForFrame(144, 256, 15s));
  EXPECT_EQ(display_.getSrcWidth(), 144);
  EXPECT_TRUE(events_.Has("first frame 176x320"));
  bool logged = false;
  for (const auto& line : farm_->InputLines(kPad)) logged |= line.find("\"kind\":\"level\"") != std::string::npos;
  EXPECT_TRUE(logged);
}

// The player gets its first picture's way ready for the level it started
// with; a larger level asked for before the phone answered must not be
// written into what was made ready for the smaller one.
TEST_F(PlayerTest, LevelChangedBeforeTheFirstFrameBringsFramesOfTheNewSize) {
  source_ = Source(&events_);
  source_->setVideoLevel(1);
  player_.setDataSource(source_);
  player_.setDisplay(&display_);
  ASSERT_EQ(player_.start(), 0);
  source_->setVideoLevel(0);
  ASSERT_TRUE(display_.WaitForFrame(176, 320));
  EXPECT_EQ(display_.getSrcWidth(), 176);
}

TEST_F(PlayerTest, RotationReachesListenerAndDisplay) {
  Play();
  ASSERT_TRUE(events_.WaitFor("rotation 0"));
  farm_->Rotate(kPad, 1);
  ASSERT_TRUE(events_.WaitFor("rotation 1"));
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (display_.orientation() != 1 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(display_.orientation(), 1);
}

TEST_F(PlayerTest, DisplayTouchesGoToThePlayersSource) {
  RecordingDisplay idle;
  const int x[] = {88}, y[] = {160};
  const float p[] = {0.0f};
  EXPECT_EQ(idle.OnTouchEvent(SW_TOUCH_DOWN, 1, x, y, p), SW_ERR_NOT_CONNECTED);
  Play();
  ASSERT_TRUE(events_.WaitFor("connected"));
  EXPECT_EQ(display_.OnTouchEvent(SW_TOUCH_DOWN, 1, x, y, p), SW_OK);
  const auto inputs = WaitForInputs(1);
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0]["nativeX"], 360);
  EXPECT_EQ(inputs[0]["nativeY"], 640);
}

TEST_F(PlayerTest, NoCallbackAfterStop) {
  Play();
  ASSERT_TRUE(display_.WaitForFrame(176, 320));
  ASSERT_TRUE(events_.WaitFor("playinfo"));
  player_.stop();
  events_.MarkStopped();
  display_.MarkStopped();
  farm_->Rotate(kPad, 1);
  std::this_thread::sleep_for(1200ms);
  player_.stop();
  EXPECT_EQ(events_.late(), 0);
  EXPECT_EQ(display_.late(), 0);
  // The picture stays for the window to draw.
  EXPECT_TRUE(display_.havePic());
}

TEST_F(PlayerTest, StopFromTheFrameCallback) {
  class StoppingDisplay : public RecordingDisplay {
   public:
    SWPlayer* player = nullptr;
    std::atomic<bool> returned{false};
    void OnFrameReady() override {
      RecordingDisplay::OnFrameReady();
      player->stop();
      MarkStopped();
      returned = true;
    }
  } display;
  display.player = &player_;
  source_ = Source(&events_);
  player_.setDataSource(source_);
  player_.setDisplay(&display);
  ASSERT_EQ(player_.start(), 0);
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!display.returned && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(display.returned);
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(display.frames(), 1);
  EXPECT_EQ(display.late(), 0);
  player_.setDisplay(nullptr);
}

TEST_F(PlayerTest, StartsAgainAfterStop) {
  Play();
  ASSERT_TRUE(display_.WaitForFrame(176, 320));
  player_.stop();
  ASSERT_EQ(player_.start(), 0);
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (events_.Count("connected") < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  EXPECT_EQ(events_.Count("connected"), 2);
  EXPECT_TRUE(events_.WaitFor("first frame"));
}

// The process may end (Qt calls exit() when the X server goes) while a phone
// still streams: the SDK's threads go on reading and decoding and must find
// nothing freed by the exit handlers.
TEST_F(PlayerTest, ExitWhileThePhoneStreamsIsClean) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // Registered before anything of the SDK, so it runs last: the phone
        // streams on meanwhile.
        std::atexit([] { std::this_thread::sleep_for(500ms); });
        Play();
        if (!display_.WaitForFrame(176, 320)) std::_Exit(2);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A phone whose video no decoder can read: the first few key frames give no
// picture, and the session ends as undecodable rather than as a lost
// network, with a line in the suite's log (switched on for these tests).
TEST_F(PlayerTest, AVideoThatCannotBeDecodedEndsTheSessionAsUndecodable) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  std::atomic<bool> done{false};
  std::thread phone([&] {
    const int client = ::accept(listener, nullptr, nullptr);
    if (client < 0) return;
    char buffer[4096];
    swwire::ReadSome(client, buffer, sizeof buffer);  // the login
    Json::Value accepted(Json::objectValue);
    accepted["type"] = swwire::kLoginResult;
    accepted["code"] = swwire::kLoginOk;
    swwire::SendAll(client, swwire::EncodeControl(accepted));
    // A picture slice with no parameter sets before it, then noise.
    const std::string unreadable = std::string("\0\0\0\1\x65\x88\x84", 7) + std::string(400, '\x5a');
    for (int n = 0; n < 40 && !done; ++n) {
      swwire::SendAll(client, swwire::EncodeVideo(true, unreadable));
      std::this_thread::sleep_for(50ms);
    }
    while (!done) std::this_thread::sleep_for(20ms);
    ::close(client);
  });

  source_ = std::make_shared<SWDataSource>(1, &events_);
  source_->setLoginParams("127.0.0.1", ntohs(address.sin_port), kUser, kSession, kPad, 0);
  const VideoLevel level = SmallLevel(176, 320);
  source_->setVideoLevels(&level, 1);
  player_.setDataSource(source_);
  player_.setDisplay(&display_);
  player_.setOnVideoSizeChangedListener(&events_);
  ASSERT_EQ(player_.start(), 0);
  EXPECT_TRUE(events_.WaitFor("disconnected " + std::to_string(SW_DISCONNECT_UNDECODABLE), 10s));
  EXPECT_FALSE(events_.Has("first frame"));
  EXPECT_FALSE(events_.Has("reconnecting"));
  done = true;
  phone.join();
  ::close(listener);
  const std::string log =
      yctest::ReadFile(std::string(std::getenv("YC_SYSROOT")) + "/home/.local/state/yaochuan/yaochuan.log");
  EXPECT_NE(log.find("swplay: the phone's video cannot be shown: key frames in a row gave no picture"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("swplay: session of AC0001 at 127.0.0.1:"), std::string::npos) << log;
}

}  // namespace
}  // namespace swtest
