#include "open_file_limit.h"

#include <dirent.h>
#include <sys/resource.h>

namespace skylet {
namespace {

// The descriptors open now: the entries of /proc/self/fd less the one that
// lists them (0 without /proc, so only the reserve is kept).
size_t OpenDescriptors() {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return 0;
  size_t count = 0;
  while (const dirent* entry = readdir(dir))
    if (entry->d_name[0] != '.') ++count;
  closedir(dir);
  return count > 0 ? count - 1 : 0;
}

}  // namespace

bool RaiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur == limit.rlim_max) return true;
  limit.rlim_cur = limit.rlim_max;
  return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

size_t DescriptorsForPhonesInStep() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur == RLIM_INFINITY) limit.rlim_cur = rlim_t(1) << 20;
  const size_t used = OpenDescriptors() + kReservedDescriptors;
  return limit.rlim_cur > used ? size_t(limit.rlim_cur) - used : 0;
}

}  // namespace skylet
