// Stands in for Skylet in the launch tests: writes how many arguments it got,
// each argument after its name on a line of its own, and what came on its
// standard input to the file VIEWER_PROBE_OUT names, then, when
// VIEWER_PROBE_HOLD names a file, runs on until that file exists (or the
// test's folder that holds it is gone). When
// VIEWER_PROBE_STARTED names a file, it first appends its process id there;
// with VIEWER_PROBE_DEAF set it closes its input unread before that, and
// then waits to be ended (a minute at most).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  const bool deaf = std::getenv("VIEWER_PROBE_DEAF") != nullptr;
  if (deaf) close(STDIN_FILENO);
  if (const char* started = std::getenv("VIEWER_PROBE_STARTED")) {
    FILE* f = std::fopen(started, "a");
    if (!f) return 1;
    std::fprintf(f, "%d\n", int(getpid()));
    std::fclose(f);
  }
  if (deaf) {
    // Bounded, and without the test's output, in case the test dies first.
    close(STDOUT_FILENO);
    close(STDERR_FILENO);
    sleep(60);
    return 0;
  }
  const std::string input((std::istreambuf_iterator<char>(std::cin)), {});
  const char* out = std::getenv("VIEWER_PROBE_OUT");
  if (!out) return 1;
  const std::string temp = std::string(out) + ".part";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return 1;
  std::fprintf(f, "%d\n", argc);
  for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
  std::fprintf(f, "%s", input.c_str());
  std::fclose(f);
  if (std::rename(temp.c_str(), out) != 0) return 1;
  // Never past the test's folder: a test that ended holds nothing more.
  if (const char* hold = std::getenv("VIEWER_PROBE_HOLD"))
    while (!std::filesystem::exists(hold) && std::filesystem::exists(std::filesystem::path(hold).parent_path()))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return 0;
}
