// Draws the synthetic Android screen with OpenCV: a status bar with the
// clock, the phone code, the frame counter, a grid, the last key's name,
// the clipboard text and a navigation bar, laid out for the orientation,
// then the trail of touches on the panel. Owned by one drawing thread.
#pragma once

#include <opencv2/core.hpp>

#include "phones/screen_state.h"

namespace simphones {

class PhoneScreen {
 public:
  // Draws into panel, the native portrait picture (CV_8UC4, BGRA); a
  // landscape layout is drawn turned clockwise, as a phone's panel holds it.
  void Draw(const ScreenState& state, cv::Mat& panel);
  // The picture as the user sees it: the panel, turned upright.
  static cv::Mat Upright(const cv::Mat& panel, int orientation);

 private:
  // The unchanging part (background, grid) for one layout size.
  const cv::Mat& Background(int width, int height, const std::string& padCode);

  cv::Mat background_;
  cv::Mat layout_;
};

}  // namespace simphones
