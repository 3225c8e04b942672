// A deliberate data race in our own code: one side runs on a plain thread,
// the other from Qt's event loop, so Qt's frames are in its stack. The
// ThreadSanitizer build must report it; a suppression that hides it would
// hide real races in our event handlers as well.
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

// Outside any namespace, so the compiler cannot drop writes nobody reads.
int g_canary_shared = 0;

namespace {

// Relaxed: the flag orders nothing, so the two writes stay unordered.
std::atomic<bool> g_written{false};

__attribute__((noinline)) void WriteFromThread() {
  g_canary_shared = 1;
  g_written.store(true, std::memory_order_relaxed);
}

__attribute__((noinline)) void WriteFromEventLoop() { g_canary_shared = 2; }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::thread worker(WriteFromThread);
  QTimer::singleShot(0, &app, [&app] {
    while (!g_written.load(std::memory_order_relaxed)) QThread::yieldCurrentThread();
    WriteFromEventLoop();
    app.quit();
  });
  const int result = app.exec();
  worker.join();
  return result;
}
