// Linked into every program of a sanitizer build (cmake/yc.cmake): the
// suite's suppressions and options go with the program wherever it is
// started from (a test, a script, an installer running it as another user),
// and every way the programs end leaves its report where it is counted.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include <sanitizer/common_interface_defs.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#if defined(__SANITIZE_THREAD__)
// The sanitizer's own interface for debuggers and report hooks.
extern "C" {
int __tsan_get_report_data(void* report, const char** description, int* count, int* stack_count, int* mop_count,
                           int* loc_count, int* mutex_count, int* thread_count, int* unique_tid_count,
                           void** sleep_trace, size_t trace_size);
int __tsan_get_report_mop(void* report, size_t index, int* tid, void** address, int* size, int* write, int* atomic,
                          void** trace, size_t trace_size);
int __tsan_get_report_stack(void* report, size_t index, void** trace, size_t trace_size);
}
#endif

// kLeakSuppressions and kThreadSuppressions: the files of cmake/sanitizers/.
#include "sanitizer_suppressions.inc"

extern "C" const char* __lsan_default_suppressions() { return kLeakSuppressions; }
extern "C" const char* __tsan_default_suppressions() { return kThreadSuppressions; }
// An abort (a failed assertion of the standard library's or ours, an
// uncaught exception) is reported like a crash, with its stack. The thread
// sanitizer keeps the longest history it can (4M accesses a thread, against
// 128K by default), so that fewer reports lose the stack of their older
// access, which then counts as ours.
// Allocation stacks are unwound without frame pointers, which system
// libraries are built without: a stack then reaches past them to the code
// that called them, so a leak is told apart by who called the library, not
// by the library's name alone (cmake/sanitizers/lsan.supp).
extern "C" const char* __asan_default_options() { return "handle_abort=1:fast_unwind_on_malloc=0"; }
extern "C" const char* __tsan_default_options() { return "handle_abort=1:history_size=7"; }
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

namespace {

// GCC's UndefinedBehaviorSanitizer is a library of its own beside
// AddressSanitizer's; its call to set its report file reaches
// AddressSanitizer's copy of the function instead, so its reports would go to
// standard error whatever UBSAN_OPTIONS says. Its own copy is called here.
void SendUndefinedBehaviorReportsToTheirLogPath() {
  void* ubsan = dlopen("libubsan.so.1", RTLD_NOW | RTLD_NOLOAD);
  if (!ubsan) return;
  using SetReportPath = void (*)(const char*);
  const auto setReportPath = reinterpret_cast<SetReportPath>(dlsym(ubsan, "__sanitizer_set_report_path"));
  const char* options = getenv("UBSAN_OPTIONS");
  const char* path = options ? strstr(options, "log_path=") : nullptr;
  if (setReportPath && path) {
    path += strlen("log_path=");
    setReportPath(std::string(path, strcspn(path, ":")).c_str());
  }
  dlclose(ubsan);
}

#if defined(__SANITIZE_ADDRESS__)
// Nimbrel ends its viewers, and the tests their servers, with SIGTERM, whose
// default ends a process without the leak check of an ordinary exit. The
// handler only wakes a thread (a leak check is not safe inside a handler),
// which checks and then lets the signal end the process as it would have.
int g_termination_pipe[2] = {-1, -1};
pid_t g_checked_process = 0;

void EndBySignal(int signal) {
  ::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
}

void OnTermination(int signal) {
  const int saved = errno;
  // A child forked without exec has no checking thread.
  if (getpid() != g_checked_process || write(g_termination_pipe[1], "", 1) != 1) EndBySignal(signal);
  errno = saved;
}

void CheckLeaksOnTermination() {
  // quick_exit, which programs use to end without static destructors, skips
  // the check too.
  at_quick_exit([] { __lsan_do_leak_check(); });
  if (pipe2(g_termination_pipe, O_CLOEXEC) != 0) return;
  g_checked_process = getpid();
  // The thread takes no signal sent to the process, so a program that
  // blocks SIGTERM to wait for it (cloudsim) still receives it.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  bool started = true;
  std::atomic<bool> running{false};
  try {
    std::thread([&running] {
      running = true;
      char byte;
      while (read(g_termination_pipe[0], &byte, 1) < 0 && errno == EINTR) {
      }
      __lsan_do_leak_check();
      EndBySignal(SIGTERM);
    }).detach();
  } catch (const std::system_error&) {
    started = false;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (!started) return;
  // Until the thread runs, the sanitizer is still setting it up in memory no
  // stack it scans points to: a program ending at once (a test program
  // listing its tests) would report that memory as leaked.
  while (!running) std::this_thread::yield();
  struct sigaction action = {};
  action.sa_handler = OnTermination;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
}
#endif

#if defined(__SANITIZE_THREAD__)
// Frames of the sanitizer's interceptors, of the C and C++ runtimes and of
// the standard library's templates (instantiated in whichever module used
// them first, a library's calls included) act for whoever called them. A
// template that runs a callable it was handed (std::function, std::thread)
// acts for the callable instead, whose body is often inlined into it: that
// frame is judged by its own module, so a handler of ours that a library
// calls through std::function stays ours.
bool ActsForItsCaller(void* pc, const char* module) {
  const char* name = strrchr(module, '/');
  name = name ? name + 1 : module;
  for (const char* runtime : {"libtsan.so", "libc.so", "libstdc++.so", "libgcc_s.so", "libm.so"})
    if (strncmp(name, runtime, strlen(runtime)) == 0) return true;
  char function[4096] = {};
  __sanitizer_symbolize_pc(pc, "%f", function, sizeof function);
  if (strncmp(function, "std::", 5) != 0 && strncmp(function, "__gnu_cxx::", 11) != 0) return false;
  for (const char* runsACallable : {"_M_invoke", "_M_run", "__invoke", "lambda"})
    if (strstr(function, runsACallable)) return false;
  return true;
}

// Whether the access or lock whose stack `trace` is was made by one of our
// programs or libraries: the first frame that does not act for its caller
// decides. A library installed on the system (under /usr or /lib) is not
// ours; a frame that cannot be placed, or a stack the sanitizer could not
// restore, counts as ours.
bool MadeByUs(void* const* trace, size_t size) {
  for (size_t i = 0; i < size && trace[i]; ++i) {
    char module[4096];
    void* offset = nullptr;
    if (!__sanitizer_get_module_and_offset_for_pc(trace[i], module, sizeof module, &offset)) return true;
    if (ActsForItsCaller(trace[i], module)) continue;
    return strncmp(module, "/usr/", 5) != 0 && strncmp(module, "/lib", 4) != 0;
  }
  return true;
}
#endif

__attribute__((constructor)) void SetUpSanitizerHooks() {
  SendUndefinedBehaviorReportsToTheirLogPath();
#if defined(__SANITIZE_ADDRESS__)
  CheckLeaksOnTermination();
#endif
}

}  // namespace

#if defined(__SANITIZE_THREAD__)
// Qt, GLib, libxcb, cpp-httplib, TBB and GDAL run threads of their own and
// hand memory and locks between them by means the sanitizer cannot see
// (futexes and atomics in code built without it). A report in which every
// access, and every lock taken, was made by such a library itself is left
// out; a report with any access or lock of ours stays, also when the other
// side is a library copying or freeing our memory, or when the library runs
// our code (tests/sanitizer_canary checks that).
namespace __tsan {
struct ReportDesc;
bool OnReport(const ReportDesc* report, bool suppressed);
}  // namespace __tsan

bool __tsan::OnReport(const ReportDesc* report, bool suppressed) {
  if (suppressed) return true;
  void* rep = const_cast<ReportDesc*>(report);
  const char* description = nullptr;
  int count = 0, stacks = 0, accesses = 0, locations = 0, mutexes = 0, threads = 0, tids = 0;
  void* sleep[1] = {};
  __tsan_get_report_data(rep, &description, &count, &stacks, &accesses, &locations, &mutexes, &threads, &tids,
                         sleep, 1);
  if (stacks + accesses == 0) return false;
  constexpr size_t kFrames = 64;
  for (int i = 0; i < accesses; ++i) {
    void* trace[kFrames] = {};
    int tid = 0, size = 0, write = 0, atomic = 0;
    void* address = nullptr;
    __tsan_get_report_mop(rep, i, &tid, &address, &size, &write, &atomic, trace, kFrames);
    if (MadeByUs(trace, kFrames)) return false;
  }
  for (int i = 0; i < stacks; ++i) {
    void* trace[kFrames] = {};
    __tsan_get_report_stack(rep, i, trace, kFrames);
    if (MadeByUs(trace, kFrames)) return false;
  }
  return true;
}
#endif
