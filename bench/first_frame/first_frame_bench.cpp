// The viewer's first frame alone: SWPlayer::start() to the first frame in a
// 444x732 display, against simulated phones on loopback, with the viewer's
// four video levels; then 16 players started together, until the last of
// them has its first frame. Each start also shows how long the connection
// (start -> onConnected) took. The process's first start, which also loads
// the codec libraries, is shown apart. Prints median and p95 beside the
// goals with a met/NOT MET verdict and the load the run saw; asserts nothing.
//
//   first_frame_bench [starts per level]      (default 20)
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "phones/phone_farm.h"
#include "../bench_stats.h"
#include "swplay/swplay.h"
#include "video_levels.h"

namespace {

using benchstats::Percentile;

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double kGoalP95Ms = 150;
constexpr double kGoalSixteenMs = 400;
constexpr int kSixteen = 16;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One point in time, set once, awaited by the bench.
class Moment {
 public:
  void Set() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!at_) at_ = Clock::now();
    changed_.notify_all();
  }
  std::optional<Clock::time_point> Wait(Clock::duration limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, limit, [this] { return at_.has_value(); });
    return at_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Clock::time_point> at_;
};

class Listener : public SWDataSourceListener {
 public:
  void onConnected() override { connected.Set(); }
  Moment connected;
};

class Display : public VideoDisplayWinBase {
 public:
  Display() { setDstFormat(-1, 444, 732, 0); }
  void OnFrameReady() override { first.Set(); }
  Moment first;
};

// One viewer's player on one phone, started at once.
struct Viewer {
  Listener listener;
  Display display;
  SWPlayer player;
  Clock::time_point started;

  Viewer(uint16_t port, const std::string& code, const VideoLevel (&levels)[skylet::kVideoLevelCount], int level) {
    auto source = std::make_shared<SWDataSource>(SWRuntime::getInstance()->obtainID(), &listener);
    source->setLoginParams("127.0.0.1", port, 1, "bench", code, 0);
    source->setVideoLevels(levels, skylet::kVideoLevelCount);
    source->setVideoLevel(level);
    source->setBusinessType(1);
    player.setDataSource(source);
    player.setDisplay(&display);
  }
  void Start() {
    started = Clock::now();
    player.start();
  }
  ~Viewer() { player.stop(); }
};

std::string Code(int i) { return "FF" + std::to_string(10000 + i); }

simphones::PhoneSeed Seed(const std::string& code) {
  simphones::PhoneSeed seed;
  seed.padCode = code;
  seed.userId = "1";
  seed.sessionId = "bench";
  return seed;
}

}  // namespace

int main(int argc, char** argv) {
  const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  SWRuntime::getInstance()->init(0, "./");
  std::printf("load average at the start: %s\n", benchstats::LoadAverage().c_str());
  simphones::PhoneFarm farm;
  std::vector<uint16_t> ports;
  for (int i = 0; i < kSixteen; ++i) ports.push_back(farm.AddPhone(Seed(Code(i))));
  VideoLevel levels[skylet::kVideoLevelCount];
  skylet::InitVideoLevels(levels);

  // The process's first start also loads the codec libraries (the SDK loads
  // them beside its first connection): shown apart, as a viewer has it.
  {
    Viewer viewer(ports[0], Code(0), levels, 2);
    viewer.Start();
    const auto first = viewer.display.first.Wait(5s);
    std::printf("first start of the process, libraries loaded with it: %.1f ms\n",
                first ? Ms(*first - viewer.started) : -1.0);
  }
  std::printf("start() -> first frame in a 444x732 display, %d starts a level (goal p95 <= %.0f ms):\n", starts,
              kGoalP95Ms);
  for (int level = 0; level < skylet::kVideoLevelCount; ++level) {
    std::vector<double> firsts, connects;
    int missed = 0;
    for (int i = 0; i < starts; ++i) {
      Viewer viewer(ports[0], Code(0), levels, level);
      viewer.Start();
      const auto first = viewer.display.first.Wait(5s);
      const auto connected = viewer.listener.connected.Wait(0s);
      if (!first) {
        ++missed;
        continue;
      }
      firsts.push_back(Ms(*first - viewer.started));
      if (connected) connects.push_back(Ms(*connected - viewer.started));
    }
    const double p95 = Percentile(firsts, 0.95);
    std::printf("  level %d (%dx%d@%d): median %6.1f ms, p95 %6.1f ms, max %6.1f ms; connected after %5.1f ms%s: %s\n",
                level, levels[level].width, levels[level].height, levels[level].fps, Percentile(firsts, 0.5), p95,
                Percentile(firsts, 1), Percentile(connects, 0.5),
                missed ? (", " + std::to_string(missed) + " without a frame in 5 s").c_str() : "",
                !missed && p95 <= kGoalP95Ms ? "met" : "NOT MET");
  }

  std::printf("%d players started together, until the last has its first frame (goal p95 <= %.0f ms):\n", kSixteen,
              kGoalSixteenMs);
  for (int level = 0; level < skylet::kVideoLevelCount; ++level) {
    std::vector<double> lasts;
    for (int round = 0; round < std::max(3, starts / 4); ++round) {
      std::vector<std::unique_ptr<Viewer>> viewers;
      for (int i = 0; i < kSixteen; ++i) viewers.push_back(std::make_unique<Viewer>(ports[size_t(i)], Code(i), levels, level));
      const Clock::time_point begun = Clock::now();
      for (auto& v : viewers) v->Start();
      Clock::time_point last = begun;
      bool all = true;
      for (auto& v : viewers) {
        const auto first = v->display.first.Wait(5s);
        if (!first) all = false;
        else last = std::max(last, *first);
      }
      if (all) lasts.push_back(Ms(last - begun));
    }
    const double p95 = Percentile(lasts, 0.95);
    const size_t rounds = size_t(std::max(3, starts / 4));
    std::printf("  level %d: median %6.1f ms, p95 %6.1f ms over %zu of %zu rounds: %s\n", level,
                Percentile(lasts, 0.5), p95, lasts.size(), rounds,
                lasts.size() == rounds && p95 <= kGoalSixteenMs ? "met" : "NOT MET");
  }
  std::printf("load average at the end: %s\n", benchstats::LoadAverage().c_str());
  farm.StopAll();
  SWRuntime::getInstance()->deinit();
  return 0;
}
