// The viewer with many phones: N simulated phones, in a process of their
// own, play through the real SDK into N displays at each video level, for
// N = 1, 4, 8 and 16; the displays are painted by one UI thread as the
// viewer's video view is. Per level and N it prints phone->screen median and
// p95 (capture time painted into each frame), frames per second painted per
// phone, time to the first frame, the client's CPU per phone beside bare
// decode+scale and beside the phones' own CPU per phone, the client's CPU
// split by thread (video threads, the session loop with its wake-ups a
// frame, the UI thread), each frame's way split into its stages (phone and
// socket, packet queue, decode, hand-over to scaling, scale, paint) and, at
// 720x1280 with 16 phones, click->phone while everything plays. From the
// stages it names where the tail comes from, prints every figure beside its
// goal and the load the run saw, and writes viewer_phones.csv and
// viewer_phones.png. With four cores or more the phones run on half of them
// and the viewer on the other half, so that their drawing and encoding do
// not take the viewer's share.
//
// viewer_phones_bench [--seconds S] [--out DIR] [--level 576x1024@20]
// (--host N W H is the phones' process, started by the driver itself.)
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

#include "../bench_stats.h"
#include "chart.h"
#include "core_split.h"
#include "painted_display.h"
#include "floor.h"
#include "phone_host.h"
#include "phones/time_strip.h"
#include "swplay/swplay.h"
#include "thread_cpu.h"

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
  std::vector<viewerbench::Stages> stages;
  double fpsMean = 0, fpsMin = 0;
  double firstFrameMs = 0;
  double clientCpuPerPhone = 0;  // share of one core
  double bareCpuPerPhone = 0;
  double phonesCpuPerPhone = 0;
  // The client's CPU per phone by thread (share of one core): video threads,
  // the session loop, the UI thread; the rest is every other thread.
  double videoCpuPerPhone = 0, loopCpuPerPhone = 0, uiCpuPerPhone = 0;
  double loopWakeUpsPerFrame = 0;
  double machineBusy = 0;  // share of all cores, everyone's work included
  std::vector<double> clicks;
  int connected = 0;
};

// Notes the session loop's thread, where the SDK's listener calls come.
class LoopWitness : public SWDataSourceListener {
 public:
  void onConnected() override { thread = viewerbench::CurrentThreadId(); }
  std::atomic<pid_t> thread{0};
};

// The CPU seconds so far of each thread named.
double CpuSecondsOf(const std::vector<pid_t>& threads) {
  double sum = 0;
  for (pid_t thread : threads) sum += viewerbench::ThreadCpuSeconds(thread);
  return sum;
}

std::vector<double> ClicksWhilePlaying(SWDataSource& source, Arrivals& arrivals, const std::string& code) {
  std::vector<double> times;
  const int x[] = {100}, y[] = {200};
  const float p[] = {0.0f};
  for (int i = 0; i < 60; ++i) {
    const int64_t sent = SteadyMicros();
    source.sendTouchEvent(i % 2 ? SW_TOUCH_UP : SW_TOUCH_DOWN, 1, x, y, p);
    if (auto at = arrivals.WaitNewer(code, sent)) times.push_back(double(*at - sent) / 1000.0);
    std::this_thread::sleep_for(15ms);
  }
  return times;
}

Row Measure(const std::string& program, const Level& level, int phones, const viewerbench::Floor& floor,
            std::chrono::seconds seconds, const cpu_set_t& phoneCores) {
  Row row;
  row.level = level.name;
  row.phones = phones;
  row.targetFps = level.fps;
  row.floor = floor;
  row.bareCpuPerPhone = floor.decodeScaleMs * level.fps / 1000.0;
  Arrivals arrivals;
  viewerbench::PhoneHost host(program, phones, level.width, level.height, phoneCores,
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
  LoopWitness loop;
  viewerbench::UiThread ui;
  std::vector<std::unique_ptr<viewerbench::PaintedDisplay>> displays;
  std::vector<std::unique_ptr<SWPlayer>> players;
  const int64_t start = SteadyMicros();
  for (int i = 0; i < phones; ++i) {
    auto source = std::make_shared<SWDataSource>(SWRuntime::getInstance()->obtainID(), &loop);
    source->setLoginParams("127.0.0.1", host.ports()[size_t(i)], 1, "bench", viewerbench::PhoneCode(i), 0);
    source->setVideoLevels(&table, 1);
    source->setVideoLevel(0);
    displays.push_back(std::make_unique<viewerbench::PaintedDisplay>(ui, level.height));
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
      if (auto at = d->firstPaintMicros()) firsts.push_back(double(*at - start) / 1000.0);
    std::this_thread::sleep_for(5ms);
  }
  row.connected = int(firsts.size());
  row.firstFrameMs = Percentile(firsts, 0.5);
  std::this_thread::sleep_for(1s);  // start-up frames and key frames pass

  for (auto& d : displays) d->Record(true);
  std::vector<pid_t> videoThreads;
  for (auto& d : displays) videoThreads.push_back(d->videoThreadId());
  const double videoBefore = CpuSecondsOf(videoThreads), loopBefore = CpuSecondsOf({loop.thread}),
               uiBefore = CpuSecondsOf({ui.threadId()});
  const long loopWakeUpsBefore = viewerbench::ThreadWakeUps(loop.thread);
  const double cpuBefore = CpuSecondsOfThisProcess(), hostBefore = host.CpuSeconds();
  const auto machineBefore = MachineJiffies();
  const auto windowStart = Clock::now();
  std::this_thread::sleep_for(seconds);
  const double elapsed = Ms(Clock::now() - windowStart) / 1000.0;
  const double cpu = CpuSecondsOfThisProcess() - cpuBefore, hostCpu = host.CpuSeconds() - hostBefore;
  row.videoCpuPerPhone = (CpuSecondsOf(videoThreads) - videoBefore) / elapsed / phones;
  row.loopCpuPerPhone = (CpuSecondsOf({loop.thread}) - loopBefore) / elapsed / phones;
  row.uiCpuPerPhone = (CpuSecondsOf({ui.threadId()}) - uiBefore) / elapsed / phones;
  const double framesSent = elapsed * level.fps * phones;
  row.loopWakeUpsPerFrame = double(viewerbench::ThreadWakeUps(loop.thread) - loopWakeUpsBefore) / framesSent;
  for (auto& d : displays) d->Record(false);
  const auto machineAfter = MachineJiffies();
  if (machineAfter.second > machineBefore.second)
    row.machineBusy = (machineAfter.first - machineBefore.first) / (machineAfter.second - machineBefore.second);

  row.fpsMin = 1e9;
  for (auto& d : displays) {
    const std::vector<viewerbench::Stages> frames = d->frames();
    for (const auto& frame : frames) row.ages.push_back(frame.total);
    row.stages.insert(row.stages.end(), frames.begin(), frames.end());
    const double fps = double(frames.size()) / elapsed;
    row.fpsMean += fps / phones;
    row.fpsMin = std::min(row.fpsMin, fps);
  }
  row.clientCpuPerPhone = cpu / elapsed / phones;
  row.phonesCpuPerPhone = hostCpu / elapsed / phones;
  if (level.width == 720 && phones == 16)
    row.clicks = ClicksWhilePlaying(*players[0]->getDataSource(), arrivals, viewerbench::PhoneCode(0));
  for (auto& player : players) player->stop();
  ui.Stop();
  return row;
}

struct StageColumn {
  const char* name;
  const char* cause;  // what makes this stage's tail
  double viewerbench::Stages::*field;
};
constexpr StageColumn kStageColumns[] = {
    {"phone+socket", "the phones' side: drawing, encoding and the socket up to the SDK's read",
     &viewerbench::Stages::wire},
    {"queued", "packets wait for their video thread (its wake-up, or it is still busy with the frame before)",
     &viewerbench::Stages::queued},
    {"decode", "decoding stretched by other threads on the same cores", &viewerbench::Stages::decode},
    {"hand-over", "the video thread between decoding and scaling (preempted)", &viewerbench::Stages::handOver},
    {"scale", "scaling stretched by other threads on the same cores", &viewerbench::Stages::scale},
    {"paint", "paint scheduling: the UI thread's wake-up and its queue of displays", &viewerbench::Stages::paint},
};

double StagePercentile(const Row& row, const StageColumn& column, double fraction) {
  std::vector<double> values;
  values.reserve(row.stages.size());
  for (const auto& frame : row.stages) values.push_back(frame.*column.field);
  return Percentile(values, fraction);
}

// The stages' medians and p95s, in ms.
std::string StageSplit(const Row& row) {
  std::string text;
  for (const StageColumn& column : kStageColumns) {
    char part[120];
    std::snprintf(part, sizeof part, "%s%s %.2f/%.2f", text.empty() ? "" : ", ", column.name,
                  StagePercentile(row, column, 0.5), StagePercentile(row, column, 0.95));
    text += part;
    if (column.field == &viewerbench::Stages::wire) {
      // What of it is the phone's own work: its drawing and encoding alone
      // (in the floor) and the CPU its process spends per frame.
      std::snprintf(part, sizeof part, " (drawing+encoding %.2f in the floor; phones' CPU %.2f a frame)",
                    row.floor.medianMs - row.floor.decodeScaleMs,
                    row.targetFps > 0 ? row.phonesCpuPerPhone * 1000 / row.targetFps : 0.0);
      text += part;
    }
  }
  return text;
}

// Where the client's CPU goes, per phone.
std::string CpuSplit(const Row& row) {
  char text[240];
  std::snprintf(text, sizeof text,
                "client CPU per phone by thread, %% of a core: video %.2f, session loop %.2f (%.2f wake-ups a "
                "frame), UI (paint) %.2f, rest %.2f",
                row.videoCpuPerPhone * 100, row.loopCpuPerPhone * 100, row.loopWakeUpsPerFrame, row.uiCpuPerPhone * 100,
                (row.clientCpuPerPhone - row.videoCpuPerPhone - row.loopCpuPerPhone - row.uiCpuPerPhone) * 100);
  return text;
}

// Where the tail comes from: the stage that adds most between median and
// p95, and whether the cores were all busy while it did.
std::string TailSource(const Row& row, unsigned cores) {
  if (row.stages.empty()) return "no frames";
  const StageColumn* widest = &kStageColumns[0];
  double widestSpread = -1;
  for (const StageColumn& column : kStageColumns) {
    const double spread = StagePercentile(row, column, 0.95) - StagePercentile(row, column, 0.5);
    if (spread > widestSpread) {
      widestSpread = spread;
      widest = &column;
    }
  }
  const double ours = (row.clientCpuPerPhone + row.phonesCpuPerPhone) * row.phones;
  char text[320];
  std::snprintf(text, sizeof text, "%s (+%.1f ms at p95): %s%s", widest->name, widestSpread, widest->cause,
                row.machineBusy >= 0.85 ? "; the machine's cores were saturated" : "");
  std::string out = text;
  if (ours >= 0.85 * cores) out += "; the viewer and its phones alone use every core";
  if (row.fpsMean < 0.95 * row.targetFps)
    out += row.phonesCpuPerPhone * row.phones >= 0.85 * cores / 2
               ? "; frames missing: the phones cannot keep their rate"
               : "; frames missing: newer pictures replaced ones not yet painted";
  return out;
}

void PrintRow(const Row& row, unsigned cores) {
  const double median = Percentile(row.ages, 0.5), p95 = Percentile(row.ages, 0.95);
  std::printf("  %-12s %3d | %6.1f %7.1f %7.1f | %6.1f %6.1f/%-3d | %6.0f | %6.1f%% %6.1f%% %5.2fx | %6.1f%% | %s\n",
              row.level.c_str(), row.phones, row.floor.medianMs, median, p95, row.fpsMean, row.fpsMin, row.targetFps,
              row.firstFrameMs, row.clientCpuPerPhone * 100, row.bareCpuPerPhone * 100,
              row.bareCpuPerPhone > 0 ? row.clientCpuPerPhone / row.bareCpuPerPhone : 0.0,
              row.phonesCpuPerPhone * 100, row.connected == row.phones ? "" : "(not every phone played)");
  std::printf("  %-16s stages ms median/p95: %s\n", "", StageSplit(row).c_str());
  std::printf("  %-16s %s\n", "", CpuSplit(row).c_str());
  std::printf("  %-16s machine %.0f%% busy; tail: %s\n", "", row.machineBusy * 100, TailSource(row, cores).c_str());
  if (!row.clicks.empty())
    std::printf("  %-16s click->phone while %d phones play: median %.2f ms, p95 %.2f ms (goal <= 2 ms)\n", "",
                row.phones, Percentile(row.clicks, 0.5), Percentile(row.clicks, 0.95));
}

void PrintGoal(bool met, const char* text, const Row& row, unsigned cores) {
  std::printf("  [%s] %s\n", met ? "met" : "NOT MET", text);
  if (!met) {
    std::printf("        stages ms median/p95: %s\n", StageSplit(row).c_str());
    std::printf("        machine %.0f%% busy; client %.1f%%, phones %.1f%% of a core per phone; tail: %s\n",
                row.machineBusy * 100, row.clientCpuPerPhone * 100, row.phonesCpuPerPhone * 100,
                TailSource(row, cores).c_str());
  }
}

void PrintGoals(const std::vector<Row>& rows, unsigned cores) {
  std::printf("goals:\n");
  char text[320];
  for (const Row& row : rows) {
    const double median = Percentile(row.ages, 0.5), p95 = Percentile(row.ages, 0.95);
    if (row.phones == 1 && row.floor.medianMs > 0) {
      const double medianRatio = median / row.floor.medianMs, p95Ratio = p95 / row.floor.medianMs;
      std::snprintf(text, sizeof text,
                    "%s 1 phone: median %.1f ms = %.2fx floor %.1f ms (goal <= 1.2x), p95 %.1f ms = %.2fx floor "
                    "(goal <= 2x; the floor's own p95 on this machine: %.2fx)",
                    row.level.c_str(), median, medianRatio, row.floor.medianMs, p95, p95Ratio,
                    row.floor.p95Ms / row.floor.medianMs);
      PrintGoal(medianRatio <= 1.2 && p95Ratio <= 2, text, row, cores);
    }
    if (row.phones == 16 && (row.level == "576x1024@20" || row.level == "720x1280@20")) {
      std::snprintf(text, sizeof text,
                    "%s 16 phones: median %.1f ms (goal <= 12), p95 %.1f ms (goal <= 20), slowest phone %.1f of %d "
                    "fps (goal: full rate)",
                    row.level.c_str(), median, p95, row.fpsMin, row.targetFps);
      PrintGoal(median <= 12 && p95 <= 20 && row.fpsMin >= 0.95 * row.targetFps, text, row, cores);
    }
    if (!row.clicks.empty()) {
      const double click = Percentile(row.clicks, 0.5);
      std::snprintf(text, sizeof text, "%s %d phones: click->phone median %.2f ms, p95 %.2f ms (goal <= 2 ms)",
                    row.level.c_str(), row.phones, click, Percentile(row.clicks, 0.95));
      PrintGoal(click <= 2, text, row, cores);
    }
  }
  const Row* worst = nullptr;
  for (const Row& row : rows)
    if (row.bareCpuPerPhone > 0 &&
        (!worst || row.clientCpuPerPhone / row.bareCpuPerPhone > worst->clientCpuPerPhone / worst->bareCpuPerPhone))
      worst = &row;
  if (worst) {
    std::snprintf(text, sizeof text,
                  "client CPU per phone: at most %.2fx bare decode+scale, at %s with %d phones (goal <= 1.5x); the "
                  "phones' own: %.1f%% of a core per phone there",
                  worst->clientCpuPerPhone / worst->bareCpuPerPhone, worst->level.c_str(), worst->phones,
                  worst->phonesCpuPerPhone * 100);
    PrintGoal(worst->clientCpuPerPhone <= 1.5 * worst->bareCpuPerPhone, text, *worst, cores);
    std::printf("        %s\n", CpuSplit(*worst).c_str());
  }
}

void WriteCsv(const std::vector<Row>& rows, const std::string& path) {
  std::ofstream csv(path);
  csv << "level,phones,floor_ms,median_ms,p95_ms,fps_mean,fps_min,fps_target,first_frame_ms,"
         "client_cpu_per_phone,bare_cpu_per_phone,phones_cpu_per_phone,machine_busy,click_median_ms,click_p95_ms";
  for (const StageColumn& column : kStageColumns) csv << ',' << column.name << "_median_ms," << column.name << "_p95_ms";
  csv << '\n';
  for (const Row& r : rows) {
    csv << r.level << ',' << r.phones << ',' << r.floor.medianMs << ',' << Percentile(r.ages, 0.5) << ','
        << Percentile(r.ages, 0.95) << ',' << r.fpsMean << ',' << r.fpsMin << ',' << r.targetFps << ','
        << r.firstFrameMs << ',' << r.clientCpuPerPhone << ',' << r.bareCpuPerPhone << ',' << r.phonesCpuPerPhone
        << ',' << r.machineBusy << ',';
    if (!r.clicks.empty()) csv << Percentile(r.clicks, 0.5) << ',' << Percentile(r.clicks, 0.95);
    else csv << ',';
    for (const StageColumn& column : kStageColumns)
      csv << ',' << StagePercentile(r, column, 0.5) << ',' << StagePercentile(r, column, 0.95);
    csv << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--host") == 0)
    return viewerbench::RunPhoneHost(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  int seconds = 5;
  std::string out = ".", only;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
    if (std::strcmp(argv[i], "--level") == 0) only = argv[i + 1];
  }
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return 1;
  const std::string program(self, size_t(length));
  const viewerbench::CoreSplit split = viewerbench::SplitAllowedCores();
  const cpu_set_t& phoneCores = split.phones;
  const unsigned cores = unsigned(std::max(1, CPU_COUNT(&split.viewer)));

  SWRuntime::getInstance()->init(0, "./");
  std::printf("phones in their own process on cores %s, the viewer on %s%s; shown at %dx%d; %d s per run\n",
              viewerbench::CoreList(split.phones).c_str(), viewerbench::CoreList(split.viewer).c_str(),
              split.separate ? "" : " (shared)", kShownWidth, kShownHeight, seconds);
  std::printf("load average at the start: %s\n", benchstats::LoadAverage().c_str());
  std::printf("  %-12s %3s | %6s %7s %7s | %6s %10s | %6s | %7s %7s %6s | %7s\n", "level", "N", "floor", "median",
              "p95", "fps", "min/goal", "first", "client", "bare", "ratio", "phones'");
  std::printf("  %-12s %3s | %22s | %17s | %6s | %22s | %7s\n", "", "", "phone->screen ms", "painted per phone", "ms",
              "CPU per phone (% core)", "own CPU");
  std::vector<Row> rows;
  std::vector<viewerbench::Distribution> chart;
  for (const Level& level : kLevels) {
    if (!only.empty() && only != level.name) continue;
    for (int phones : kPhoneCounts) {
      // The floor just before each row: the pair sees the same moment of a
      // shared machine, and the CPU ratio compares like with like.
      const viewerbench::Floor floor = viewerbench::MeasureFloor(level.width, level.height, level.fps, level.bitrate,
                                                                 kShownWidth, kShownHeight);
      rows.push_back(Measure(program, level, phones, floor, std::chrono::seconds(seconds), phoneCores));
      PrintRow(rows.back(), cores);
      std::fflush(stdout);
      chart.push_back({level.name, phones, floor.medianMs, rows.back().ages});
    }
  }
  std::printf("load average at the end: %s\n", benchstats::LoadAverage().c_str());
  PrintGoals(rows, cores);
  WriteCsv(rows, out + "/viewer_phones.csv");
  viewerbench::DrawChart(chart, out + "/viewer_phones.png");
  std::printf("wrote %s/viewer_phones.csv and %s/viewer_phones.png\n", out.c_str(), out.c_str());
  SWRuntime::getInstance()->deinit();
  return 0;
}
