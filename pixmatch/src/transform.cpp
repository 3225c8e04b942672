// Whole-image transforms: the landscape rotation of phone previews and resizing.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "guarded.h"
#include "image_files.h"
#include "pixmatch/pixmatch.h"

using namespace pixmatch;

int PM_CV_Landscape(CString source, CString target) {
  return Guarded([&] {
    std::string from, to;
    if (!ToFilePath(source, from) || !ToFilePath(target, to)) return false;
    cv::Mat image = ReadColour(from);
    if (image.empty()) return false;
    // Transposing then reversing the rows turns the picture a quarter turn
    // counter-clockwise: the top-right pixel becomes the top-left one.
    cv::Mat turned;
    cv::transpose(image, turned);
    cv::flip(turned, turned, 0);
    return WriteImage(to, turned);
  });
}

int PM_CV_Resize(CString source, CString target, tagSIZE size) {
  return Guarded([&] {
    std::string from, to;
    if (!ToFilePath(source, from) || !ToFilePath(target, to)) return false;
    if (size.cx <= 0 || size.cy <= 0) return false;
    cv::Mat image = ReadColour(from);
    if (image.empty()) return false;
    cv::Mat resized;
    cv::resize(image, resized, cv::Size(size.cx, size.cy), 0, 0, cv::INTER_LINEAR);
    return WriteImage(to, resized);
  });
}
