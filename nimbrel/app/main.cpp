// Nimbrel: the management client of the cloud phones.
#include <cstdio>
#include <cstdlib>

#include "nimbrel_app.h"

int main() {
  CNimbrelApp app;
  app.InitInstance();
  // Detached workers (downloads, uploads) may still be running: the process
  // ends without running static destructors, so none of them meets a
  // destroyed object on its way out.
  std::fflush(nullptr);
  std::quick_exit(0);
}
