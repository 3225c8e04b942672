// Runs an export's body so that nothing escapes it: OpenCV reports bad input
// and allocation failures by throwing, and every such case is a plain 0.
#pragma once

#include <utility>

#include "base/failure_log.h"

namespace pixmatch {

template <class Body>
int Guarded(Body&& body) noexcept {
  try {
    return std::forward<Body>(body)() ? 1 : 0;
  } catch (...) {
    yc::LogCaughtException("pixmatch");
    return 0;
  }
}

}  // namespace pixmatch
