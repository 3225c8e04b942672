/*
 * Draws the service's PNG pictures with OpenCV: QR codes from libqrencode's module grid, and
 * per-phone placeholder screens. Both go through imencode and come back empty when encoding fails.
 */
#include "images.h"

#include <qrencode.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <ctime>
#include <functional>
#include <vector>

namespace cloudsim {

namespace {
std::string EncodePng(const cv::Mat& image) {
  std::vector<uchar> bytes;
  if (!cv::imencode(".png", image, bytes)) return {};
  return std::string(bytes.begin(), bytes.end());
}
}  // namespace

std::string QrPng(const std::string& text) {
  QRcode* code = QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M);
  if (!code) return {};
  const int modules = code->width;
  // Each module is kQrScale pixels, with kQrMargin blank modules on every side: a 21-module code
  // gives (21 + 8) * 6 = 174 pixels square.
  const int side = (modules + 2 * kQrMargin) * kQrScale;
  cv::Mat image(side, side, CV_8UC1, cv::Scalar(255));
  for (int y = 0; y < modules; ++y)
    for (int x = 0; x < modules; ++x)
      if (code->data[y * modules + x] & 1)
        image(cv::Rect((x + kQrMargin) * kQrScale, (y + kQrMargin) * kQrScale, kQrScale, kQrScale)).setTo(0);
  QRcode_free(code);
  return EncodePng(image);
}

std::string PlaceholderScreenPng(const std::string& padcode, int shot) {
  const int width = 360, height = 640;
  // A colour per phone so tiles are told apart at a glance.
  const size_t h = std::hash<std::string>{}(padcode);
  // Three different bytes of the hash pick the channels, each in 60..199; OpenCV orders them blue,
  // green, red.
  const cv::Scalar background(60 + h % 140, 60 + (h >> 8) % 140, 60 + (h >> 16) % 140);
  cv::Mat image(height, width, CV_8UC3, background);
  cv::rectangle(image, cv::Rect(0, 0, width, 28), cv::Scalar(20, 20, 20), cv::FILLED);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills `local` instead of a shared static buffer, since screens may be drawn on
  // several server threads.
  localtime_r(&now, &local);
  char clock[16];
  std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
  const auto font = cv::FONT_HERSHEY_SIMPLEX;
  cv::putText(image, clock, {10, 20}, font, 0.55, cv::Scalar(255, 255, 255), 1, cv::LINE_AA);
  cv::putText(image, padcode, {20, 280}, font, 0.8, cv::Scalar(255, 255, 255), 2, cv::LINE_AA);
  cv::putText(image, "shot #" + std::to_string(shot), {20, 320}, font, 0.55, cv::Scalar(235, 235, 235), 1,
              cv::LINE_AA);
  return EncodePng(image);
}

}  // namespace cloudsim
