// Runs on the thread that owns the widget application (the UI thread); the
// thread table is shared with every thread that posts tasks.
#include "nbase/framework_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "uicore/dispatch.h"

namespace nbase {
namespace {

struct Registration {
  QObject* receiver;  // lives on the registered thread; tasks are queued to it
  std::thread::id thread;
  // Set by the quit task: the loop may still deliver tasks queued behind it,
  // which must not run.
  std::shared_ptr<std::atomic<bool>> quitting;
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
  Table()[id] = Registration{new QObject, std::this_thread::get_id(), std::make_shared<std::atomic<bool>>(false)};
  return true;
}

bool ThreadManager::UnregisterThread() {
  QObject* receiver = nullptr;
  {
    std::lock_guard<std::mutex> hold(TableLock());
    for (auto it = Table().begin(); it != Table().end(); ++it) {
      if (it->second.thread == std::this_thread::get_id()) {
        receiver = it->second.receiver;
        Table().erase(it);
        break;
      }
    }
  }
  // Deleted outside the lock: dropping the queued tasks runs their
  // destructors, which may post again.
  delete receiver;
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
  return QMetaObject::invokeMethod(
      it->second.receiver,
      [quitting = it->second.quitting, task = std::move(task)] {
        if (!*quitting) task();
      },
      Qt::QueuedConnection);
}

bool ThreadManager::PostQuit(int id, int exitCode) {
  std::shared_ptr<std::atomic<bool>> quitting;
  {
    std::lock_guard<std::mutex> hold(TableLock());
    auto it = Table().find(id);
    if (it == Table().end()) return false;
    quitting = it->second.quitting;
  }
  return PostTask(id, [quitting, exitCode] {
    *quitting = true;
    uicore::QuitMessageLoop(exitCode);
  });
}

}  // namespace nbase
