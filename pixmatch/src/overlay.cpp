// An overlay image blended onto a background by its alpha channel.
#include <cstdint>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "guarded.h"
#include "image_files.h"
#include "pixmatch/pixmatch.h"

using namespace pixmatch;

namespace {

// The overlay as 8-bit blue, green, red, alpha. Files without alpha become
// fully opaque, so every pixel read below is one the overlay really has.
cv::Mat ToBgra8(const cv::Mat& overlay) {
  cv::Mat eight = overlay;
  if (overlay.depth() == CV_16U) {
    overlay.convertTo(eight, CV_8U, 1.0 / 257.0);
  } else if (overlay.depth() != CV_8U) {
    overlay.convertTo(eight, CV_8U);
  }
  cv::Mat bgra;
  switch (eight.channels()) {
    case 1: cv::cvtColor(eight, bgra, cv::COLOR_GRAY2BGRA); break;
    case 2: {
      cv::Mat planes[2];
      cv::split(eight, planes);
      cv::Mat merged[4] = {planes[0], planes[0], planes[0], planes[1]};
      cv::merge(merged, 4, bgra);
      break;
    }
    case 3: cv::cvtColor(eight, bgra, cv::COLOR_BGR2BGRA); break;
    case 4: bgra = eight; break;
    default: break;
  }
  return bgra;
}

bool FitsInside(const cv::Mat& overlay, const cv::Mat& background, CPoint position) {
  // 64-bit so that a position near the int limits cannot wrap into range.
  return position.x >= 0 && position.y >= 0 &&
         int64_t{overlay.cols} + position.x <= background.cols &&
         int64_t{overlay.rows} + position.y <= background.rows;
}

void Blend(const cv::Mat& overlay, cv::Mat& output, CPoint position) {
  for (int i = 0; i < overlay.rows; ++i) {
    const cv::Vec4b* over = overlay.ptr<cv::Vec4b>(i);
    cv::Vec3b* out = output.ptr<cv::Vec3b>(position.y + i) + position.x;
    for (int j = 0; j < overlay.cols; ++j) {
      double a = over[j][3] / 255.0;
      if (a <= 0) continue;
      for (int c = 0; c < 3; ++c) {
        // Truncated, not rounded: alpha 254 of 0 over 255 gives 0.
        out[j][c] = static_cast<uchar>((1.0 - a) * out[j][c] + a * over[j][c]);
      }
    }
  }
}

}  // namespace

int PM_CV_DrawImage(CString background, CString overlay, CString target, CPoint position) {
  return Guarded([&] {
    std::string backgroundPath, overlayPath, to;
    if (!ToFilePath(background, backgroundPath) || !ToFilePath(overlay, overlayPath) || !ToFilePath(target, to))
      return false;
    cv::Mat back = ReadColour(backgroundPath);
    cv::Mat over = ReadUnchanged(overlayPath);
    if (back.empty() || over.empty()) return false;
    if (!FitsInside(over, back, position)) return false;
    cv::Mat bgra = ToBgra8(over);
    if (bgra.empty()) return false;
    cv::Mat output = back.clone();
    Blend(bgra, output, position);
    return WriteImage(to, output);
  });
}
