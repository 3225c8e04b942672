// Data sources against a simulated phone: login, input, delay reports, kicks,
// reconnects and the end of callbacks at stop().
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <thread>

#include "sdk_fixture.h"

namespace swtest {
namespace {

using SessionTest = SdkTest;

// Binding to port 0 makes the kernel pick a free loopback port, and getsockname reads back which
// one. The socket is closed before returning, so nothing opened here listens on that port.
uint16_t UnusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// A login with a session the phone does not know must end in the 1002 notice alone. The 300 ms
// pause gives a stray reconnect time to show up, and the phone's first input line records the
// refused login.
TEST_F(SessionTest, WrongSessionIsRefusedWithoutRetrying) {
  Recorder events;
  auto source = Source(&events, "another-session");
  source->start();
  ASSERT_TRUE(events.WaitFor("disconnected 1002 login refused"));
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(events.Has("connected"));
  EXPECT_FALSE(events.Has("reconnecting"));
  EXPECT_NE(farm_->InputLines(kPad).at(0).find("\"ok\":false"), std::string::npos);
}

TEST_F(SessionTest, UnreachableAddressesReportFailedConnection) {
  // The cases are a closed port, port 0, an empty host and a name under the reserved .invalid
  // domain, which never resolves. Each must end in 1001, and input sent afterwards is refused.
  const struct {
    std::string host;
    uint16_t port;
  } cases[] = {{"127.0.0.1", UnusedPort()}, {"127.0.0.1", 0}, {"", port_}, {"no-such-host.invalid", port_}};
  for (const auto& c : cases) {
    Recorder events;
    SWDataSource source(1, &events);
    source.setLoginParams(c.host, c.port, kUser, kSession, kPad, 0);
    source.start();
    EXPECT_TRUE(events.WaitFor("disconnected 1001")) << c.host << ":" << c.port;
    EXPECT_EQ(source.sendKeyEvent(3, 172), SW_ERR_NOT_CONNECTED);
  }
}

TEST_F(SessionTest, KeysTouchesAndClipboardArriveInOrder) {
  Recorder events;
  auto source = Source(&events);
  source->start();
  ASSERT_TRUE(events.WaitFor("connected"));
  // Each touch array holds one pointer. The up event's -1 coordinates pass through as nativeX -1
  // rather than being scaled.
  const int x[] = {44}, y[] = {80}, mx[] = {88}, my[] = {160}, up[] = {-1};
  const float pressure[] = {0.0f};
  const std::string chinese = "云手机";
  EXPECT_EQ(source->sendKeyEvent(3, 172), SW_OK);
  EXPECT_EQ(source->sendTouchEvent(SW_TOUCH_DOWN, 1, x, y, pressure), SW_OK);
  EXPECT_EQ(source->sendTouchEvent(SW_TOUCH_MOVE, 1, mx, my, nullptr), SW_OK);
  EXPECT_EQ(source->sendTouchEvent(SW_TOUCH_UP, 1, up, up, pressure), SW_OK);
  EXPECT_EQ(source->copyToRemote("abc", 3), SW_OK);
  EXPECT_EQ(source->copyToRemote(chinese.data(), int(chinese.size())), SW_OK);
  EXPECT_EQ(source->sendKeyEvent(3, 158), SW_OK);
  // A pointer count of 0 and a null clipboard are refused at the call, so only the seven calls
  // before them reach the phone.
  EXPECT_EQ(source->sendTouchEvent(SW_TOUCH_DOWN, 0, x, y, pressure), SW_ERR_INVALID_ARGUMENT);
  EXPECT_EQ(source->copyToRemote(nullptr, 4), SW_ERR_INVALID_ARGUMENT);

  const auto inputs = WaitForInputs(7);
  ASSERT_EQ(inputs.size(), 7u);
  EXPECT_EQ(inputs[0]["kind"], "key");
  EXPECT_EQ(inputs[0]["code"], 172);
  EXPECT_EQ(inputs[0]["name"], "HOME");
  // Level 176x320 to the native 720x1280 panel.
  EXPECT_EQ(inputs[1]["action"], 0);
  EXPECT_EQ(inputs[1]["x"], 44);
  // Scaling from 176x320 to 720x1280 gives 44 * 720 / 176 = 180 and 80 * 1280 / 320 = 320, and the
  // move's 88 gives 360.
  EXPECT_EQ(inputs[1]["nativeX"], 180);
  EXPECT_EQ(inputs[1]["nativeY"], 320);
  EXPECT_EQ(inputs[2]["action"], 2);
  EXPECT_EQ(inputs[2]["nativeX"], 360);
  EXPECT_EQ(inputs[3]["action"], 1);
  EXPECT_EQ(inputs[3]["nativeX"], -1);
  EXPECT_EQ(inputs[4]["text"], "abc");
  // bytes is the hex of the raw clipboard bytes, 61 62 63 for abc.
  EXPECT_EQ(inputs[4]["bytes"], "616263");
  EXPECT_EQ(inputs[5]["text"], chinese);
  // length counts UTF-8 bytes: three characters of three bytes each make 9.
  EXPECT_EQ(inputs[5]["length"], 9);
  EXPECT_EQ(inputs[6]["name"], "BACK");
  // The phone's clipboard result reaches the listener through onCopyToRemoteRes.
  EXPECT_TRUE(events.WaitFor("clipboard 0"));

  // The same lines went to the log file.
  std::ifstream file(logPath_);
  std::string line;
  int lines = 0;
  while (std::getline(file, line)) lines += line.find("\"phone\":\"AC0001\"") != std::string::npos ? 1 : 0;
  EXPECT_EQ(size_t(lines), farm_->InputLines(kPad).size());
}

TEST_F(SessionTest, LevelIndexOutsideTheTableUsesTheNearestLevel) {
  Recorder events;
  auto source = Source(&events);
  VideoLevel level;
  // Indices past either end clamp: 4 gives the same 144 as index 1, and -1 the same 176 as index
  // 0.
  const struct {
    int index;
    int width;
  } cases[] = {{0, 176}, {1, 144}, {4, 144}, {-1, 176}};
  for (const auto& c : cases) {
    source->setVideoLevel(c.index);
    ASSERT_EQ(source->getVideoLevelResult(level), 0);
    EXPECT_EQ(level.width, c.width) << c.index;
  }
  // A source on which no level was set reports -1.
  SWDataSource bare(2, nullptr);
  EXPECT_EQ(bare.getVideoLevelResult(level), -1);
}

TEST_F(SessionTest, DelayIsReportedAboutOnceASecond) {
  Recorder events;
  auto source = Source(&events);
  source->start();
  ASSERT_TRUE(events.WaitFor("playinfo"));
  farm_->SetDelay(kPad, 150ms);
  // The reported delay must come to reflect the phone's 150 ms and stay under a second.
  EXPECT_TRUE(events.WaitForDelay([](int d) { return d >= 150 && d < 1000; }));
  // At most five reports in a wait of about five seconds bounds the rate near one a second.
  EXPECT_LE(events.Count("playinfo"), 5);
}

TEST_F(SessionTest, KickEndsTheSessionWithoutReconnecting) {
  Recorder events;
  auto source = Source(&events);
  source->start();
  ASSERT_TRUE(events.WaitFor("connected"));
  farm_->Kick(kPad);
  EXPECT_TRUE(events.WaitFor("disconnected 1003 taken off"));
  // A kick is final. The 500 ms pause leaves room for a stray reconnect to appear, and input
  // afterwards is refused.
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(events.Has("reconnecting"));
  EXPECT_EQ(source->sendKeyEvent(3, 172), SW_ERR_NOT_CONNECTED);
}

TEST_F(SessionTest, SecondClientDisplacesTheFirst) {
  Recorder first, second;
  auto a = Source(&first);
  auto b = Source(&second);
  a->start();
  ASSERT_TRUE(first.WaitFor("connected"));
  b->start();
  ASSERT_TRUE(second.WaitFor("connected"));
  // The displaced client hears 1003 with its reason and, as with a kick, does not reconnect. The
  // newcomer's key still reaches the phone.
  EXPECT_TRUE(first.WaitFor("disconnected 1003 another client"));
  EXPECT_FALSE(first.Has("reconnecting"));
  EXPECT_EQ(b->sendKeyEvent(3, 115), SW_OK);
  EXPECT_EQ(WaitForInputs(1).size(), 1u);
}

TEST_F(SessionTest, LostConnectionIsRestored) {
  Recorder events;
  auto source = Source(&events);
  source->start();
  ASSERT_TRUE(events.WaitFor("connected"));
  farm_->DropConnection(kPad);
  ASSERT_TRUE(events.WaitFor("reconnecting 1"));
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // Count matches lines that start with the prefix, so "disconnected" lines never count. Two
  // "connected" lines are the first login and the restored one.
  while (events.Count("connected") < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  ASSERT_EQ(events.Count("connected"), 2);
  EXPECT_FALSE(events.Has("disconnected"));
  EXPECT_EQ(source->sendKeyEvent(3, 114), SW_OK);
  EXPECT_EQ(WaitForInputs(1).size(), 1u);
}

TEST_F(SessionTest, RebootedPhoneIsReachedAgain) {
  // The 500 ms reboot keeps the phone away long enough to force at least one reconnect attempt,
  // yet well inside the 6 s wait.
  farm_->SetRebootDuration(500ms);
  Recorder events;
  auto source = Source(&events);
  source->start();
  ASSERT_TRUE(events.WaitFor("connected"));
  ASSERT_TRUE(farm_->Reboot(kPad));
  const auto deadline = std::chrono::steady_clock::now() + 6s;
  while (events.Count("connected") < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(events.Count("connected"), 2);
  EXPECT_TRUE(events.Has("reconnecting 1"));
  // Rebooting an unknown pad id fails.
  EXPECT_FALSE(farm_->Reboot("NOPE"));
}

TEST_F(SessionTest, PhoneGoneForGoodEndsReconnecting) {
  Recorder events;
  auto source = Source(&events);
  source->start();
  ASSERT_TRUE(events.WaitFor("connected"));
  farm_->StopAll();
  ASSERT_TRUE(events.WaitFor("disconnected 1004", 20s));
  // A slow shutdown of the phone may let one attempt in before it is gone, so
  // look at the last round: it gives up after the fifth attempt.
  EXPECT_TRUE(events.Has("reconnecting 5"));
  // The last round holds exactly five attempts before 1004.
  EXPECT_FALSE(events.Has("reconnecting 6"));
}

// A phone that stops reading holds no caller: every input call returns at
// once while what the phone does not take waits, and the phone is let go,
// without a reconnect: at once when too much waits (a clipboard flood), or
// once nothing moved for the limit (touch moves, which replace each other
// while they wait and so never pile up).
TEST_F(SessionTest, APhoneThatStopsReadingIsLetGoAndHoldsNoCaller) {
  // A 1 MiB clipboard, so that a few sends fill the socket of a phone that no longer reads.
  const std::string text(1 << 20, 'x');
  const int down[] = {10}, moved[] = {20};
  const std::pair<const char*, std::function<int(SWDataSource&)>> floods[] = {
      {"clipboard", [&](SWDataSource& s) { return s.copyToRemote(text.data(), int(text.size())); }},
      {"moves", [&](SWDataSource& s) { return s.sendTouchEvent(SW_TOUCH_MOVE, 1, moved, moved, nullptr); }},
  };
  for (const auto& [name, send] : floods) {
    Recorder events;
    auto source = Source(&events);
    source->start();
    ASSERT_TRUE(events.WaitFor("connected")) << name;
    ASSERT_TRUE(farm_->SetReading(kPad, false));
    EXPECT_EQ(source->sendTouchEvent(SW_TOUCH_DOWN, 1, down, down, nullptr), SW_OK);
    // slowest keeps the longest single call. It must stay under 500 ms, which a send that waited
    // on the full socket would exceed.
    auto slowest = std::chrono::steady_clock::duration::zero();
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // Bursts of 100 calls with a 2 ms pause run until the source gives up on the phone or 30 s
    // pass.
    while (!events.Has("disconnected") && std::chrono::steady_clock::now() < deadline) {
      for (int i = 0; i < 100; ++i) {
        const auto before = std::chrono::steady_clock::now();
        send(*source);
        slowest = std::max(slowest, std::chrono::steady_clock::now() - before);
      }
      std::this_thread::sleep_for(2ms);
    }
    // The phone is let go with 1006 and no reconnect, and input is refused afterwards.
    EXPECT_TRUE(events.WaitFor("disconnected 1006")) << name;
    EXPECT_LT(slowest, 500ms) << name;
    EXPECT_EQ(source->sendKeyEvent(3, 172), SW_ERR_NOT_CONNECTED) << name;
    EXPECT_FALSE(events.Has("reconnecting")) << name;
    // The phone's old client goes once it reads again.
    ASSERT_TRUE(farm_->SetReading(kPad, true));
  }
}

TEST_F(SessionTest, NoCallbackAfterStop) {
  Recorder events;
  auto source = Source(&events);
  source->start();
  ASSERT_TRUE(events.WaitFor("playinfo"));
  // This rotation may still be reported. MarkStopped comes after stop returns, so only
  // notifications after that point count as late.
  farm_->Rotate(kPad, 1);
  source->stop();
  events.MarkStopped();
  // A rotation and a kick after stop would each notify a running source. The 1.5 s pause gives
  // them time to arrive, and the second stop must be harmless.
  farm_->Rotate(kPad, 0);
  farm_->Kick(kPad);
  std::this_thread::sleep_for(1500ms);
  source->stop();
  EXPECT_EQ(events.late(), 0);
}

TEST_F(SessionTest, StopAndReleaseFromInsideACallback) {
  Recorder events;
  std::shared_ptr<SWDataSource> source = Source(&events);
  SWDataSource* raw = source.get();
  std::atomic<bool> returned{false};
  // On "connected", the callback stops the source and drops the test's reference to it while that
  // notification is still being delivered. raw keeps the pointer for start, since source is empty
  // after the callback.
  events.onEvent = [&](const std::string& event) {
    if (event != "connected") return;
    raw->stop();
    events.MarkStopped();
    source.reset();
    returned = true;
  };
  raw->start();
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!returned && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  // returned shows the callback came back out of stop and reset. The pause that follows checks
  // that nothing more arrives.
  ASSERT_TRUE(returned);
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(events.late(), 0);
}

}  // namespace
}  // namespace swtest
