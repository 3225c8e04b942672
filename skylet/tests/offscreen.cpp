// Window tests run without a display unless the caller picked a platform.
#include <stdlib.h>

namespace {
const bool kOffscreen = [] { return setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();
}  // namespace
