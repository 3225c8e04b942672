// Shapes and text drawn onto an image file. Each reads the source, draws once
// (8-connected, no fractional bits) and writes the target.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "base/textconv.h"
#include "colour.h"
#include "guarded.h"
#include "image_files.h"
#include "pixmatch/pixmatch.h"

using namespace pixmatch;

namespace {

// OpenCV refuses thicker lines.
constexpr int64_t kThickest = 32767;

// Reads the source for drawing when it exists; empty otherwise.
cv::Mat ReadForDrawing(const CString& source, const CString& target, std::string& to) {
  std::string from;
  if (!ToFilePath(source, from) || !ToFilePath(target, to)) return {};
  return ReadColour(from);
}

// A coordinate pulled to just outside the image: the visible drawing of an
// upright edge is the same, and OpenCV never sees extreme values.
int ClampNear(int64_t value, int extent, int margin) {
  return static_cast<int>(std::clamp<int64_t>(value, -int64_t{margin}, int64_t{extent} + margin));
}

}  // namespace

int PM_CV_DrawCircle(CString source, CString target, CPoint centre, int r, COLORREF colour, int thickness) {
  return Guarded([&] {
    if (r <= 0 || thickness <= 0) return false;
    std::string to;
    cv::Mat image = ReadForDrawing(source, target, to);
    if (image.empty()) return false;
    cv::ellipse(image, cv::Point(centre.x, centre.y), cv::Size(r, r), 0.0, 0.0, 360.0, ToScalar(colour),
                thickness, cv::LINE_8, 0);
    return WriteImage(to, image);
  });
}

int PM_CV_DrawRect(CString source, CString target, CRect rect, COLORREF colour, int thickness) {
  return Guarded([&] {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return false;
    std::string to;
    cv::Mat image = ReadForDrawing(source, target, to);
    if (image.empty()) return false;
    // The outer corners are (left, top) and (right - 1, bottom - 1); taking
    // them as points spares computing a width that may not fit in an int.
    int margin = static_cast<int>(std::min<int64_t>(std::abs(int64_t{thickness}), kThickest)) + 2;
    cv::Point first(ClampNear(rect.left, image.cols, margin), ClampNear(rect.top, image.rows, margin));
    cv::Point last(ClampNear(int64_t{rect.right} - 1, image.cols, margin),
                   ClampNear(int64_t{rect.bottom} - 1, image.rows, margin));
    cv::rectangle(image, first, last, ToScalar(colour), thickness, cv::LINE_8, 0);
    return WriteImage(to, image);
  });
}

int PM_CV_DrawText(CString source, CString target, CString text, COLORREF colour, double scale,
                   CPoint origin) {
  return Guarded([&] {
    if (!std::isfinite(scale)) return false;
    std::string to;
    cv::Mat image = ReadForDrawing(source, target, to);
    if (image.empty()) return false;
    cv::putText(image, yc::ToUtf8(yc::UntilNul(std::u16string_view(text.str()))),
                cv::Point(origin.x, origin.y), cv::FONT_HERSHEY_SIMPLEX, scale, ToScalar(colour), 1,
                cv::LINE_8, false);
    return WriteImage(to, image);
  });
}
