// Runs on: the UI thread (the dispatcher object and every task), and any
// thread for PostTask, SendMessageTo and PostMessageTo.
#include "uicore/dispatch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QLocale>
#include <QThread>
#include <QTranslator>
#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>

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

// Lives on the UI thread as a child of the application; tasks are queued
// calls on it, so they run in posting order, also in nested loops.
class Dispatcher : public QObject {
 public:
  ~Dispatcher() override;
};

std::atomic<Dispatcher*> g_dispatcher{nullptr};

Dispatcher::~Dispatcher() {
  g_dispatcher.store(nullptr);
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

int g_argc = 1;
char g_arg0[] = "yc";
char* g_argv[] = {g_arg0, nullptr};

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
    new QApplication(g_argc, g_argv);
    QApplication::setQuitOnLastWindowClosed(false);
    InstallChineseTranslation();
  }
  if (!g_dispatcher.load() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
    auto* d = new Dispatcher;
    d->setParent(QCoreApplication::instance());
    g_dispatcher.store(d);
  }
}

bool IsUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

bool PostTask(std::function<void()> fn) {
  Dispatcher* d = g_dispatcher.load();
  if (!d || !fn) return false;
  return QMetaObject::invokeMethod(
      d,
      [fn = std::move(fn)] {
        try {
          fn();
        } catch (...) {
          // A task's failure must not end the UI loop.
        }
      },
      Qt::QueuedConnection);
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
