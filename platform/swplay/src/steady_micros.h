// The steady clock in microseconds, as the frame times give it.
#pragma once

#include <chrono>
#include <cstdint>

namespace swplay {

inline int64_t SteadyMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace swplay
