// CPU time of single threads of this process, to split the client's CPU by
// the threads' roles (video threads, session loop, UI thread).
#pragma once

#include <sys/types.h>

namespace viewerbench {

pid_t CurrentThreadId();
// CPU seconds the thread has run so far; 0 when it is gone.
double ThreadCpuSeconds(pid_t thread);
// Times the thread has gone to sleep and been woken so far; 0 when it is gone.
long ThreadWakeUps(pid_t thread);

}  // namespace viewerbench
