// Each test works in a private folder that is also the current directory, so
// the scratch folder "Temp/Pixwork/" lands there too.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <vector>
#include <opencv2/core.hpp>
#include <string>

#include "base/cstring.h"
#include "pixmatch/screen_capture.h"
#include "support/temp_dir.h"

class PixmatchTest : public ::testing::Test {
 protected:
  PixmatchTest();
  ~PixmatchTest() override;

  std::string File(const std::string& name) const { return dir_.file(name); }
  CString Path(const std::string& name) const { return CString::FromUtf8(File(name)); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

  // Writes the image under the name and returns its path.
  CString Save(const std::string& name, const cv::Mat& image) const;
  // The file as stored: its own channels and depth.
  cv::Mat Load(const std::string& name) const;

 private:
  yctest::TempDir dir_;
  std::filesystem::path previous_;
};

// A solid 8-bit image of one blue, green, red colour.
cv::Mat Solid(int width, int height, cv::Vec3b bgr);

// A screen made of an image: captures crop it into the file asked for.
class SyntheticScreen {
 public:
  explicit SyntheticScreen(cv::Mat pixels) : pixels_(std::move(pixels)) {}
  pixmatch::ScreenCapture Capture();
  std::vector<CRect> Requests();

 private:
  cv::Mat pixels_;
  std::mutex lock_;
  std::vector<CRect> requests_;
};
