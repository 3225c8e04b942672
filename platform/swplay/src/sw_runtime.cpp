// Any thread: the runtime is a process-wide object that is never destroyed.
#include "swplay/sw_runtime.h"

#include <cstdio>

#include "base/failure_log.h"
#include "codec_library.h"
#include "swplay/sw_mutex.h"

extern "C" {
#include <libavutil/log.h>
}

SWRuntime* SWRuntime::getInstance() {
  // Never destroyed: a thread still running at exit finds it intact.
  static SWRuntime* const runtime = new SWRuntime();
  return runtime;
}

int SWRuntime::init(int logLevel, const char* folder) {
  swplay::SetCodecLogLevel(logLevel >= 2 ? AV_LOG_WARNING : AV_LOG_ERROR);
  return 0;
}

void SWRuntime::deinit() {}

int SWRuntime::loadCodecs() { return swplay::CodecsLoaded() ? 0 : -1; }

unsigned SWRuntime::obtainID() {
  unsigned id = nextId_++;
  if (id == 0) id = nextId_++;
  return id;
}

void ___sw_log_assert(const char* file, const char* function, int line, const char* expression) {
  std::fprintf(stderr, "assertion failed: %s at %s:%d (%s)\n", expression ? expression : "", file ? file : "", line,
               function ? function : "");
  yc::LogFailure("assertion failed: %s at %s:%d (%s)", expression ? expression : "", file ? file : "", line,
                 function ? function : "");
}
