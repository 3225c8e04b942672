// Text-like lines in a screen region: strong horizontal edges smeared along
// the line direction into bars, whose outlines become the regions.
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "guarded.h"
#include "image_files.h"
#include "pixmatch/pixmatch.h"
#include "scratch.h"
#include "screen.h"

using namespace pixmatch;

namespace {

constexpr double kMinContourArea = 100.0;
constexpr double kMaxHeightToWidth = 1.2;

cv::Mat PrepareTextRegionMask(const cv::Mat& grey) {
  cv::Mat gradient;
  // The x-derivative is stored in 8 bits, so only rises in brightness from left to right survive,
  // and falls saturate to 0.
  cv::Sobel(grey, gradient, CV_8U, 1, 0, 3, 1.0, 0, cv::BORDER_DEFAULT);
  cv::Mat mask;
  // Otsu picks the cut from the gradient's histogram, so the 0 given here is ignored.
  cv::threshold(gradient, mask, 0, 255.0, cv::THRESH_OTSU | cv::THRESH_BINARY);
  cv::Mat widen = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(24, 1));
  cv::Mat narrow = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(30, 1));
  const cv::Point centre(-1, -1);
  // The default border value means that pixels outside the image neither grow nor shrink the mask.
  const cv::Scalar border = cv::morphologyDefaultBorderValue();
  // The work runs along rows only. A 10-pixel mark grows to 33, the 30-wide erosion leaves 4, and
  // the last dilation ends at 27. A 5-pixel mark grows to 28 and is erased, and marks up to 23
  // pixels apart join into one bar.
  cv::dilate(mask, mask, widen, centre, 1, cv::BORDER_CONSTANT, border);
  cv::erode(mask, mask, narrow, centre, 1, cv::BORDER_CONSTANT, border);
  cv::dilate(mask, mask, widen, centre, 1, cv::BORDER_CONSTANT, border);
  return mask;
}

std::vector<cv::RotatedRect> FindRegionRects(const cv::Mat& mask) {
  std::vector<std::vector<cv::Point>> contours;
  std::vector<cv::Vec4i> hierarchy;
  // RETR_CCOMP also returns the outlines of holes inside bars, and each one is filtered like an
  // outer outline.
  cv::findContours(mask, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE, cv::Point(0, 0));
  std::vector<cv::RotatedRect> kept;
  for (const auto& contour : contours) {
    if (cv::contourArea(contour) < kMinContourArea) continue;
    cv::RotatedRect box = cv::minAreaRect(contour);
    // A box whose upright bounds are 30 wide and 20 tall is kept. One 20 wide and 30 tall exceeds
    // 1.2 x 20 = 24 and is dropped.
    cv::Rect upright = box.boundingRect();
    // Lines of text are wide; tall shapes are bars, icons or frames.
    if (static_cast<double>(upright.height) > kMaxHeightToWidth * upright.width) continue;
    kept.push_back(box);
  }
  return kept;
}

// Spans corners 1 and 3 of the box, truncated toward zero, then shifts them to screen coordinates:
// corners (2.5, 3.7) and (40.2, 12.9) in a region at (100, 50) give (102, 53, 140, 62).
CRect ScreenRect(const cv::Point2f corners[4], const CRect& region) {
  const cv::Point2f& a = corners[1];
  const cv::Point2f& b = corners[3];
  CRect rect(static_cast<LONG>(std::min(a.x, b.x)), static_cast<LONG>(std::min(a.y, b.y)),
             static_cast<LONG>(std::max(a.x, b.x)), static_cast<LONG>(std::max(a.y, b.y)));
  rect.OffsetRect(region.left, region.top);
  return rect;
}

bool FindTextRegions(const CRect& requested, std::vector<CRect>& regions) {
  CRect region;
  if (!ClampToScreen(requested, region)) return false;

  // The lock is held from the capture to the marked image, so no other operation can overwrite
  // tmp.png between them.
  std::lock_guard<std::mutex> hold(ScratchLock());
  const std::string capturePath = ScratchFile("tmp.png");
  if (!CreateScratchFolder() || !CaptureToFile(region, capturePath)) return false;
  cv::Mat capture = ReadColour(capturePath);
  if (capture.empty()) return false;

  cv::Mat grey;
  cv::cvtColor(capture, grey, cv::COLOR_BGR2GRAY);
  std::vector<CRect> found;
  for (const cv::RotatedRect& box : FindRegionRects(PrepareTextRegionMask(grey))) {
    cv::Point2f corners[4];
    box.points(corners);
    found.push_back(ScreenRect(corners, region));
    for (int k = 0; k < 4; ++k) {
      cv::line(capture, cv::Point(corners[k]), cv::Point(corners[(k + 1) % 4]), cv::Scalar(0, 255, 0), 1,
               cv::LINE_8);
    }
  }
  // The capture, with every kept box outlined in green, is left as FindContours.png, and regions
  // is set only after this write succeeds.
  if (!CreateScratchFolder() || !WriteImage(ScratchFile("FindContours.png"), capture)) return false;
  regions = std::move(found);
  return true;
}

}  // namespace

int PM_CV_FindContours(CRect region, std::vector<CRect>& regions) {
  regions.clear();
  int result = Guarded([&] { return FindTextRegions(region, regions); });
  // A failure, whether thrown or returned, leaves the caller an empty list.
  if (!result) regions.clear();
  return result;
}
