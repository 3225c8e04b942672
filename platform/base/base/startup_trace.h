// Time marks for measuring how long the road from a click to a picture
// takes across processes: when YC_STARTUP_TRACE names a file, each mark
// appends one line "<monotonic µs> <pid> <program> <mark>" to it. The clock
// is the system-wide monotonic one, so marks of several programs line up.
// Without the variable a mark costs one test.
#pragma once

namespace yc {

void StartupMark(const char* mark);

}  // namespace yc
