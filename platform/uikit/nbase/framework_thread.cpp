// Runs on the thread that owns the widget application (the UI thread); the
// thread table is shared with every thread that posts tasks.
#include "nbase/framework_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "base/failure_log.h"
#include "uicore/dispatch.h"

namespace nbase {
namespace {

// A registered thread's tasks wait here, handed from thread to thread under
// this lock rather than inside Qt's event queue, whose locks the thread
// sanitizer cannot see.
struct TaskQueue {
  std::mutex lock;
  std::deque<StdClosure> tasks;
  // Set by the quit task: the loop may still deliver wake-ups queued behind
  // it, whose tasks must not run.
  bool quitting = false;
};

// Lives on the registered thread; each post queues an event on it that runs
// the oldest waiting task. The event carries nothing.
class Receiver : public QObject {
 public:
  explicit Receiver(std::shared_ptr<TaskQueue> queue) : queue_(std::move(queue)) {}

 protected:
  void customEvent(QEvent*) override {
    StdClosure task;
    {
      std::lock_guard<std::mutex> hold(queue_->lock);
      if (queue_->quitting || queue_->tasks.empty()) return;
      task = std::move(queue_->tasks.front());
      queue_->tasks.pop_front();
    }
    try {
      task();
    } catch (...) {
      // A task's failure must not end the loop.
      yc::LogCaughtException("nbase task");
    }
  }

 private:
  std::shared_ptr<TaskQueue> queue_;
};

struct Registration {
  Receiver* receiver;
  std::thread::id thread;
  std::shared_ptr<TaskQueue> queue;
};

// Never destroyed: a worker still posting at exit touches nothing freed.
std::mutex& TableLock() {
  static auto* lock = new std::mutex;
  return *lock;
}
std::map<int, Registration>& Table() {
  static auto* table = new std::map<int, Registration>;
  return *table;
}

}  // namespace

FrameworkThread::FrameworkThread(std::string name) : name_(std::move(name)) {}

FrameworkThread::~FrameworkThread() = default;

int FrameworkThread::RunOnCurrentThreadWithLoop() {
  uicore::EnsureApplication();
  Init();
  int code = uicore::RunMessageLoop();
  Cleanup();
  // Cleanup normally unregisters; a thread that forgot must not leave a
  // receiver behind that outlives the application.
  ThreadManager::UnregisterThread();
  return code;
}

bool ThreadManager::RegisterThread(int id) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return false;
  std::lock_guard<std::mutex> hold(TableLock());
  for (const auto& [key, reg] : Table())
    if (key == id || reg.thread == std::this_thread::get_id()) return false;
  auto queue = std::make_shared<TaskQueue>();
  Table()[id] = Registration{new Receiver(queue), std::this_thread::get_id(), queue};
  return true;
}

bool ThreadManager::UnregisterThread() {
  Receiver* receiver = nullptr;
  std::deque<StdClosure> dropped;
  {
    std::lock_guard<std::mutex> hold(TableLock());
    for (auto it = Table().begin(); it != Table().end(); ++it) {
      if (it->second.thread == std::this_thread::get_id()) {
        receiver = it->second.receiver;
        std::lock_guard<std::mutex> tasksHold(it->second.queue->lock);
        dropped.swap(it->second.queue->tasks);
        Table().erase(it);
        break;
      }
    }
  }
  // Released outside the lock: dropping the queued tasks runs their
  // destructors, which may post again.
  delete receiver;
  dropped.clear();
  return receiver != nullptr;
}

int ThreadManager::QueryThreadId() {
  std::lock_guard<std::mutex> hold(TableLock());
  for (const auto& [key, reg] : Table())
    if (reg.thread == std::this_thread::get_id()) return key;
  return -1;
}

bool ThreadManager::PostTask(int id, StdClosure task) {
  std::lock_guard<std::mutex> hold(TableLock());
  auto it = Table().find(id);
  if (it == Table().end() || !task) return false;
  // Made before the queue's lock is released: the receiving thread takes
  // that lock before Qt frees the event, so the hand-off is visible to the
  // sanitizer.
  auto* wake = new QEvent(QEvent::User);
  {
    std::lock_guard<std::mutex> tasksHold(it->second.queue->lock);
    it->second.queue->tasks.push_back(std::move(task));
  }
  QCoreApplication::postEvent(it->second.receiver, wake);
  return true;
}

bool ThreadManager::PostQuit(int id, int exitCode) {
  std::shared_ptr<TaskQueue> queue;
  {
    std::lock_guard<std::mutex> hold(TableLock());
    auto it = Table().find(id);
    if (it == Table().end()) return false;
    queue = it->second.queue;
  }
  return PostTask(id, [queue, exitCode] {
    {
      std::lock_guard<std::mutex> hold(queue->lock);
      queue->quitting = true;
    }
    uicore::QuitMessageLoop(exitCode);
  });
}

}  // namespace nbase
