// Process-wide start and end of the SDK, and the ids of data sources.
#pragma once

#include <atomic>
#include <string>

#include "swplay/sw_export.h"

class SWPLAY_API SWRuntime {
 public:
  // The one runtime; it lives until the process ends.
  static SWRuntime* getInstance();

  // logLevel 0 keeps the codecs quiet, higher values let their warnings
  // through; folder is the program's folder. Returns 0.
  int init(int logLevel, const char* folder);
  // The runtime holds nothing process-wide that needs releasing: sessions
  // and players end with their objects.
  void deinit();

  // Loads the codec libraries now instead of at the first player's start:
  // for a process that starts ahead of its use. Waits for the load; 0, or
  // -1 when they cannot be loaded (players then fail to start as without).
  int loadCodecs();

  // A fresh id for each new data source, never 0.
  unsigned obtainID();

 private:
  SWRuntime() = default;
  std::atomic<unsigned> nextId_{1};
};
