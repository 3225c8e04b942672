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
