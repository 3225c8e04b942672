// The main window's tiles while the phones' previews refresh, against a
// cloudsim child: a large preview (5792 x 5792 PNG, 33.5 Mpx, under the pixel
// cap), the same size with a new picture at every refresh, and refused
// previews (one over the pixel cap, one whose data is broken), each window
// run right after a reference window of normal previews in this process,
// in portrait and in landscape. Prints, for each, the UI thread's busy
// share, its longest stall, the peak resident memory and the downloads
// cloudsim served, beside the goals, with a verdict; asserts nothing.
//
// UI busy: the UI thread's CPU time over the wall time. Stall: the longest
// an event posted to the UI thread every 10 ms from another thread waited
// to be handled, as a click or a key would; its own stall leaves out the
// time the UI thread waited on a run queue for a CPU (its schedstat), which
// on a loaded, shared machine is other programs'.
// Peak memory: the process's high-water mark, reset at each window's start.
// Each reference window starts once the previous window's work has
// settled; the refused window once the refused pictures were downloaded.
#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../bench_stats.h"
#include "client_folder.h"
#include "cloudsim_harness.h"
#include "main_wnd.h"
#include "png_fixture.h"
#include "service/service_api.h"
#include "temp_dir.h"
#include "uicore/dispatch.h"
#include "uicore/testhook.h"
#include "workers/preview_refresh.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWindowSeconds = 9;  // six refreshes
constexpr double kBusyGoalPercent = 5;
constexpr double kStallGoalMs = 50;
constexpr double kMemoryGoalMb = 50;
constexpr int kPingMs = 10;
// Before each reference window: what the previous window started has ended.
constexpr int kSettleMs = 4000;
// After refused pictures are given: the next refresh has downloaded them once.
constexpr int kFirstDownloadMs = 3000;

long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  return 0;
}

// Sets the high-water mark back to the resident size now.
bool ResetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return bool(clear);
}

std::string PngOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return std::string(bytes.constData(), size_t(bytes.size()));
}

// A phone's screen drawn at 5792 x 5792: flat colours, as a screen is.
std::string LargeScreen(QColor background, int stripes) {
  QImage image(5792, 5792, QImage::Format_RGB32);
  image.fill(background);
  QPainter painter(&image);
  for (int i = 0; i < stripes; ++i)
    painter.fillRect(0, 400 + i * 700, 5792, 300, QColor::fromHsv((i * 47) % 360, 160, 230));
  painter.setPen(Qt::white);
  QFont font;
  font.setPixelSize(400);
  painter.setFont(font);
  painter.drawText(QRect(0, 0, 5792, 400), Qt::AlignCenter, "12:34:56");
  return PngOf(image);
}

// `head` followed by random bytes up to `size`.
std::string PaddedWithNoise(std::string head, size_t size) {
  std::mt19937 random(7);
  while (head.size() < size) head.push_back(char(random()));
  return head;
}

// The UI thread waits for events as the program's loop does (the kit's
// ProcessEvents polls, which would count as busy).
void RunEventLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

struct Figures {
  double busyPercent = 0;
  double stallMs = 0;        // the longest an event waited for the UI thread
  double stallWaitedMs = 0;  // of it, the UI thread waiting for a CPU
  double ownStallMs = 0;     // the longest not spent waiting for a CPU
  double peakMb = 0;
  std::map<std::string, int> downloads;    // by phone code: answers with a body
  std::map<std::string, int> notModified;  // by phone code: 304 answers
};

// The time a thread has waited on a run queue for a CPU, from its
// schedstat, read through a descriptor opened once.
class RunQueueWait {
 public:
  explicit RunQueueWait(pid_t thread)
      : fd_(open(("/proc/self/task/" + std::to_string(thread) + "/schedstat").c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~RunQueueWait() {
    if (fd_ >= 0) close(fd_);
  }
  double Ms() const {
    char text[128] = {};
    if (fd_ < 0 || pread(fd_, text, sizeof text - 1, 0) <= 0) return 0;
    unsigned long long ran = 0, waited = 0;
    return std::sscanf(text, "%llu %llu", &ran, &waited) == 2 ? double(waited) / 1e6 : 0;
  }

 private:
  int fd_;
};

class Bench {
 public:
  Bench(CMainWnd* window, const cloudsim::testing::ChildCloudSim& sim) : window_(window), sim_(sim) {}

  // Runs the window for `seconds` and measures it. A helper thread samples
  // the resident memory and calls `during` every 1.5 s (to change a
  // picture), so the UI thread does nothing but the window's work.
  Figures Measure(int seconds, const std::function<void(int)>& during = {}) {
    const uint64_t since = LastLogSeq();
    malloc_trim(0);
    const bool reset = ResetPeakMemory();
    std::atomic<long> sampledKb{StatusKb("VmRSS")};
    std::atomic<bool> running{true};
    const Clock::time_point start = Clock::now();
    figures_ = Figures{};
    std::thread helper([&] {
      int turns = 0;
      while (running) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kPingMs));
        Ping();
        sampledKb = std::max(sampledKb.load(), StatusKb("VmRSS"));
        if (during && Clock::now() - start >= std::chrono::milliseconds(1500 * (turns + 1))) during(++turns);
      }
    });
    const double cpu0 = benchstats::ThreadCpuSeconds();
    RunEventLoop(seconds * 1000);
    running = false;
    helper.join();
    QCoreApplication::sendPostedEvents();  // the last pings
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    Figures f = figures_;
    f.busyPercent = 100.0 * 1e3 * (benchstats::ThreadCpuSeconds() - cpu0) / wall;
    f.peakMb = double(reset ? std::max(StatusKb("VmHWM"), sampledKb.load()) : sampledKb.load()) / 1024.0;
    for (const Json::Value& r : sim_.admin().Log(since)) {
      const std::string path = r["path"].asString();
      if (path.rfind("/files/shots/", 0) != 0) continue;
      const std::string code = path.substr(13, path.find('_', 13) - 13);
      if (r["status"].asInt() == 200) ++f.downloads[code];
      if (r["status"].asInt() == 304) ++f.notModified[code];
    }
    return f;
  }

  void GiveAll(const std::string& picture) {
    for (const tagPhoneInfo& phone : window_->PagePhones()) sim_.admin().GiveScreenshot(phone.padcode.ToUtf8(), picture);
  }
  void TakeBackAll() {
    for (const tagPhoneInfo& phone : window_->PagePhones()) sim_.admin().TakeBackScreenshot(phone.padcode.ToUtf8());
  }

 private:
  uint64_t LastLogSeq() {
    const Json::Value log = sim_.admin().Log();
    return log.empty() ? 0 : log[log.size() - 1]["seq"].asUInt64();
  }

  // From the helper thread: an event for the UI thread, stamped with when it
  // was sent and how long the UI thread had waited for a CPU by then; its
  // delay is how long the UI thread made an event (a click, a key) wait.
  void Ping() {
    const Clock::time_point sent = Clock::now();
    const double waitedBefore = uiRunQueue_.Ms();
    QMetaObject::invokeMethod(
        &pingTarget_,
        [this, sent, waitedBefore] {
          const double delay = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
          const double waiting = uiRunQueue_.Ms() - waitedBefore;
          if (delay > figures_.stallMs) {
            figures_.stallMs = delay;
            figures_.stallWaitedMs = waiting;
          }
          figures_.ownStallMs = std::max(figures_.ownStallMs, delay - waiting);
        },
        Qt::QueuedConnection);
  }

  CMainWnd* window_;
  const cloudsim::testing::ChildCloudSim& sim_;
  QObject pingTarget_;  // lives on the UI thread
  RunQueueWait uiRunQueue_{static_cast<pid_t>(gettid())};
  Figures figures_;  // the stall figures: written on the UI thread only
};

int Total(const std::map<std::string, int>& counts) {
  int n = 0;
  for (const auto& [code, count] : counts) n += count;
  return n;
}

void PrintWindow(const char* name, const Figures& f) {
  std::printf("  %-34s busy %4.1f %%   stall %6.1f ms (%5.1f waiting for a CPU; own %5.1f)   peak %6.1f MB   "
              "downloads %2d   304 %2d\n",
              name, f.busyPercent, f.stallMs, f.stallWaitedMs, f.ownStallMs, f.peakMb, Total(f.downloads),
              Total(f.notModified));
}

// The goals for a large preview beside its reference; true when met. The
// stall judged is the UI thread's own: a wait for a CPU that other programs
// hold is the machine's load, printed beside it.
bool PrintVerdict(const char* name, const Figures& large, const Figures& normal) {
  const double extraMb = large.peakMb - normal.peakMb;
  const bool busy = large.busyPercent <= kBusyGoalPercent;
  const bool stall = large.ownStallMs <= kStallGoalMs;
  const bool memory = extraMb <= kMemoryGoalMb;
  std::printf("  %s: UI busy %.1f %% (goal <= %.0f %%)%s; longest stall of its own %.1f ms (goal <= %.0f ms)%s, "
              "%.1f ms with waits for a CPU; memory %+.1f MB over normal (goal <= %.0f MB)%s: %s\n",
              name, large.busyPercent, kBusyGoalPercent, busy ? "" : " OVER", large.ownStallMs, kStallGoalMs,
              stall ? "" : " OVER", large.stallMs, extraMb, kMemoryGoalMb, memory ? "" : " OVER",
              busy && stall && memory ? "meets the goals" : "misses the goals");
  return busy && stall && memory;
}

// After its first download a refused preview is not downloaded again.
bool PrintRefusedVerdict(const char* what, const std::string& code, const Figures& f) {
  const int got = f.downloads.count(code) ? f.downloads.at(code) : 0;
  const int unchanged = f.notModified.count(code) ? f.notModified.at(code) : 0;
  std::printf("  %s: downloaded again %d times in %d s, %d answered 304 (goal: 0): %s\n", what, got,
              kWindowSeconds, unchanged, got == 0 ? "meets the goal" : "misses the goal");
  return got == 0;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  uicore::EnsureApplication();
  if (!DuiLib::CPaintManagerUI::SetResourceZip(CString(argc > 1 ? argv[1] : SKIN_ARCHIVE_FILE)) ||
      !DuiLib::CResourceManager::GetInstance()->LoadResource(u"Skin.xml")) {
    std::fprintf(stderr, "skin archive not readable\n");
    return 1;
  }
  cloudsim::testing::ChildCloudSim sim({"--no-streams"}, CLOUDSIM_PROGRAM);
  if (!sim.ok()) {
    std::fprintf(stderr, "cloudsim: %s\n", sim.error().c_str());
    return 1;
  }
  yctest::TempDir folder;
  SetClientFolder(CString::FromUtf8(folder.dir()));
  DeploymentSettings deployment;
  deployment.serviceBaseUrl = CString(sim.base_url());
  deployment.accessToken = CString(cloudsim::kDefaultAccessToken);
  ConfigureService(deployment);
  InitRequestHeaders();
  if (!ApiLoginByPassword(u"demo", u"demo123")) {
    std::fprintf(stderr, "login refused\n");
    return 1;
  }

  std::printf("drawing the pictures...\n");
  std::fflush(stdout);
  const std::string largeA = LargeScreen(QColor(30, 60, 90), 6);
  const std::string largeB = LargeScreen(QColor(90, 60, 30), 7);
  // Over the pixel cap (6000 x 6000 = 36 Mpx), 1.2 MB.
  const std::string overCap = PaddedWithNoise(yctest::BlackPng(6000, 6000), 1200 * 1024);
  // A PNG header of 2000 x 2000 and 1.2 MB of noise where its data should be.
  const std::string broken = PaddedWithNoise(yctest::BlackPng(2000, 2000).substr(0, 33), 1200 * 1024);
  std::printf("large preview: 5792 x 5792 PNG of %zu KB and %zu KB; refused: %zu KB over the cap, %zu KB broken\n",
              largeA.size() / 1024, largeB.size() / 1024, overCap.size() / 1024, broken.size() / 1024);
  std::printf("load average: %s\n", benchstats::LoadAverage().c_str());

  MainWndCalls calls;
  calls.startPreviewRefresh = StartPreviewRefresh;
  auto* w = new CMainWnd(calls);
  w->Create(nullptr, u"MainWnd", 0x80C00000, 0x80);
  w->ShowWindow(true, true);
  uicore::ProcessEvents(0);
  w->GroupOptions().front()->Selected(true, true);
  Bench bench(w, sim);

  bool all = true;
  for (const bool landscape : {false, true}) {
    if (landscape)
      static_cast<DuiLib::COptionUI*>(uicore::testhook::FindControl(w, "Chk_ScreenMode"))->Selected(true, true);
    const char* mode = landscape ? "landscape" : "portrait";
    std::printf("\n%s, %zu tiles of %d x %d, windows of %d s:\n", mode, w->PagePhones().size(), w->TileSize().width,
                w->TileSize().height, kWindowSeconds);
    bench.TakeBackAll();
    RunEventLoop(kSettleMs);

    const Figures normal1 = bench.Measure(kWindowSeconds);
    PrintWindow("normal previews", normal1);
    bench.GiveAll(largeA);
    const Figures large = bench.Measure(kWindowSeconds);
    PrintWindow("large preview, the same picture", large);

    bench.TakeBackAll();
    RunEventLoop(kSettleMs);
    const Figures normal2 = bench.Measure(kWindowSeconds);
    PrintWindow("normal previews", normal2);
    const Figures changing =
        bench.Measure(kWindowSeconds, [&](int turn) { bench.GiveAll(turn % 2 ? largeA : largeB); });
    PrintWindow("large preview, new at each refresh", changing);

    bench.TakeBackAll();
    RunEventLoop(kSettleMs);
    const Figures normal3 = bench.Measure(kWindowSeconds);
    PrintWindow("normal previews", normal3);
    const std::string overCapCode = w->PagePhones()[0].padcode.ToUtf8();
    const std::string brokenCode = w->PagePhones()[1].padcode.ToUtf8();
    sim.admin().GiveScreenshot(overCapCode, overCap);
    sim.admin().GiveScreenshot(brokenCode, broken);
    RunEventLoop(kFirstDownloadMs);
    const Figures refused = bench.Measure(kWindowSeconds);
    PrintWindow("refused previews on 2 tiles, after 3 s", refused);

    all &= PrintVerdict("large preview, the same picture", large, normal1);
    all &= PrintVerdict("large preview, new at each refresh", changing, normal2);
    all &= PrintVerdict("refused previews", refused, normal3);
    all &= PrintRefusedVerdict("over the pixel cap (1.2 MB)", overCapCode, refused);
    all &= PrintRefusedVerdict("broken data (1.2 MB)", brokenCode, refused);
  }
  std::printf("\nverdict: %s\n", all ? "every goal met" : "some goals missed");
  w->Close(DuiLib::IDCANCEL);
  uicore::ProcessEvents(20);
  return 0;
}
