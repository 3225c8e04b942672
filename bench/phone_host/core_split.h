// The cores a benchmark may use (taskset narrows them), split between the
// viewer's side and the simulated phones, so that the phones' drawing and
// encoding do not take the viewer's share.
#pragma once

#include <sched.h>

#include <string>

namespace viewerbench {

struct CoreSplit {
  cpu_set_t viewer;
  cpu_set_t phones;
  bool separate = false;  // false: too few cores, both sides share them all
};

// With four cores or more the viewer keeps the first half, the phones get
// the rest; the calling thread is pinned to the viewer's half before it
// starts any other thread, so that they inherit it.
CoreSplit SplitAllowedCores();

// "0,1,2,3".
std::string CoreList(const cpu_set_t& cores);

}  // namespace viewerbench
