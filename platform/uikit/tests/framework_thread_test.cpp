/*
 * Tests FrameworkThread and ThreadManager by running the UI loop on the test thread itself.
 * ScriptedThread registers as the UI thread in Init, runs a script that posts tasks and a quit,
 * and unregisters in Cleanup, recording each step in events. The tests check task order, logging
 * of thrown tasks, per-worker order under concurrent posting, dropping of tasks queued behind a
 * quit, and refusal of duplicate ids, unknown targets and registration off the UI thread.
 */
#include "nbase/framework_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/failure_log.h"
#include "temp_dir.h"

namespace {

using nbase::ThreadManager;

// Records what happens on the UI thread; a script posted from Init decides
// what the loop does.
class ScriptedThread : public nbase::FrameworkThread {
 public:
  explicit ScriptedThread(std::function<void(ScriptedThread&)> script)
      : FrameworkThread("MainThread"), script_(std::move(script)) {}

  std::vector<std::string> events;

 protected:
  void Init() override {
    events.push_back("init");
    // Registration happens in Init because RegisterThread requires the application's thread, which
    // RunOnCurrentThreadWithLoop has set up by then.
    EXPECT_TRUE(ThreadManager::RegisterThread(nbase::kThreadUI));
    // The script runs before the loop starts, so whatever it posts waits until the loop runs.
    script_(*this);
  }
  void Cleanup() override {
    events.push_back("cleanup");
    SetThreadWasQuitProperly(true);
    // Unregistering here means the later unregister inside RunOnCurrentThreadWithLoop finds
    // nothing.
    EXPECT_TRUE(ThreadManager::UnregisterThread());
  }

 private:
  std::function<void(ScriptedThread&)> script_;
};

TEST(FrameworkThread, RunsTasksInOrderBetweenInitAndCleanup) {
  ScriptedThread ui([](ScriptedThread& self) {
    EXPECT_EQ(ThreadManager::QueryThreadId(), nbase::kThreadUI);
    for (int i = 0; i < 3; ++i)
      ThreadManager::PostTask(nbase::kThreadUI, [&self, i] { self.events.push_back("task" + std::to_string(i)); });
    // The quit is queued behind the three tasks, so they all run first and 7 becomes the run's
    // return value.
    ThreadManager::PostQuit(nbase::kThreadUI, 7);
  });
  EXPECT_EQ(ui.RunOnCurrentThreadWithLoop(), 7);
  EXPECT_EQ(ui.events, (std::vector<std::string>{"init", "task0", "task1", "task2", "cleanup"}));
  EXPECT_TRUE(ui.ThreadWasQuitProperly());
}

// A task that throws does not end the loop; what it threw is in the suite's
// log, which is on for these tests.
TEST(FrameworkThread, ATaskThatThrowsIsLoggedAndTheLoopGoesOn) {
  ScriptedThread ui([](ScriptedThread& self) {
    ThreadManager::PostTask(nbase::kThreadUI, [] { throw std::runtime_error("no such control"); });
    // A non-standard throw goes through the catch-all as well and is logged as an unknown
    // exception.
    ThreadManager::PostTask(nbase::kThreadUI, [] { throw 7; });
    ThreadManager::PostTask(nbase::kThreadUI, [&self] { self.events.push_back("after"); });
    ThreadManager::PostQuit(nbase::kThreadUI);
  });
  ui.RunOnCurrentThreadWithLoop();
  EXPECT_EQ(ui.events, (std::vector<std::string>{"init", "after", "cleanup"}));
  const std::string log = yctest::ReadFile(yc::FailureLogFolder() + "yaochuan.log");
  EXPECT_NE(log.find(": nbase task: exception: no such control\n"), std::string::npos) << log;
  EXPECT_NE(log.find(": nbase task: unknown exception\n"), std::string::npos) << log;
}

TEST(FrameworkThread, KeepsEachWorkersOrderAndRunsEveryTask) {
  // Four workers post 500 tasks each, 2000 in all, concurrently with the loop.
  constexpr int kWorkers = 4, kTasks = 500;
  std::vector<std::vector<int>> seen(kWorkers);
  std::vector<std::thread> workers;
  std::atomic<int> finished{0};
  ScriptedThread ui([&](ScriptedThread&) {
    for (int w = 0; w < kWorkers; ++w) {
      workers.emplace_back([&, w] {
        for (int i = 0; i < kTasks; ++i)
          ThreadManager::PostTask(nbase::kThreadUI, [&seen, w, i] { seen[w].push_back(i); });
        // Only the last worker to finish posts the quit, so it is queued behind every task.
        if (++finished == kWorkers) ThreadManager::PostQuit(nbase::kThreadUI);
      });
    }
  });
  ui.RunOnCurrentThreadWithLoop();
  // Workers are joined after the loop; each had finished posting before the quit was queued.
  for (auto& t : workers) t.join();
  for (int w = 0; w < kWorkers; ++w) {
    ASSERT_EQ(seen[w].size(), size_t(kTasks));
    for (int i = 0; i < kTasks; ++i) EXPECT_EQ(seen[w][i], i);
  }
}

TEST(FrameworkThread, DropsTasksLeftAfterTheQuitAndRefusesPostsOnceGone) {
  bool ranLate = false;
  std::weak_ptr<int> heldByLateTask;
  ScriptedThread ui([&](ScriptedThread&) {
    auto token = std::make_shared<int>(0);
    heldByLateTask = token;
    // The task below is queued behind the quit, whose quitting flag stops it from running.
    ThreadManager::PostQuit(nbase::kThreadUI);
    ThreadManager::PostTask(nbase::kThreadUI, [&ranLate, token] { ranLate = true; });
  });
  ui.RunOnCurrentThreadWithLoop();
  EXPECT_FALSE(ranLate);
  // The token expiring shows that unregistering released the dropped task.
  EXPECT_TRUE(heldByLateTask.expired()) << "a dropped task must be released";
  EXPECT_FALSE(ThreadManager::PostTask(nbase::kThreadUI, [] {}));
  // After the run id 0 is gone, so posts to it fail and the test thread reports -1.
  EXPECT_EQ(ThreadManager::QueryThreadId(), -1);
}

TEST(FrameworkThread, RefusesADuplicateIdAndAnUnknownTarget) {
  ScriptedThread ui([](ScriptedThread&) {
    // The UI thread already holds id 0, so registering it again fails.
    EXPECT_FALSE(ThreadManager::RegisterThread(nbase::kThreadUI));
    EXPECT_FALSE(ThreadManager::PostTask(5, [] {}));
    ThreadManager::PostQuit(nbase::kThreadUI);
  });
  ui.RunOnCurrentThreadWithLoop();
}

TEST(FrameworkThread, RegisteringOffTheUiThreadFails) {
  bool registered = true;
  // A fresh thread is not the application's thread, so registration is refused.
  std::thread([&] { registered = ThreadManager::RegisterThread(3); }).join();
  EXPECT_FALSE(registered);
}

}  // namespace
