/*
 * Reads the cores this process may use, or numbers 0 to hardware_concurrency() - 1 when that read
 * fails, and splits them by position between the viewer and the phones. It pins the calling thread
 * to the viewer's half. CoreList prints a set as comma-separated core numbers.
 */
#include "core_split.h"

#include <algorithm>
#include <thread>

namespace viewerbench {

CoreSplit SplitAllowedCores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
    CPU_ZERO(&allowed);
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i) CPU_SET(i, &allowed);
  }
  CoreSplit split;
  split.viewer = split.phones = allowed;
  const int count = CPU_COUNT(&allowed);
  if (count < 4) return split;
  CPU_ZERO(&split.viewer);
  CPU_ZERO(&split.phones);
  for (int cpu = 0, seen = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    // With six allowed cores, count / 2 is 3, so the first three allowed go to the viewer and the
    // rest to the phones.
    CPU_SET(cpu, seen++ < count / 2 ? &split.viewer : &split.phones);
  }
  split.separate = sched_setaffinity(0, sizeof split.viewer, &split.viewer) == 0;
  if (!split.separate) split.viewer = split.phones = allowed;
  return split;
}

std::string CoreList(const cpu_set_t& cores) {
  std::string text;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &cores)) text += (text.empty() ? "" : ",") + std::to_string(cpu);
  return text;
}

}  // namespace viewerbench
