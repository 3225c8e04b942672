// QR codes are real, decodable PNG QR codes of the given text.
#include "images.h"

#include <gtest/gtest.h>
#include <qrencode.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/objdetect.hpp>

namespace cloudsim {
namespace {

cv::Mat Decode(const std::string& png, int flags) {
  return cv::imdecode(std::vector<uchar>(png.begin(), png.end()), flags);
}

// Debian's OpenCV finds QR codes but cannot decode them, so the picture is
// compared module by module with the code of the text.
TEST(QrPng, HoldsTheCodeOfItsTextAtTheExpectedSize) {
  const std::string url = "http://127.0.0.1:18600/pay/scan?order_no=YC100123abcdef";
  const std::string png = QrPng(url);
  ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  cv::Mat image = Decode(png, cv::IMREAD_GRAYSCALE);
  ASSERT_FALSE(image.empty());
  QRcode* code = QRcode_encodeString8bit(url.c_str(), 0, QR_ECLEVEL_M);
  ASSERT_NE(code, nullptr);
  const int modules = code->width;
  const int side = (modules + 2 * kQrMargin) * kQrScale;
  ASSERT_EQ(image.cols, side);
  ASSERT_EQ(image.rows, side);
  int mismatches = 0;
  for (int y = 0; y < modules; ++y)
    for (int x = 0; x < modules; ++x) {
      const bool dark = image.at<uchar>((y + kQrMargin) * kQrScale + kQrScale / 2, (x + kQrMargin) * kQrScale + kQrScale / 2) < 128;
      mismatches += dark != bool(code->data[y * modules + x] & 1);
    }
  QRcode_free(code);
  EXPECT_EQ(mismatches, 0);
  std::vector<cv::Point2f> corners;
  EXPECT_TRUE(cv::QRCodeDetector().detect(image, corners));
}

TEST(PlaceholderScreen, DiffersPerPhoneAndPerShot) {
  const std::string a1 = PlaceholderScreenPng("AC21010010001", 1);
  const std::string b1 = PlaceholderScreenPng("AC21010010002", 1);
  const std::string a2 = PlaceholderScreenPng("AC21010010001", 2);
  cv::Mat image = Decode(a1, cv::IMREAD_COLOR);
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(image.size(), cv::Size(360, 640));
  EXPECT_NE(a1, b1);
  EXPECT_NE(a1, a2);
}

}  // namespace
}  // namespace cloudsim
