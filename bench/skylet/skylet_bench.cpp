// Times what a user of the viewer feels, with the real SDK and simulated
// phones on loopback, the window offscreen:
//   first frame   window created -> first decoded frame in the video view
//   click->phone  mouse press on the picture -> the phone has logged it
//   16 in step    one press -> the last of 17 phones has logged it
// Prints medians; asserts nothing.
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "dui_video_view.h"
#include "main_form.h"
#include "main_thread.h"
#include "nbase/framework_thread.h"
#include "phones/phone_farm.h"
#include "ui/global_manager.h"
#include "uicore/dispatch.h"
#include "uicore/testhook.h"

namespace {

using Clock = std::chrono::steady_clock;

// Converts a steady_clock duration to fractional milliseconds.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes the vector by value, so sorting leaves the caller's data alone. For an even count it
// returns the upper middle value: {1,2,3,4} gives 3. An empty vector gives 0.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Which phones logged a press since the last Arm, and when the last did.
class PressWatch {
 public:
  // Must run before the press it times; otherwise phones counted for an earlier press would count
  // toward this one.
  void Arm(size_t expected) {
    std::lock_guard<std::mutex> hold(lock_);
    seen_.clear();
    expected_ = expected;
  }
  void OnLine(const std::string& code, const std::string& line) {
    // Only touch lines with action 0 count, so the release that follows a click neither adds
    // phones nor moves the finish time.
    if (line.find("\"kind\":\"touch\"") == std::string::npos || line.find("\"action\":0") == std::string::npos) return;
    std::lock_guard<std::mutex> hold(lock_);
    // Because seen_ is a set, repeated lines from one phone count once toward expected_.
    seen_.insert(code);
    if (seen_.size() >= expected_) {
      // Every matching line that arrives once the count is reached rewrites done_, so done_ holds
      // the latest such moment.
      done_ = Clock::now();
      cv_.notify_all();
    }
  }
  // Time of the last phone's press; false on a time-out.
  bool Wait(Clock::time_point& when) {
    std::unique_lock<std::mutex> hold(lock_);
    // The predicate is checked under the lock, so a press that completed before Wait was called
    // returns at once. After 5 s without every phone, the round is dropped.
    if (!cv_.wait_for(hold, std::chrono::seconds(5), [&] { return seen_.size() >= expected_; })) return false;
    when = done_;
    return true;
  }

 private:
  std::mutex lock_;
  std::condition_variable cv_;
  std::set<std::string> seen_;
  size_t expected_ = 0;
  Clock::time_point done_;
};

// Builds one phone's JSON pointing at loopback. Its sessionId "s-" + code matches the seed that
// Run gives the farm for that phone.
std::string Phone(const std::string& code, uint16_t port, int user) {
  return "{\"controlIp\":\"127.0.0.1\",\"controlPort\":" + std::to_string(port) + ",\"padCode\":\"" + code +
         "\",\"sessionId\":\"s-" + code + "\",\"userId\":" + std::to_string(user) + "}";
}

struct Figures {
  std::vector<double> firstFrame, click, inStep;
};

void Measure(simphones::PhoneFarm& farm, PressWatch& watch, const std::string& mainArgs, int syncCount,
             std::vector<double>& firstFrame, std::vector<double>& clicks, int rounds) {
  // The clock starts before the form is built, so first frame includes creating and showing the
  // window.
  Clock::time_point opened = Clock::now();
  auto* form = new skylet::MainForm(mainArgs);
  form->Create(nullptr, skylet::MainFormClassName, ui::kStyleOverlappedWithoutMaximizeBox, 0, true, ui::UiRect{});
  form->ShowWindow(true, true);
  auto* view = dynamic_cast<ui::DuiVideoView*>(form->FindControl(L"video_view"));
  // The first paint asks for frames of the view's size.
  uicore::testhook::Grab(form);
  // A first-frame sample is kept only if a picture arrives within 5 s.
  if (uicore::testhook::WaitUntil([&] { return view && view->havePic(); }, 5000))
    firstFrame.push_back(Ms(Clock::now() - opened));
  // Waits for the source width so the clicks land on a view that already knows the picture's size.
  uicore::testhook::WaitUntil([&] { return view->getSrcWidth() > 0; }, 2000);
  for (int i = 0; i < rounds; ++i) {
    // The main phone plus each sync phone: 1 + 16 = 17 in the in-step run, 1 when alone.
    watch.Arm(size_t(1 + syncCount));
    Clock::time_point pressed = Clock::now();
    uicore::testhook::Click(view);
    Clock::time_point reached;
    if (watch.Wait(reached)) clicks.push_back(Ms(reached - pressed));
    // Lets the UI handle pending events for 20 ms between presses.
    uicore::ProcessEvents(20);
  }
  // The weak flag expires when the form is destroyed. Waiting on it keeps the next Measure from
  // opening a window while this one still lives.
  auto alive = form->GetWeakFlag();
  form->Close(ui::kIdCancel);
  uicore::testhook::WaitUntil([&] { return alive.expired(); }, 2000);
}

class BenchThread : public nbase::FrameworkThread {
 public:
  BenchThread() : FrameworkThread("MainThread") {}

 protected:
  void Init() override {
    nbase::ThreadManager::RegisterThread(nbase::kThreadUI);
    ui::GlobalManager::OpenResZip(130, L"THEME", "");
    ui::GlobalManager::Startup(L"resources\\", skylet::CreateVideoControl, false, L"themes\\default",
                               L"lang\\zh_CN");
    SWRuntime::getInstance()->init(0, "");
    // Run is posted rather than called, so it executes on the UI thread's loop once
    // RunOnCurrentThreadWithLoop starts it. The quit posted after Run ends that loop, and main
    // returns.
    nbase::ThreadManager::PostTask(nbase::kThreadUI, [this] {
      Run();
      nbase::ThreadManager::PostQuit(nbase::kThreadUI);
    });
  }
  void Cleanup() override {
    ui::GlobalManager::Shutdown();
    nbase::ThreadManager::UnregisterThread();
  }

 private:
  void Run() {
    simphones::PhoneFarm farm;
    PressWatch watch;
    farm.SetInputObserver([&](const std::string& code, const std::string& line) { watch.OnLine(code, line); });
    std::vector<uint16_t> ports;
    // Seventeen phones, AC7700000 to AC7700016, with user ids 900 to 916. AddPhone returns each
    // phone's port. Phone 0 is the main phone and 1 to 16 form the sync group.
    for (int i = 0; i < 17; ++i) {
      char code[16];
      std::snprintf(code, sizeof code, "AC77%05d", i);
      ports.push_back(farm.AddPhone({code, std::to_string(900 + i), std::string("s-") + code}));
    }
    auto code = [](int i) {
      char c[16];
      std::snprintf(c, sizeof c, "AC77%05d", i);
      return std::string(c);
    };
    const std::string alone = Phone(code(0), ports[0], 900);
    std::string sync = "[";
    for (int i = 1; i < 17; ++i) sync += (i > 1 ? "," : "") + Phone(code(i), ports[i], 900 + i);
    sync += "]";
    // Cuts the closing brace off the main phone's JSON and appends a "sync" array holding the
    // other sixteen.
    const std::string withSync = alone.substr(0, alone.size() - 1) + ",\"sync\":" + sync + "}";

    Figures f;
    // Five windows of 20 clicks each for the lone phone. The sync run opens a single window, and
    // its first-frame time goes into a vector that is never printed.
    for (int run = 0; run < 5; ++run) Measure(farm, watch, alone, 0, f.firstFrame, f.click, 20);
    std::vector<double> unused;
    Measure(farm, watch, withSync, 16, unused, f.inStep, 20);
    farm.StopAll();

    std::printf("skylet first frame (window created -> frame in the view): median %.1f ms over %zu\n",
                Median(f.firstFrame), f.firstFrame.size());
    std::printf("skylet click -> phone: median %.2f ms over %zu\n", Median(f.click), f.click.size());
    std::printf("skylet one click -> 16 phones in step and the main phone: median %.2f ms over %zu\n",
                Median(f.inStep), f.inStep.size());
  }
};

}  // namespace

int main() {
  // The final 0 leaves any QT_QPA_PLATFORM already set untouched.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  BenchThread thread;
  thread.RunOnCurrentThreadWithLoop();
  return 0;
}
