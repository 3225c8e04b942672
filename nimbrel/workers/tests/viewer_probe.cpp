// Stands in for Skylet in the launch tests: writes how many arguments it got,
// each argument after its name on a line of its own, and the line that came
// on its standard input (with its line feed, when one came) to the file
// VIEWER_PROBE_OUT names. Then, as the viewer, it runs until its input ends;
// when VIEWER_PROBE_HOLD names a file, also no longer than until that file
// exists (or the test's folder that holds it is gone). When
// VIEWER_PROBE_STARTED names a file, it first appends its process id there;
// with VIEWER_PROBE_DEAF set it closes its input unread before that, and
// then waits to be ended (a minute at most).
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// Up to and with the first line feed, or all there is without one.
std::string ReadLine() {
  std::string line;
  char c;
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    line += c;
    if (c == '\n') break;
  }
  return line;
}

bool InputEnded() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 20) <= 0) return false;
  char drop[256];
  return read(STDIN_FILENO, drop, sizeof drop) <= 0;
}

}  // namespace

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
  const std::string input = ReadLine();
  const char* out = std::getenv("VIEWER_PROBE_OUT");
  if (!out) return 1;
  const std::string temp = std::string(out) + ".part";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return 1;
  std::fprintf(f, "%d\n", argc);
  for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
  std::fwrite(input.data(), 1, input.size(), f);
  std::fclose(f);
  if (std::rename(temp.c_str(), out) != 0) return 1;
  const char* hold = std::getenv("VIEWER_PROBE_HOLD");
  // Never past the test's folder: a test that ended holds nothing more.
  while (!InputEnded())
    if (hold && (std::filesystem::exists(hold) || !std::filesystem::exists(std::filesystem::path(hold).parent_path())))
      break;
  return 0;
}
