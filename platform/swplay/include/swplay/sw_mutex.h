// The SDK's lock and assertion report, for code that shares state with the
// SDK's callbacks.
#pragma once

#include <mutex>

#include "swplay/sw_export.h"

// A recursive lock: the thread holding it may take it again.
class SWPLAY_API Mutex {
 public:
  void lock() { m_.lock(); }
  void unlock() { m_.unlock(); }
  bool try_lock() { return m_.try_lock(); }

 private:
  std::recursive_mutex m_;
};

// Reports a failed check (source file, function, line, the expression that
// held) on standard error; the program goes on.
extern "C" SWPLAY_API void ___sw_log_assert(const char* file, const char* function, int line, const char* expression);
