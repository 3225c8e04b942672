// Runs on: the UI thread (the dispatcher object and every task), and any
// thread for PostTask, SendMessageTo and PostMessageTo.
#include "uicore/dispatch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QLocale>
#include <QThread>
#include <QTranslator>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "base/failure_log.h"
#include "uicore/blocked_input.h"
#include "uicore/window.h"

namespace uicore {
namespace {

// A worker waiting in SendMessageTo.
struct SyncCall {
  bool done = false;
  LRESULT result = 0;
};

struct Pending {
  std::mutex lock;
  std::condition_variable cv;
  std::list<std::shared_ptr<SyncCall>> calls;
};

Pending& ThePending() {
  static Pending* p = new Pending;
  return *p;
}

void Finish(const std::shared_ptr<SyncCall>& call, LRESULT result) {
  Pending& p = ThePending();
  std::lock_guard<std::mutex> g(p.lock);
  call->result = result;
  call->done = true;
  p.calls.remove(call);
  p.cv.notify_all();
}

// The tasks themselves wait here, handed from thread to thread under this
// lock rather than inside Qt's event queue, whose locks the thread
// sanitizer cannot see. Never destroyed: a detached worker may post at exit.
struct TaskQueue {
  std::mutex lock;
  std::deque<std::function<void()>> tasks;
};

TaskQueue& Tasks() {
  static auto* queue = new TaskQueue;
  return *queue;
}

void RunOldestTask() {
  std::function<void()> task;
  {
    TaskQueue& q = Tasks();
    std::lock_guard<std::mutex> hold(q.lock);
    if (q.tasks.empty()) return;
    task = std::move(q.tasks.front());
    q.tasks.pop_front();
  }
  try {
    task();
  } catch (...) {
    // A task's failure must not end the UI loop.
    yc::LogCaughtException("ui task");
  }
}

// Lives on the UI thread as a child of the application; each post queues an
// event on it that runs the oldest waiting task, so tasks run in posting
// order, also in nested loops. The event carries nothing: the dispatcher
// never reads what another thread wrote except under the queue's lock.
class Dispatcher : public QObject {
 public:
  ~Dispatcher() override;

 protected:
  void customEvent(QEvent*) override { RunOldestTask(); }
};

// Guards g_dispatcher: a post holds it shared for as long as it uses the
// dispatcher, and the dispatcher is unhooked under it exclusively, so a post
// racing the shutdown either completes on a live dispatcher or finds none.
// Never destroyed: a detached worker may post at exit.
std::shared_mutex& DispatcherLock() {
  static auto* lock = new std::shared_mutex;
  return *lock;
}
Dispatcher* g_dispatcher = nullptr;

Dispatcher* CurrentDispatcher() {
  std::shared_lock<std::shared_mutex> hold(DispatcherLock());
  return g_dispatcher;
}

// From the application's destructor (before its children go) and the
// dispatcher's own: no post reaches the dispatcher from here on.
void UnhookDispatcher() {
  std::deque<std::function<void()>> dropped;
  {
    std::unique_lock<std::shared_mutex> hold(DispatcherLock());
    g_dispatcher = nullptr;
    TaskQueue& q = Tasks();
    std::lock_guard<std::mutex> tasksHold(q.lock);
    dropped.swap(q.tasks);
  }
  // Nobody will handle the queued sends any more: release their workers.
  Pending& p = ThePending();
  std::lock_guard<std::mutex> g(p.lock);
  for (auto& call : p.calls) {
    call->done = true;
    call->result = 0;
  }
  p.calls.clear();
  p.cv.notify_all();
}

Dispatcher::~Dispatcher() { UnhookDispatcher(); }

int g_argc = 1;
char* g_argv[] = {nullptr, nullptr};

// Qt names the program after its first argument (the WM_CLASS of its own
// dialogs): the executable's file name, as the kit's windows have it.
char* ProgramArgument() {
  static std::string name = [] {
    std::error_code error;
    const std::string path = std::filesystem::read_symlink("/proc/self/exe", error).filename().string();
    return error || path.empty() ? std::string("yc") : path;
  }();
  return name.data();
}

// Qt's own dialogs (file and folder choosers, standard buttons) speak the
// users' language, Chinese, whatever the locale of the session.
void InstallChineseTranslation() {
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
  else
    delete translator;
}

}  // namespace

void EnsureApplication() {
  if (!QCoreApplication::instance()) {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    g_argv[0] = ProgramArgument();
    new QApplication(g_argc, g_argv);
    QCoreApplication::setApplicationName(QString::fromUtf8(g_argv[0]));
    QApplication::setQuitOnLastWindowClosed(false);
    InstallChineseTranslation();
    InstallBlockedInputFilter();
  }
  if (!CurrentDispatcher() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
    auto* d = new Dispatcher;
    d->setParent(QCoreApplication::instance());
    qAddPostRoutine(UnhookDispatcher);
    std::unique_lock<std::shared_mutex> hold(DispatcherLock());
    g_dispatcher = d;
  }
}

bool IsUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

bool PostTask(std::function<void()> fn) {
  std::shared_lock<std::shared_mutex> hold(DispatcherLock());
  if (!g_dispatcher || !fn) return false;
  // Made before the queue's lock is released: the UI thread takes that lock
  // before Qt frees the event, so the hand-off is visible to the sanitizer.
  auto* wake = new QEvent(QEvent::User);
  {
    TaskQueue& q = Tasks();
    std::lock_guard<std::mutex> tasksHold(q.lock);
    q.tasks.push_back(std::move(fn));
  }
  QCoreApplication::postEvent(g_dispatcher, wake);
  return true;
}

LRESULT SendMessageTo(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (IsUiThread()) {
    Window* w = WindowFromHandle(hwnd);
    return w ? w->Send(msg, wp, lp) : 0;
  }
  if (!IsWindowHandle(hwnd)) return 0;
  auto call = std::make_shared<SyncCall>();
  Pending& p = ThePending();
  {
    std::lock_guard<std::mutex> g(p.lock);
    p.calls.push_back(call);
  }
  bool posted = PostTask([call, hwnd, msg, wp, lp] {
    LRESULT result = 0;
    if (Window* w = WindowFromHandle(hwnd)) result = w->Send(msg, wp, lp);
    Finish(call, result);
  });
  if (!posted) {
    Finish(call, 0);
    return 0;
  }
  std::unique_lock<std::mutex> lk(p.lock);
  p.cv.wait(lk, [&] { return call->done; });
  return call->result;
}

bool PostMessageTo(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (!IsWindowHandle(hwnd)) return false;
  return PostTask([hwnd, msg, wp, lp] {
    if (Window* w = WindowFromHandle(hwnd)) w->Send(msg, wp, lp);
  });
}

int RunMessageLoop() {
  EnsureApplication();
  return QCoreApplication::exec();
}

void QuitMessageLoop(int code) {
  if (QCoreApplication::instance()) QCoreApplication::exit(code);
}

void ProcessEvents(int ms) {
  if (!QCoreApplication::instance()) return;
  if (ms <= 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return;
  }
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace uicore
