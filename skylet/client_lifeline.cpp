/*
 * Starts a detached thread that reads and discards the client's input until it ends, then runs the
 * callback there.
 */
#include "client_lifeline.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <thread>

namespace skylet {

void WatchClientLifeline(int inputFd, std::function<void()> onEnd) {
  const auto watch = [inputFd, onEnd = std::move(onEnd)] {
    char drop[256];
    for (;;) {
      const ssize_t got = read(inputFd, drop, sizeof drop);
      // Data and interrupted reads keep waiting; end of input or any other read error counts as
      // the end.
      if (got > 0 || (got < 0 && errno == EINTR)) continue;
      break;
    }
    onEnd();
  };
  try {
    std::thread(watch).detach();
  } catch (const std::system_error&) {
    std::fprintf(stderr, "Skylet: cannot watch the client's end\n");
  }
}

}  // namespace skylet
