// Skylet: shows one cloud phone live and operates it, with the phones in step.
#include <base/startup_trace.h>
#include <unistd.h>

#include "main_thread.h"
#include "open_file_limit.h"
#include "viewer_args.h"

int main(int argc, char** argv) {
  yc::StartupMark("main");
  skylet::RaiseOpenFileLimit();
  // A spare reads its hand-over once it has loaded what it can.
  const bool spare = skylet::StartedAsSpare(argc, argv);
  skylet::MainThread thread(spare ? std::nullopt : skylet::ReadArgumentText(argc, argv, STDIN_FILENO),
                            spare ? STDIN_FILENO : -1);
  thread.RunOnCurrentThreadWithLoop();
  return 0;
}
