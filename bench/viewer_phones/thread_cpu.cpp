/*
 * Reads per-thread counters from /proc/self/task/<id>; ids must be kernel thread ids as gettid
 * returns, and only threads of this process are found.
 */
#include "thread_cpu.h"

#include <unistd.h>

#include <fstream>
#include <string>

namespace viewerbench {

pid_t CurrentThreadId() { return ::gettid(); }

double ThreadCpuSeconds(pid_t thread) {
  // schedstat's first field: nanoseconds on a CPU, finer than stat's ticks.
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/schedstat");
  double nanos = 0;
  // Once a thread has exited its file is gone, the read fails and 0 comes back.
  if (!(stat >> nanos)) return 0;
  return nanos / 1e9;
}

long ThreadWakeUps(pid_t thread) {
  std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
  const std::string key = "voluntary_ctxt_switches:";
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, key.size(), key) == 0) return std::stol(line.substr(key.size()));
  return 0;
}

}  // namespace viewerbench
