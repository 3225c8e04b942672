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
  std::optional<skylet::HandOver> handOver;
  if (!skylet::StartedAsSpare(argc, argv)) handOver = skylet::ReadArgumentHandOver(argc, argv, STDIN_FILENO);
  skylet::MainThread thread(std::move(handOver), STDIN_FILENO);
  thread.RunOnCurrentThreadWithLoop();
  return 0;
}
