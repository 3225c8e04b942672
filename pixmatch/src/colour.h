#pragma once

#include <opencv2/core.hpp>

#include "base/wintypes.h"

namespace pixmatch {

// A Windows colour value (0x00BBGGRR) as OpenCV's blue, green, red order.
inline cv::Scalar ToScalar(COLORREF colour) {
  return cv::Scalar(GetBValue(colour), GetGValue(colour), GetRValue(colour), 0);
}

}  // namespace pixmatch
