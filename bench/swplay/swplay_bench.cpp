// Phone to screen and click to phone over loopback, with the streaming SDK
// against the simulated phones:
//  - latency of a frame from the phone's capture (time painted into the
//    frame) to the moment it is in the display's BGRA buffer, at 720x1280,
//    20 fps, shown at 444x732; beside the floor: the same drawing, encoding,
//    bare libavcodec decoding and scaling in one thread, no sockets;
//  - time from start() to the first frame in the display;
//  - time from sendTouchEvent to the phone's input log, for one phone and for
//    one click sent to 16 phones in turn.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "floor.h"
#include "phones/phone_farm.h"
#include "phones/time_strip.h"
#include "swplay/swplay.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The phone's frame size. ReadTimeStrip is also given the native height, because the display
// buffer it reads is scaled.
constexpr int kNativeWidth = 720;
constexpr int kNativeHeight = 1280;
// The display size, so each measured latency includes scaling 720x1280 down to 444x732.
constexpr int kShownWidth = 444;
constexpr int kShownHeight = 732;

// Takes a copy and sorts it. For an even count it returns the upper middle value; an empty vector
// gives 0.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The single video level: 720x1280 at 20 fps, bitrate 4096 and gop 80. Floor passes the same size,
// rate and bitrate to MeasureFloor.
VideoLevel Level720() {
  VideoLevel level;
  level.width = kNativeWidth;
  level.height = kNativeHeight;
  level.fps = 20;
  level.bitrate = 4096;
  level.gop = 80;
  return level;
}

// Only the latency phone gets timeStrip set; the sync phones only log input.
simphones::PhoneSeed Seed(const std::string& code, bool strip) {
  simphones::PhoneSeed seed;
  seed.padCode = code;
  seed.userId = "1";
  seed.sessionId = "bench";
  seed.timeStrip = strip;
  return seed;
}

// Each source takes a fresh ID from the runtime, logs into the loopback port with the given code,
// and selects level 0, the only one.
std::shared_ptr<SWDataSource> Source(SWDataSourceListener* listener, uint16_t port, const std::string& code) {
  auto source = std::make_shared<SWDataSource>(SWRuntime::getInstance()->obtainID(), listener);
  source->setLoginParams("127.0.0.1", port, 1, "bench", code, 0);
  const VideoLevel level = Level720();
  source->setVideoLevels(&level, 1);
  source->setVideoLevel(0);
  return source;
}

class Waiter : public SWDataSourceListener {
 public:
  // Sets the flag under the lock and notifies, so a WaitConnected already waiting wakes up.
  void onConnected() override {
    std::lock_guard<std::mutex> lock(mutex_);
    connected_ = true;
    changed_.notify_all();
  }
  // Returns false if no connection comes within 5 s. Clicks does not check the result and goes on
  // to send touches anyway.
  bool WaitConnected() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, 5s, [this] { return connected_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool connected_ = false;
};

// Reads the capture time out of every frame it is handed.
class StampDisplay : public VideoDisplayWinBase {
 public:
  void OnFrameReady() override {
    // The time is taken before the buffer lock, so any wait for the lock counts toward the frame's
    // age.
    const auto now = Clock::now();
    // The stamp is read while the buffer is locked, so a new frame cannot be written into it
    // mid-read. A missing buffer gives stamp 0.
    lockFrameBuffer();
    const uint32_t stamp = getFrameBuffer()
                               ? simphones::ReadTimeStrip(getFrameBuffer(), getFrameWidth(), getFrameHeight(),
                                                          simphones::kTimeStripRows, kNativeHeight)
                               : 0;
    unlockFrameBuffer();
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the first frame sets first_, which FirstFrame reads through WaitFirst.
    if (!first_) first_ = now;
    // Converts the age from microseconds to milliseconds: 23500 µs becomes 23.5 ms.
    ages_.push_back(simphones::TimeStripAgeMicros(stamp) / 1000.0);
    changed_.notify_all();
  }
  bool WaitFirst(Clock::time_point& at) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, 5s, [this] { return first_.has_value(); })) return false;
    at = *first_;
    return true;
  }
  // Returns a copy taken under the lock, so the caller can sort it while frames keep arriving.
  std::vector<double> ages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ages_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Clock::time_point> first_;
  std::vector<double> ages_;
};

// Plays the stamped phone for a fixed 5 s, then takes the median frame age, measured from capture
// to being in the 444x732 buffer.
double PipelineLatency(simphones::PhoneFarm& farm, uint16_t port) {
  Waiter waiter;
  StampDisplay display;
  display.setDstFormat(-1, kShownWidth, kShownHeight, 0);
  SWPlayer player;
  player.setDataSource(Source(&waiter, port, "LAT"));
  player.setDisplay(&display);
  player.start();
  std::this_thread::sleep_for(5s);
  player.stop();
  std::vector<double> ages = display.ages();
  // Drops the first ten frames, so 100 frames leave 90. With ten or fewer frames, all are kept.
  if (ages.size() > 10) ages.erase(ages.begin(), ages.begin() + 10);  // start-up frames
  std::printf("phone->screen: %zu frames, median %.2f ms, max %.2f ms\n", ages.size(), Median(ages),
              ages.empty() ? 0.0 : *std::max_element(ages.begin(), ages.end()));
  return Median(ages);
}

// The same frames drawn, encoded, decoded with bare libavcodec and scaled,
// one after the other on this thread.
double Floor() {
  // Measures 120 frames at the same native size, rate, bitrate and shown size as the streaming
  // run.
  const viewerbench::Floor floor =
      viewerbench::MeasureFloor(kNativeWidth, kNativeHeight, 20, 4096, kShownWidth, kShownHeight, 120);
  std::printf("floor (draw+encode+bare decode+scale, one thread): %zu frames, median %.2f ms (decode+scale %.2f ms)\n",
              floor.frames, floor.medianMs, floor.decodeScaleMs);
  return floor.medianMs;
}

// Eight starts, each with a new player, display and source, so each one times a fresh start. A
// start with no frame within 5 s is left out of the median.
double FirstFrame(uint16_t port) {
  std::vector<double> times;
  for (int i = 0; i < 8; ++i) {
    Waiter waiter;
    StampDisplay display;
    display.setDstFormat(-1, kShownWidth, kShownHeight, 0);
    SWPlayer player;
    player.setDataSource(Source(&waiter, port, "LAT"));
    player.setDisplay(&display);
    const auto start = Clock::now();
    player.start();
    Clock::time_point first;
    if (display.WaitFirst(first)) times.push_back(Ms(first - start));
    player.stop();
  }
  std::printf("first frame after start(): median %.1f ms over %zu starts\n", Median(times), times.size());
  return Median(times);
}

// Arrival times of touches at the phones, by phone code.
class Arrivals {
 public:
  // Any touch line counts, down or up. Only the latest time per phone is kept, so the map's size
  // is the number of distinct phones.
  void Record(const std::string& code, const std::string& line) {
    if (line.find("\"kind\":\"touch\"") == std::string::npos) return;
    const auto now = Clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    at_[code] = now;
    changed_.notify_all();
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    at_.clear();
  }
  // Waits up to 2 s for at least `phones` entries, then hands back a copy of the whole map.
  bool WaitFor(size_t phones, std::map<std::string, Clock::time_point>& at) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, 2s, [&] { return at_.size() >= phones; })) return false;
    at = at_;
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Clock::time_point> at_;
};

// Drives data sources directly, with no player or display. It connects one source per code, then
// sends rounds of touches and times the last arrival.
void Clicks(simphones::PhoneFarm& farm, Arrivals& arrivals, const std::vector<std::string>& codes, int rounds,
            const char* title) {
  std::vector<std::shared_ptr<SWDataSource>> sources;
  std::vector<std::unique_ptr<Waiter>> waiters;
  for (const auto& code : codes) {
    waiters.push_back(std::make_unique<Waiter>());
    sources.push_back(Source(waiters.back().get(), farm.PortOf(code), code));
    sources.back()->start();
  }
  for (auto& w : waiters) w->WaitConnected();
  std::vector<double> lasts;
  const int x[] = {100}, y[] = {200};
  const float p[] = {0.0f};
  for (int round = 0; round < rounds; ++round) {
    arrivals.Clear();
    const auto start = Clock::now();
    // Down and up alternate by round, so each phone gets a matching press and release: one pointer
    // at (100, 200) with pressure 0. The sources are sent to in turn, so the last phone's time
    // includes the sends to all earlier ones.
    for (auto& source : sources) source->sendTouchEvent(round % 2 ? SW_TOUCH_UP : SW_TOUCH_DOWN, 1, x, y, p);
    std::map<std::string, Clock::time_point> at;
    // A round in which not every phone logs within 2 s is left out of the median.
    if (!arrivals.WaitFor(codes.size(), at)) continue;
    Clock::time_point last = start;
    // Starting from `start` keeps the result at zero or above; the largest arrival time wins.
    for (auto& [code, when] : at) last = std::max(last, when);
    lasts.push_back(Ms(last - start));
    // The pause gives this round's late lines time to land before the next Clear.
    std::this_thread::sleep_for(5ms);
  }
  for (auto& source : sources) source->stop();
  std::printf("%s: median %.3f ms over %zu clicks\n", title, Median(lasts), lasts.size());
}

}  // namespace

int main() {
  SWRuntime::getInstance()->init(0, "./");
  simphones::PhoneFarm farm;
  Arrivals arrivals;
  farm.SetInputObserver([&](const std::string& code, const std::string& line) { arrivals.Record(code, line); });
  // Only this phone draws the time strip. Its port serves both PipelineLatency and FirstFrame.
  const uint16_t port = farm.AddPhone(Seed("LAT", true));
  std::vector<std::string> sixteen;
  for (int i = 0; i < 16; ++i) {
    sixteen.push_back("SYNC" + std::to_string(i));
    farm.AddPhone(Seed(sixteen.back(), false));
  }

  // The floor runs first, in this thread, before any player streams.
  const double floor = Floor();
  const double pipeline = PipelineLatency(farm, port);
  // If the floor measured 0, the ratio is printed as 0 instead of dividing by zero.
  std::printf("ratio to floor: %.2fx (goal <= 1.2x), phone->screen goal <= 30 ms\n",
              floor > 0 ? pipeline / floor : 0.0);
  FirstFrame(port);
  std::printf("  (goal <= 500 ms)\n");
  // 200 rounds to one phone, then 100 rounds to all sixteen sync phones.
  Clicks(farm, arrivals, {"SYNC0"}, 200, "click->phone");
  std::printf("  (goal <= 5 ms)\n");
  Clicks(farm, arrivals, sixteen, 100, "one click to 16 phones, last arrival");
  std::printf("  (goal: all within 10 ms)\n");
  farm.StopAll();
  // Runs only after every player and source above has stopped.
  SWRuntime::getInstance()->deinit();
  return 0;
}
