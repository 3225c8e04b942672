// The viewer's first frame alone: SWPlayer::start() to the first frame in a
// 444x732 display, against simulated phones on loopback, with the viewer's
// four video levels; then 16 players started together, until the last of
// them has its first frame, with the marks each player passed on its way
// (connected, its first shown frame captured by the phone, read, decoded,
// scaled, shown). Each start also shows how long the connection
// (start -> onConnected) took. The process's first start, which also loads
// the codec libraries, is shown apart. The phones run in a process of their
// own; with four cores or more it gets half of them and the players the
// other half, so that the phones' encoding does not take the players'
// share. Prints median and p95 beside the goals with a met/NOT MET verdict,
// the cores each side had and the load the run saw; asserts nothing.
//
//   first_frame_bench [starts per level]      (default 20)
// (--host N W H is the phones' process, started by the bench itself.)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../bench_stats.h"
#include "core_split.h"
#include "phone_host.h"
#include "phones/time_strip.h"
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

Clock::time_point SteadyAt(int64_t micros) { return Clock::time_point(std::chrono::microseconds(micros)); }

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

// The phones' native height: the capture time strip is painted at it.
constexpr int kPhoneHeight = 1280;

class Display : public VideoDisplayWinBase {
 public:
  Display() { setDstFormat(-1, 444, 732, 0); }
  void OnFrameReady() override {
    if (!firstKept_) {
      lockFrameBuffer();
      firstTimes_ = getFrameTimes();
      if (const uint8_t* frame = getFrameBuffer())
        firstStamp_ = simphones::ReadTimeStrip(frame, getFrameWidth(), getFrameHeight(), simphones::kTimeStripRows,
                                               kPhoneHeight);
      unlockFrameBuffer();
      firstKept_ = true;
    }
    first.Set();
  }
  // The first frame's way through the player and the phone's capture time
  // painted into it (low 32 bits of the steady clock in µs); read once
  // first is set.
  const SWFrameTimes& firstTimes() const { return firstTimes_; }
  uint32_t firstStamp() const { return firstStamp_; }
  Moment first;

 private:
  bool firstKept_ = false;  // video thread only
  SWFrameTimes firstTimes_;
  uint32_t firstStamp_ = 0;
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

// The marks a player passes on its way to its first frame, in ms from the
// moment the players were started.
struct Marks {
  double connected = 0, captured = 0, frameRead = 0, decodeBegun = 0, decoded = 0, scaleBegun = 0, scaled = 0, shown = 0;
};
constexpr struct {
  const char* name;
  double Marks::*field;
} kMarks[] = {{"connected", &Marks::connected},
              {"captured", &Marks::captured},
              {"read", &Marks::frameRead},
              {"decoding begun", &Marks::decodeBegun},
              {"decoded", &Marks::decoded},
              {"scaling begun", &Marks::scaleBegun},
              {"scaled", &Marks::scaled},
              {"shown", &Marks::shown}};

// Each player's marks, or nothing when one had no frame within 5 s.
std::optional<std::vector<Marks>> StartTogether(const std::vector<uint16_t>& ports,
                                                const VideoLevel (&levels)[skylet::kVideoLevelCount], int level) {
  std::vector<std::unique_ptr<Viewer>> viewers;
  for (int i = 0; i < kSixteen; ++i)
    viewers.push_back(std::make_unique<Viewer>(ports[size_t(i)], viewerbench::PhoneCode(i), levels, level));
  const Clock::time_point begun = Clock::now();
  for (auto& v : viewers) v->Start();
  std::vector<Marks> marks;
  for (auto& v : viewers) {
    const auto shown = v->display.first.Wait(5s);
    const auto connected = v->listener.connected.Wait(0s);
    if (!shown || !connected) return std::nullopt;
    const SWFrameTimes& times = v->display.firstTimes();
    // The stamp holds the capture's low 32 bits; the frame was read after it.
    const int64_t captured = times.received - int64_t(uint32_t(uint32_t(times.received) - v->display.firstStamp()));
    marks.push_back({Ms(*connected - begun), Ms(SteadyAt(captured) - begun), Ms(SteadyAt(times.received) - begun),
                     Ms(SteadyAt(times.decodeStart) - begun), Ms(SteadyAt(times.decoded) - begun),
                     Ms(SteadyAt(times.scaleStart) - begun), Ms(SteadyAt(times.scaled) - begun), Ms(*shown - begun)});
  }
  return marks;
}

// Where the last player's time went: each mark of the player that passed it
// last, and each player's longest step between two marks.
void PrintSixteenBreakdown(const std::vector<std::vector<Marks>>& rounds) {
  std::string lastMarks, longestSteps;
  for (size_t m = 0; m < std::size(kMarks); ++m) {
    std::vector<double> lasts, steps;
    for (const auto& round : rounds) {
      double last = 0, step = 0;
      for (const Marks& player : round) {
        last = std::max(last, player.*kMarks[m].field);
        step = std::max(step, player.*kMarks[m].field - (m ? player.*kMarks[m - 1].field : 0.0));
      }
      lasts.push_back(last);
      steps.push_back(step);
    }
    char part[160];
    std::snprintf(part, sizeof part, "%s%s %.1f/%.1f", m ? ", " : "", kMarks[m].name, Percentile(lasts, 0.5),
                  Percentile(lasts, 0.95));
    lastMarks += part;
    std::snprintf(part, sizeof part, "%s%s %.1f/%.1f", m ? ", " : "",
                  m ? (std::string(kMarks[m - 1].name) + " -> " + kMarks[m].name).c_str() : "start -> connected",
                  Percentile(steps, 0.5), Percentile(steps, 0.95));
    longestSteps += part;
  }
  std::printf("           last player at each mark, ms median/p95: %s\n", lastMarks.c_str());
  std::printf("           a player's longest step, ms median/p95: %s\n", longestSteps.c_str());
  // What bounds the last player: the phones' side (login answered to the
  // shown frame read, which holds their drawing and encoding) or the
  // client's (read to shown).
  std::vector<double> phones, client;
  for (const auto& round : rounds) {
    double phone = 0, ours = 0;
    for (const Marks& player : round) {
      phone = std::max(phone, player.frameRead - player.connected);
      ours = std::max(ours, player.shown - player.frameRead);
    }
    phones.push_back(phone);
    client.push_back(ours);
  }
  const double phonesP95 = Percentile(phones, 0.95), clientP95 = Percentile(client, 0.95);
  std::printf("           longest phones' part (connected -> read) %.1f/%.1f, client's part (read -> shown) "
              "%.1f/%.1f ms median/p95: bound by the %s\n",
              Percentile(phones, 0.5), phonesP95, Percentile(client, 0.5), clientP95,
              phonesP95 >= clientP95 ? "phones" : "client");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--host") == 0)
    return viewerbench::RunPhoneHost(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return 1;
  const viewerbench::CoreSplit split = viewerbench::SplitAllowedCores();
  viewerbench::PhoneHost host(std::string(self, size_t(length)), kSixteen, 720, 1280, split.phones, nullptr);
  if (host.ports().size() != size_t(kSixteen)) {
    std::fprintf(stderr, "the phones' process did not start\n");
    return 1;
  }
  const std::vector<uint16_t>& ports = host.ports();
  SWRuntime::getInstance()->init(0, "./");
  std::printf("phones in their own process on cores %s, the players on %s%s\n",
              viewerbench::CoreList(split.phones).c_str(), viewerbench::CoreList(split.viewer).c_str(),
              split.separate ? "" : " (shared)");
  std::printf("load average at the start: %s\n", benchstats::LoadAverage().c_str());
  VideoLevel levels[skylet::kVideoLevelCount];
  skylet::InitVideoLevels(levels);

  // The process's first start also loads the codec libraries (the SDK loads
  // them beside its first connection): shown apart, as a viewer has it.
  {
    Viewer viewer(ports[0], viewerbench::PhoneCode(0), levels, 2);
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
      Viewer viewer(ports[0], viewerbench::PhoneCode(0), levels, level);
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
  const size_t rounds = size_t(std::max(3, starts / 4));
  for (int level = 0; level < skylet::kVideoLevelCount; ++level) {
    std::vector<std::vector<Marks>> marks;
    std::vector<double> lasts;
    for (size_t round = 0; round < rounds; ++round) {
      if (auto players = StartTogether(ports, levels, level)) {
        double last = 0;
        for (const Marks& player : *players) last = std::max(last, player.shown);
        lasts.push_back(last);
        marks.push_back(std::move(*players));
      }
    }
    const double p95 = Percentile(lasts, 0.95);
    std::printf("  level %d (%dx%d@%d): median %6.1f ms, p95 %6.1f ms over %zu of %zu rounds: %s\n", level,
                levels[level].width, levels[level].height, levels[level].fps, Percentile(lasts, 0.5), p95,
                lasts.size(), rounds, lasts.size() == rounds && p95 <= kGoalSixteenMs ? "met" : "NOT MET");
    PrintSixteenBreakdown(marks);
  }
  std::printf("load average at the end: %s\n", benchstats::LoadAverage().c_str());
  SWRuntime::getInstance()->deinit();
  return 0;
}
