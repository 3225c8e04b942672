/*
 * Appends one line per startup mark to the file named by YC_STARTUP_TRACE. Each line holds
 * monotonic microseconds, the pid, the program's short name and the mark; nothing happens when the
 * variable is unset or empty.
 */
#include "base/startup_trace.h"

#include <errno.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace yc {
namespace {

const char* TraceFile() {
  // The variable is read once, on the first call, so later changes to the environment have no
  // effect.
  static const char* const path = [] {
    const char* p = std::getenv("YC_STARTUP_TRACE");
    return p && *p ? p : nullptr;
  }();
  return path;
}

}  // namespace

void StartupMark(const char* mark) {
  const char* path = TraceFile();
  if (!path) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[256];
  const int length = std::snprintf(line, sizeof line, "%lld %d %s %s\n",
                                   static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000, int(getpid()),
                                   program_invocation_short_name, mark);
  if (length <= 0) return;
  // One write of a short line to an O_APPEND file: lines of several
  // processes never mix.
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // snprintf returns the untruncated length, so an overlong line is cut to the buffer less its
  // terminating NUL.
  const ssize_t written = write(fd, line, size_t(length) < sizeof line ? size_t(length) : sizeof line - 1);
  (void)written;
  close(fd);
}

}  // namespace yc
