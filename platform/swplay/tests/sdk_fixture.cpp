/*
 * Helpers shared by the SDK tests: recorders of listener callbacks and of shown frames, plus a
 * fixture that starts one simulated phone per test. Recorder and RecordingDisplay append to a list
 * under their mutex and notify a condition variable. Their Wait methods re-check a predicate on
 * each notification until it holds or the timeout passes. Once stopped_ is set, every later
 * callback counts as late. SetUp must run before Source, which logs in to the port SetUp stores.
 */
#include "sdk_fixture.h"

#include <thread>

#include "temp_dir.h"

namespace swtest {

// Only the size varies between levels; rate, bitrate and key-frame spacing are fixed.
VideoLevel SmallLevel(int width, int height) {
  VideoLevel level;
  level.width = width;
  level.height = height;
  level.fps = 15;
  level.bitrate = 400;
  level.gop = 30;
  return level;
}

// A delay is kept only from a JSON object with an integer delayTime, but "playinfo" is recorded
// either way.
void Recorder::onPlayInfo(const char* json) {
  Json::Value info;
  Json::Reader reader;
  if (reader.parse(json, info) && info.isObject() && info["delayTime"].isInt()) {
    std::lock_guard<std::mutex> lock(mutex_);
    delays_.push_back(info["delayTime"].asInt());
  }
  Add("playinfo");
}

void Recorder::Add(const std::string& event) {
  // A late callback is still recorded, so tests can see what it was.
  if (stopped_) ++late_;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(event);
    changed_.notify_all();
  }
  // Called outside the lock, so onEvent may call Count or Has without deadlocking on the
  // non-recursive mutex.
  if (onEvent) onEvent(event);
}

// Matches by prefix: "first frame" finds "first frame 176x320". Events recorded before the call
// count at once.
bool Recorder::WaitFor(const std::string& prefix, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] {
    for (const auto& e : events_) {
      if (e.rfind(prefix, 0) == 0) return true;
    }
    return false;
  });
}

bool Recorder::Has(const std::string& prefix) { return Count(prefix) > 0; }

int Recorder::Count(const std::string& prefix) {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (const auto& e : events_) n += e.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

bool Recorder::WaitForDelay(const std::function<bool(int)>& test, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] {
    for (int d : delays_) {
      if (test(d)) return true;
    }
    return false;
  });
}

void RecordingDisplay::OnFrameReady() {
  if (stopped_) ++late_;
  ++frames_;
  // The player hands over the next frame only after this call returns.
  lockFrameBuffer();
  // Read under the frame-buffer lock so width, height and decode time come from one frame. That
  // lock is released before mutex_ is taken, so the two locks are never held in the opposite order
  // to WaitForFrame.
  const ShownFrame frame{getFrameWidth(), getFrameHeight(), getFrameTimes().decoded};
  unlockFrameBuffer();
  std::lock_guard<std::mutex> lock(mutex_);
  shown_.push_back(frame);
  changed_.notify_all();
}

void RecordingDisplay::OnOrientationChanged(int orientation) {
  orientation_ = orientation;
  std::lock_guard<std::mutex> lock(mutex_);
  changed_.notify_all();
}

bool RecordingDisplay::WaitForFrame(int width, int height, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] {
    if (!havePic()) return false;
    lockFrameBuffer();
    // A null buffer does not count as a match, even when the size matches.
    const bool match = getFrameWidth() == width && getFrameHeight() == height && getFrameBuffer() != nullptr;
    unlockFrameBuffer();
    return match;
  });
}

bool RecordingDisplay::WaitForShown(const std::function<bool(const std::vector<ShownFrame>&)>& test,
                                    std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return test(shown_); });
}

void SdkTest::SetUp() {
  logPath_ = std::string(getenv("YC_SYSROOT")) + "/inputs-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".jsonl";
  farm_ = std::make_unique<simphones::PhoneFarm>(logPath_);
  simphones::PhoneSeed seed;
  seed.padCode = kPad;
  seed.userId = std::to_string(kUser);
  seed.sessionId = kSession;
  // A port of 0 ends the test here, before any SWDataSource is made.
  port_ = farm_->AddPhone(seed);
  ASSERT_NE(port_, 0);
}

std::shared_ptr<SWDataSource> SdkTest::Source(Recorder* listener, const std::string& session) {
  auto source = std::make_shared<SWDataSource>(SWRuntime::getInstance()->obtainID(), listener);
  source->setLoginParams("127.0.0.1", port_, kUser, session, kPad, 0);
  // Level 0 gives the 176x320 first frame the tests wait for; level 1 gives 144x256.
  const VideoLevel levels[] = {SmallLevel(176, 320), SmallLevel(144, 256)};
  source->setVideoLevels(levels, 2);
  source->setVideoLevel(0);
  source->setBusinessType(1);
  return source;
}

std::vector<Json::Value> SdkTest::WaitForInputs(size_t count, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::vector<Json::Value> inputs;
  // The whole log is re-read every 10 ms and unparsable lines are skipped. The do-while reads at
  // least once even with a zero timeout. At the deadline it returns whatever it found, possibly
  // fewer than count.
  do {
    inputs.clear();
    for (const std::string& line : farm_->InputLines(kPad)) {
      Json::Value entry;
      Json::Reader reader;
      if (!reader.parse(line, entry)) continue;
      const std::string kind = entry["kind"].asString();
      if (kind == "touch" || kind == "key" || kind == "clipboard") inputs.push_back(entry);
    }
    if (inputs.size() >= count) break;
    std::this_thread::sleep_for(10ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return inputs;
}

}  // namespace swtest
