/*
 * Process-wide libcurl setup behind std::call_once, plus the factory that hands out owned easy
 * handles.
 */
#include "curl_ready.h"

#include <signal.h>

#include <mutex>

namespace netfetch {

bool EnsureCurlReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] {
    struct sigaction current {};
    // SIGPIPE is ignored only while it still has its default action, so a handler the program
    // installed stays in place.
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
      signal(SIGPIPE, SIG_IGN);
    ready = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
  });
  return ready;
}

EasyHandle NewEasyHandle() {
  if (!EnsureCurlReady()) return nullptr;
  return EasyHandle(curl_easy_init());
}

}  // namespace netfetch
