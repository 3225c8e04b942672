// The UI thread of a program: a FrameworkThread runs Init, then the UI event
// loop on the thread that calls RunOnCurrentThreadWithLoop, then Cleanup.
// Threads are addressed by small integer ids (the UI thread is 0); any thread
// posts tasks to a registered thread, which runs them in the order posted.
#pragma once

#include <functional>
#include <string>

namespace nbase {

using StdClosure = std::function<void()>;

enum ThreadId { kThreadUI = 0 };

class FrameworkThread {
 public:
  explicit FrameworkThread(std::string name);
  virtual ~FrameworkThread();
  FrameworkThread(const FrameworkThread&) = delete;
  FrameworkThread& operator=(const FrameworkThread&) = delete;

  // Makes sure the widget application exists (the calling thread becomes
  // the UI thread), calls Init, runs the loop until
  // a quit is posted, calls Cleanup. Returns the exit code given to the quit.
  int RunOnCurrentThreadWithLoop();

  const std::string& thread_name() const { return name_; }
  // Set by Cleanup when the thread ended through its own quit.
  void SetThreadWasQuitProperly(bool properly) { quitProperly_ = properly; }
  bool ThreadWasQuitProperly() const { return quitProperly_; }

 protected:
  virtual void Init() {}
  virtual void Cleanup() {}

 private:
  std::string name_;
  bool quitProperly_ = false;
};

class ThreadManager {
 public:
  // Registers the calling thread, which must be running a FrameworkThread's
  // loop, under `id`. False when the id is taken or there is no loop.
  static bool RegisterThread(int id);
  // Removes the calling thread's registration; tasks not yet run are dropped.
  static bool UnregisterThread();
  // The id of the calling thread, or -1 when it is not registered.
  static int QueryThreadId();
  // Queues `task` on thread `id`. False (and the task dropped) when no thread
  // has that id. Callable from any thread.
  static bool PostTask(int id, StdClosure task);
  // Ends the loop of thread `id` after the tasks posted before this call.
  static bool PostQuit(int id, int exitCode = 0);
};

}  // namespace nbase
