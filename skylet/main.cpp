// Skylet: shows one cloud phone live and operates it, with the phones in step.
#include <base/startup_trace.h>
#include <unistd.h>

#include "main_thread.h"
#include "open_file_limit.h"
#include "viewer_args.h"

int main(int argc, char** argv) {
  yc::StartupMark("main");
  skylet::RaiseOpenFileLimit();
  skylet::MainThread thread(skylet::ReadArgumentText(argc, argv, STDIN_FILENO));
  thread.RunOnCurrentThreadWithLoop();
  return 0;
}
