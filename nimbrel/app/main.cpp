// Nimbrel: the management client of the cloud phones.
#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "nimbrel_app.h"

int main() {
  CNimbrelApp app;
  app.InitInstance();
  // Detached workers (downloads, uploads) may still be running: the process
  // ends without running static destructors, so none of them meets a
  // destroyed object on its way out.
  std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
  // quick_exit skips the leak check that an ordinary exit runs.
  __lsan_do_leak_check();
#endif
  std::quick_exit(0);
}
