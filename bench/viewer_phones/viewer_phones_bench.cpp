// The viewer with many phones: N simulated phones, in a process of their
// own, play through the real SDK into N displays at each video level, for
// N = 1, 4, 8 and 16. Per level and N it prints phone->screen median and
// p95 (capture time painted into each frame), frames per second delivered
// per phone, time to the first frame, the client's CPU per phone beside
// bare decode+scale, the phones' CPU, and, at 720x1280 with 16 phones,
// click->phone while everything plays. It names the likely source of the
// tail, and writes viewer_phones.csv and viewer_phones.png.
//
// viewer_phones_bench [--seconds S] [--out DIR]
// (--host N W H is the phones' process, started by the driver itself.)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "chart.h"
#include "floor.h"
#include "phone_host.h"
#include "phones/time_strip.h"
#include "swplay/swplay.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using viewerbench::Percentile;

constexpr int kShownWidth = 444;
constexpr int kShownHeight = 732;
constexpr int kPhoneCounts[] = {1, 4, 8, 16};

struct Level {
  const char* name;
  int width, height, fps, bitrate;
};
constexpr Level kLevels[] = {
    {"720x1280@20", 720, 1280, 20, 4096}, {"576x1024@20", 576, 1024, 20, 2048}, {"288x512@10", 288, 512, 10, 512}};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Busy and total jiffies of the whole machine, from /proc/stat.
std::pair<double, double> MachineJiffies() {
  std::ifstream stat("/proc/stat");
  std::string cpu;
  double busy = 0, total = 0, value = 0;
  stat >> cpu;
  for (int field = 0; field < 10 && stat >> value; ++field) {
    total += value;
    if (field != 3 && field != 4) busy += value;  // idle and iowait
  }
  return {busy, total};
}

double CpuSecondsOfThisProcess() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Reads the capture time out of every frame it is handed (render thread).
class StampDisplay : public VideoDisplayWinBase {
 public:
  explicit StampDisplay(int nativeHeight) : nativeHeight_(nativeHeight) {}
  void OnFrameReady() override {
    const auto now = Clock::now();
    lockFrameBuffer();
    const uint32_t stamp = getFrameBuffer() ? simphones::ReadTimeStrip(getFrameBuffer(), getFrameWidth(),
                                                                       getFrameHeight(), simphones::kTimeStripRows,
                                                                       nativeHeight_)
                                            : 0;
    unlockFrameBuffer();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!first_) first_ = now;
    ++frames_;
    if (recording_) ages_.push_back(simphones::TimeStripAgeMicros(stamp) / 1000.0);
  }
  std::optional<Clock::time_point> first() {
    std::lock_guard<std::mutex> lock(mutex_);
    return first_;
  }
  void Record(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    recording_ = on;
    if (on) {
      ages_.clear();
      frames_ = 0;
    }
  }
  std::vector<double> ages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ages_;
  }
  int frames() {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
  }

 private:
  const int nativeHeight_;
  std::mutex mutex_;
  std::optional<Clock::time_point> first_;
  std::vector<double> ages_;
  int frames_ = 0;
  bool recording_ = false;
};

// Touch arrivals reported by the phones' process.
class Arrivals {
 public:
  void Record(const std::string& code, int64_t micros) {
    std::lock_guard<std::mutex> lock(mutex_);
    last_[code] = micros;
    changed_.notify_all();
  }
  std::optional<int64_t> WaitNewer(const std::string& code, int64_t after) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, 2s, [&] { return last_.count(code) && last_[code] > after; })) return std::nullopt;
    return last_[code];
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, int64_t> last_;
};

int64_t SteadyMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

struct Row {
  std::string level;
  int phones = 0;
  int targetFps = 0;
  viewerbench::Floor floor;
  std::vector<double> ages;
  double fpsMean = 0, fpsMin = 0;
  double firstFrameMs = 0;
  double clientCpuPerPhone = 0;  // share of one core
  double bareCpuPerPhone = 0;
  double phonesCpu = 0;  // cores
  double machineBusy = 0;  // share of all cores, everyone's work included
  std::optional<double> clickMs;
  int connected = 0;
};

double ClicksWhilePlaying(SWDataSource& source, Arrivals& arrivals, const std::string& code) {
  std::vector<double> times;
  const int x[] = {100}, y[] = {200};
  const float p[] = {0.0f};
  for (int i = 0; i < 60; ++i) {
    const int64_t sent = SteadyMicros();
    source.sendTouchEvent(i % 2 ? SW_TOUCH_UP : SW_TOUCH_DOWN, 1, x, y, p);
    if (auto at = arrivals.WaitNewer(code, sent)) times.push_back(double(*at - sent) / 1000.0);
    std::this_thread::sleep_for(15ms);
  }
  return Percentile(times, 0.5);
}

Row Measure(const std::string& program, const Level& level, int phones, const viewerbench::Floor& floor,
            std::chrono::seconds seconds) {
  Row row;
  row.level = level.name;
  row.phones = phones;
  row.targetFps = level.fps;
  row.floor = floor;
  row.bareCpuPerPhone = floor.decodeScaleMs * level.fps / 1000.0;
  Arrivals arrivals;
  viewerbench::PhoneHost host(program, phones, level.width, level.height,
                              [&](const std::string& code, int64_t micros) { arrivals.Record(code, micros); });
  if (int(host.ports().size()) != phones) {
    std::fprintf(stderr, "the phones' process did not start\n");
    return row;
  }
  VideoLevel table;
  table.width = level.width;
  table.height = level.height;
  table.fps = level.fps;
  table.bitrate = level.bitrate;
  table.gop = level.fps * 4;
  std::vector<std::unique_ptr<StampDisplay>> displays;
  std::vector<std::unique_ptr<SWPlayer>> players;
  const auto start = Clock::now();
  for (int i = 0; i < phones; ++i) {
    auto source = std::make_shared<SWDataSource>(SWRuntime::getInstance()->obtainID(), nullptr);
    source->setLoginParams("127.0.0.1", host.ports()[size_t(i)], 1, "bench", viewerbench::PhoneCode(i), 0);
    source->setVideoLevels(&table, 1);
    source->setVideoLevel(0);
    displays.push_back(std::make_unique<StampDisplay>(level.height));
    displays.back()->setDstFormat(-1, kShownWidth, kShownHeight, 0);
    players.push_back(std::make_unique<SWPlayer>());
    players.back()->setDataSource(source);
    players.back()->setDisplay(displays.back().get());
    players.back()->start();
  }
  std::vector<double> firsts;
  const auto firstDeadline = Clock::now() + 10s;
  while (Clock::now() < firstDeadline && int(firsts.size()) < phones) {
    firsts.clear();
    for (auto& d : displays)
      if (auto at = d->first()) firsts.push_back(Ms(*at - start));
    std::this_thread::sleep_for(5ms);
  }
  row.connected = int(firsts.size());
  row.firstFrameMs = Percentile(firsts, 0.5);
  std::this_thread::sleep_for(1s);  // start-up frames and key frames pass

  for (auto& d : displays) d->Record(true);
  const double cpuBefore = CpuSecondsOfThisProcess(), hostBefore = host.CpuSeconds();
  const auto machineBefore = MachineJiffies();
  const auto windowStart = Clock::now();
  std::this_thread::sleep_for(seconds);
  const double elapsed = Ms(Clock::now() - windowStart) / 1000.0;
  const double cpu = CpuSecondsOfThisProcess() - cpuBefore, hostCpu = host.CpuSeconds() - hostBefore;
  for (auto& d : displays) d->Record(false);
  const auto machineAfter = MachineJiffies();
  if (machineAfter.second > machineBefore.second)
    row.machineBusy = (machineAfter.first - machineBefore.first) / (machineAfter.second - machineBefore.second);

  row.fpsMin = 1e9;
  for (auto& d : displays) {
    const std::vector<double> ages = d->ages();
    row.ages.insert(row.ages.end(), ages.begin(), ages.end());
    const double fps = double(ages.size()) / elapsed;
    row.fpsMean += fps / phones;
    row.fpsMin = std::min(row.fpsMin, fps);
  }
  row.clientCpuPerPhone = cpu / elapsed / phones;
  row.phonesCpu = hostCpu / elapsed;
  if (level.width == 720 && phones == 16)
    row.clickMs = ClicksWhilePlaying(*players[0]->getDataSource(), arrivals, viewerbench::PhoneCode(0));
  for (auto& player : players) player->stop();
  return row;
}

// The most likely source of the tail from what the run shows.
std::string TailSource(const Row& row, unsigned cores) {
  const double median = Percentile(row.ages, 0.5), p95 = Percentile(row.ages, 0.95);
  const double ours = row.clientCpuPerPhone * row.phones + row.phonesCpu;
  if (ours >= 0.85 * cores)
    return "CPU saturated by the viewer and its phones: decoder/renderer threads wait for a core (thread wake-ups)";
  if (row.machineBusy >= 0.85) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "CPU saturated by the machine (%.0f%% of all cores busy, %.1f cores ours): threads wait for a core",
                  row.machineBusy * 100, ours);
    return text;
  }
  if (row.fpsMean < 0.9 * row.targetFps)
    return row.phonesCpu >= 0.85 * cores / 2
               ? "frames missing: the phones cannot keep their rate (encoders short of CPU)"
               : "frames missing: the newest-wins slot replaced pictures the renderer had not taken";
  if (p95 - median > 2 * std::max(1.0, median - row.floor.medianMs))
    return "jitter: pictures queue behind others on the shared cores (queueing), not in the SDK's hand-over";
  return "none to speak of: p95 within reach of the median";
}

void PrintRow(const Row& row, unsigned cores) {
  const double median = Percentile(row.ages, 0.5), p95 = Percentile(row.ages, 0.95);
  std::printf("  %-12s %3d | %7.1f %7.1f %7.1f | %6.1f %6.1f/%-3d | %7.0f | %6.1f%% %6.1f%% %5.2fx | %5.2f | %s\n",
              row.level.c_str(), row.phones, row.floor.medianMs, median, p95, row.fpsMean, row.fpsMin, row.targetFps,
              row.firstFrameMs, row.clientCpuPerPhone * 100, row.bareCpuPerPhone * 100,
              row.bareCpuPerPhone > 0 ? row.clientCpuPerPhone / row.bareCpuPerPhone : 0.0, row.phonesCpu,
              row.connected == row.phones ? "" : "(not every phone played)");
  std::printf("  %-16s tail: %s\n", "", TailSource(row, cores).c_str());
  if (row.clickMs) std::printf("  %-16s click->phone while %d phones play: %.2f ms (goal <= 2 ms)\n", "", row.phones,
                               *row.clickMs);
}

void PrintGoals(const std::vector<Row>& rows) {
  std::printf("goals:\n");
  for (const Row& row : rows) {
    const double median = Percentile(row.ages, 0.5), p95 = Percentile(row.ages, 0.95);
    if (row.phones == 1 && row.floor.medianMs > 0)
      std::printf("  %-12s 1 phone: median %.2fx floor (goal <= 1.2x), p95 %.2fx floor (goal <= 2x)\n",
                  row.level.c_str(), median / row.floor.medianMs, p95 / row.floor.medianMs);
    if (row.phones == 16 && row.level == "576x1024@20")
      std::printf("  %-12s 16 phones: median %.1f ms (goal <= 12), p95 %.1f ms (goal <= 30), slowest phone %.1f of "
                  "%d fps (goal: full rate)\n",
                  row.level.c_str(), median, p95, row.fpsMin, row.targetFps);
  }
  double worst = 0;
  for (const Row& row : rows)
    if (row.bareCpuPerPhone > 0) worst = std::max(worst, row.clientCpuPerPhone / row.bareCpuPerPhone);
  std::printf("  client CPU per phone: at most %.2fx bare decode+scale (goal <= 2x)\n", worst);
}

void WriteCsv(const std::vector<Row>& rows, const std::string& path) {
  std::ofstream csv(path);
  csv << "level,phones,floor_ms,median_ms,p95_ms,fps_mean,fps_min,fps_target,first_frame_ms,"
         "client_cpu_per_phone,bare_cpu_per_phone,phones_cpu_cores,click_ms\n";
  for (const Row& r : rows) {
    csv << r.level << ',' << r.phones << ',' << r.floor.medianMs << ',' << Percentile(r.ages, 0.5) << ','
        << Percentile(r.ages, 0.95) << ',' << r.fpsMean << ',' << r.fpsMin << ',' << r.targetFps << ','
        << r.firstFrameMs << ',' << r.clientCpuPerPhone << ',' << r.bareCpuPerPhone << ',' << r.phonesCpu << ','
        << (r.clickMs ? std::to_string(*r.clickMs) : "") << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--host") == 0)
    return viewerbench::RunPhoneHost(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  int seconds = 5;
  std::string out = ".";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
  }
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return 1;
  const std::string program(self, size_t(length));
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());

  SWRuntime::getInstance()->init(0, "./");
  std::printf("phones in their own process; shown at %dx%d; %d s per run; %u cores\n", kShownWidth, kShownHeight,
              seconds, cores);
  std::printf("  %-12s %3s | %7s %7s %7s | %6s %10s | %7s | %7s %7s %6s | %5s\n", "level", "N", "floor", "median",
              "p95", "fps", "min/goal", "first", "cpu/ph", "bare", "ratio", "phones");
  std::printf("  %-12s %3s | %23s | %17s | %7s | %22s | %5s\n", "", "", "phone->screen ms", "per phone", "ms",
              "client CPU per phone", "cores");
  std::vector<Row> rows;
  std::vector<viewerbench::Distribution> chart;
  for (const Level& level : kLevels) {
    const viewerbench::Floor floor = viewerbench::MeasureFloor(level.width, level.height, level.fps, level.bitrate, kShownWidth,
                                                               kShownHeight);
    for (int phones : kPhoneCounts) {
      rows.push_back(Measure(program, level, phones, floor, std::chrono::seconds(seconds)));
      PrintRow(rows.back(), cores);
      std::fflush(stdout);
      chart.push_back({level.name, phones, floor.medianMs, rows.back().ages});
    }
  }
  PrintGoals(rows);
  WriteCsv(rows, out + "/viewer_phones.csv");
  viewerbench::DrawChart(chart, out + "/viewer_phones.png");
  std::printf("wrote %s/viewer_phones.csv and %s/viewer_phones.png\n", out.c_str(), out.c_str());
  SWRuntime::getInstance()->deinit();
  return 0;
}
