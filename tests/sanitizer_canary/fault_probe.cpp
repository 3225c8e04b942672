// Deliberate faults in our own code, one a run, named by the argument: each
// is of a kind that the sanitizer builds must report, with the suite's
// suppressions in force, however the process ends. A suppression or an
// option that hides one of them would hide the same fault in the suite.
#include <QByteArray>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <fontconfig/fontconfig.h>
#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Outside any namespace, so the compiler cannot drop writes nobody reads.
int g_canary_shared = 0;
char g_canary_buffer[256];
volatile int g_canary_operand = INT_MAX;

namespace {

// Relaxed: the flag orders nothing, so the accesses on either side of it
// stay unordered.
std::atomic<bool> g_written{false};

void WaitForTheOtherSide() {
  while (!g_written.load(std::memory_order_relaxed)) std::this_thread::yield();
}

__attribute__((noinline)) void WriteFromThread() {
  g_canary_shared = 1;
  g_written.store(true, std::memory_order_relaxed);
}

__attribute__((noinline)) void WriteFromEventLoop() { g_canary_shared = 2; }

// One side runs from Qt's event loop, so Qt's frames are in its stack.
int RaceFromQtEventLoop(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::thread worker(WriteFromThread);
  QTimer::singleShot(0, &app, [&app] {
    WaitForTheOtherSide();
    WriteFromEventLoop();
    app.quit();
  });
  const int result = app.exec();
  worker.join();
  return result;
}

__attribute__((noinline)) void HandleCanaryRequest(httplib::Response& response) {
  g_canary_shared = 3;
  g_written.store(true, std::memory_order_relaxed);
  response.set_content("ok", "text/plain");
}

// Runs `route` on the HTTP server's own threads, as cloudsim's routes and
// the tests' servers run, for `requests` requests at once; the main thread
// runs `meanwhile` once a handler has written the shared value.
int RaceInHttpRoute(const httplib::Server::Handler& route, int requests, void (*meanwhile)()) {
  httplib::Server server;
  server.Get("/", route);
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) return 1;
  std::thread serving([&server] { server.listen_after_bind(); });
  std::vector<std::thread> asking;
  for (int i = 0; i < requests; ++i)
    asking.emplace_back([port] { httplib::Client("127.0.0.1", port).Get("/"); });
  WaitForTheOtherSide();
  meanwhile();
  for (std::thread& request : asking) request.join();
  server.stop();
  serving.join();
  return 0;
}

// One side of the race is the handler, the other the main thread.
int RaceInHttpHandler(int, char**) {
  return RaceInHttpRoute(
      [](const httplib::Request&, httplib::Response& response) { HandleCanaryRequest(response); }, 1,
      [] { g_canary_shared = 4; });
}

std::atomic<int> g_requests_in{0};

// Both sides run in a handler small enough to be inlined into
// std::function's invoker, which the library calls: no frame of ours but the
// invoker's is in either stack. Each request waits for the other, so the two
// run on two of the server's threads.
int RaceInInlinedHttpHandler(int, char**) {
  return RaceInHttpRoute(
      [](const httplib::Request&, httplib::Response& response) {
        const bool first = g_requests_in.fetch_add(1, std::memory_order_relaxed) == 0;
        while (g_requests_in.load(std::memory_order_relaxed) < 2) std::this_thread::yield();
        if (!first) WaitForTheOtherSide();
        g_canary_shared = 5;
        g_written.store(true, std::memory_order_relaxed);
        response.set_content("ok", "text/plain");
      },
      2, [] {});
}

__attribute__((noinline)) void WriteBufferFromThread(char* buffer, size_t size) {
  memset(buffer, 'x', size);
  g_written.store(true, std::memory_order_relaxed);
}

// Qt copies our memory inside its own library while a thread of ours writes
// it.
int RaceOnMemoryQtCopies(int, char**) {
  std::thread worker(WriteBufferFromThread, g_canary_buffer, sizeof g_canary_buffer);
  WaitForTheOtherSide();
  const QByteArray copy(g_canary_buffer, sizeof g_canary_buffer);
  worker.join();
  return copy.size() == sizeof g_canary_buffer ? 0 : 1;
}

// Qt frees inside its own library a buffer a thread of ours still writes.
int RaceOnMemoryQtFrees(int, char**) {
  QByteArray bytes(256, '\0');
  std::thread worker(WriteBufferFromThread, bytes.data(), static_cast<size_t>(bytes.size()));
  WaitForTheOtherSide();
  bytes = QByteArray();
  worker.join();
  return 0;
}

__attribute__((noinline)) void LockInOrder(std::mutex& first, std::mutex& second) {
  std::lock_guard<std::mutex> holdFirst(first);
  std::lock_guard<std::mutex> holdSecond(second);
}

// Two threads take the same two locks in opposite orders, one after the
// other: no deadlock this time, a deadlock some other time.
int LockOrderInversion(int, char**) {
  std::mutex a, b;
  std::thread(LockInOrder, std::ref(a), std::ref(b)).join();
  std::thread(LockInOrder, std::ref(b), std::ref(a)).join();
  return 0;
}

__attribute__((noinline)) void UnlockAnotherThreadsMutex(pthread_mutex_t* lock) { pthread_mutex_unlock(lock); }

int UnlockByAnotherThread(int, char**) {
  pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  std::thread([&lock] { pthread_mutex_lock(&lock); }).join();
  UnlockAnotherThreadsMutex(&lock);
  return 0;
}

__attribute__((noinline)) int OverflowASignedInt() { return g_canary_operand + 1; }

int SignedOverflow(int, char**) { return OverflowASignedInt() == 0 ? 0 : 1; }

__attribute__((noinline)) void WritePastTheVectorsSize(std::vector<int>& values, size_t index) { values[index] = 2; }

// Within the capacity: the memory is the vector's, so only the standard
// library's own check sees the write.
int VectorWritePastSize(int, char**) {
  std::vector<int> values;
  values.reserve(8);
  values.push_back(1);
  WritePastTheVectorsSize(values, values.size() + 1);
  return values.front() == 1 ? 0 : 1;
}

__attribute__((noinline)) void Forget(size_t size) {
  char* volatile lost = static_cast<char*>(malloc(size));
  lost[0] = 1;
}

// On a thread that has ended, so that no stale copy of a pointer on a live
// stack keeps the memory reachable.
void OnAnEndedThread(void (*leak)()) { std::thread(leak).join(); }

__attribute__((noinline)) void LeakBeforeQuickExit() {
  for (int i = 0; i < 8; ++i) Forget(100);
}

int LeakAtQuickExit(int, char**) {
  OnAnEndedThread(LeakBeforeQuickExit);
  std::quick_exit(0);
}

__attribute__((noinline)) void LeakBeforeTermination() {
  for (int i = 0; i < 8; ++i) Forget(100);
}

// Ended by SIGTERM, as Nimbrel ends its viewers.
int LeakAtTermination(int, char**) {
  OnAnEndedThread(LeakBeforeTermination);
  kill(getpid(), SIGTERM);
  for (;;) pause();
}

__attribute__((noinline)) void LeakFontconfigPatterns() {
  for (int i = 0; i < 8; ++i) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcFontMatch(nullptr, pattern, &result);
  }
}

// As utilkit's text drawing would leak, were it to forget its pattern.
int LeakThroughFontconfig(int, char**) {
  OnAnEndedThread(LeakFontconfigPatterns);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::map<std::string, std::function<int(int, char**)>> faults = {
      {"race-from-qt-event-loop", RaceFromQtEventLoop},
      {"race-in-http-handler", RaceInHttpHandler},
      {"race-in-inlined-http-handler", RaceInInlinedHttpHandler},
      {"race-on-memory-qt-copies", RaceOnMemoryQtCopies},
      {"race-on-memory-qt-frees", RaceOnMemoryQtFrees},
      {"lock-order-inversion", LockOrderInversion},
      {"unlock-by-another-thread", UnlockByAnotherThread},
      {"signed-overflow", SignedOverflow},
      {"vector-write-past-size", VectorWritePastSize},
      {"leak-at-quick-exit", LeakAtQuickExit},
      {"leak-at-termination", LeakAtTermination},
      {"leak-through-fontconfig", LeakThroughFontconfig},
  };
  const auto fault = argc == 2 ? faults.find(argv[1]) : faults.end();
  if (fault == faults.end()) {
    std::fprintf(stderr, "usage: sanitizer_fault_probe FAULT\n");
    return 2;
  }
  return fault->second(argc, argv);
}
