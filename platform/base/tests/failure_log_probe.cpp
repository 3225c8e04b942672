// Writes `count` lines to the suite's log through the process-wide switch,
// each "probe <pid> <n>" padded with `padding` letters, then a line with a
// line break and a tab in it: for the tests of the switch and of several
// processes writing the log at once.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/failure_log.h"

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 1;
  const std::string padding(argc > 2 ? size_t(std::atoi(argv[2])) : 0, 'x');
  for (int n = 0; n < count; ++n) yc::LogFailure("probe %d %d %s", int(getpid()), n, padding.c_str());
  yc::LogFailure("probe end\nof\tline");
  return 0;
}
