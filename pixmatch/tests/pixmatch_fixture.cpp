/*
 * Gives each test its own temporary folder as the current directory, restoring the previous one
 * afterwards, with helpers that save and load images by name there. SyntheticScreen serves a
 * pixmatch screen capture from an in-memory image and records each requested rectangle.
 */
#include "pixmatch_fixture.h"

#include <opencv2/imgcodecs.hpp>

PixmatchTest::PixmatchTest() : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir_.path());
}

PixmatchTest::~PixmatchTest() { std::filesystem::current_path(previous_); }

CString PixmatchTest::Save(const std::string& name, const cv::Mat& image) const {
  EXPECT_TRUE(cv::imwrite(File(name), image)) << name;
  return Path(name);
}

cv::Mat PixmatchTest::Load(const std::string& name) const { return cv::imread(File(name), cv::IMREAD_UNCHANGED); }

cv::Mat Solid(int width, int height, cv::Vec3b bgr) { return cv::Mat(height, width, CV_8UC3, cv::Scalar(bgr[0], bgr[1], bgr[2])); }

// Both lambdas capture this, so the SyntheticScreen must outlive the installed capture; the crop
// uses the requested rectangle as given, so it must lie on the image.
pixmatch::ScreenCapture SyntheticScreen::Capture() {
  return {[this] { return tagSIZE{pixels_.cols, pixels_.rows}; },
          [this](CRect rect, CString path) {
            {
              std::lock_guard<std::mutex> hold(lock_);
              requests_.push_back(rect);
            }
            cv::Mat part = pixels_(cv::Rect(rect.left, rect.top, rect.Width(), rect.Height()));
            return cv::imwrite(path.ToUtf8(), part) ? 1 : 0;
          }};
}

std::vector<CRect> SyntheticScreen::Requests() {
  std::lock_guard<std::mutex> hold(lock_);
  return requests_;
}
