// Draws the synthetic Android screen with OpenCV: a status bar with the
// clock, the phone code, the frame counter, a grid, the last key's name,
// the clipboard text and a navigation bar, laid out for the orientation,
// then the trail of touches on the panel. Owned by one drawing thread.
//
// A streaming phone draws a frame per tick into the same panel, and from one
// frame to the next mostly the frame counter changes: the screen keeps the
// unchanging part as a still picture and, in portrait, paints again only the
// rows that changed, so that drawing and colour conversion cost a band of
// rows instead of the whole panel.
#pragma once

#include <opencv2/core.hpp>
#include <string>

#include "phones/row_span.h"
#include "phones/screen_state.h"

namespace simphones {

// The status bar's clock now, "HH:MM:SS" local time.
std::string ClockText();

class PhoneScreen {
 public:
  // Draws into panel, the native portrait picture (CV_8UC4, BGRA); a
  // landscape layout is drawn turned clockwise, as a phone's panel holds it.
  // When panel still holds what this screen drew into it last, only rows
  // that differ are painted; changed (if given) receives the rows painted.
  void Draw(const ScreenState& state, cv::Mat& panel, RowSpans* changed = nullptr);
  // The picture as the user sees it: the panel, turned upright.
  static cv::Mat Upright(const cv::Mat& panel, int orientation);

 private:
  // Where things go on a layout of one size.
  struct Layout {
    double scale = 1;
    int bar = 0;
    int left = 0;
    int frameY = 0;  // the frame counter's baseline
    RowSpan barRows;
    RowSpan frameRows;
  };
  static Layout LayoutFor(int width, int height);
  static std::string StillKey(const ScreenState& state);

  // The unchanging part (background, grid) for one layout size.
  const cv::Mat& Background(int width, int height, const std::string& padCode);
  // Everything but the clock, the frame counter and the trail, into canvas.
  void DrawStill(const ScreenState& state, const Layout& layout, int width, int height, cv::Mat& canvas);
  // The clock and the frame counter, into canvas whose row 0 is row top of
  // the layout.
  static void DrawLive(const ScreenState& state, const Layout& layout, cv::Mat& canvas, int top);
  // The trail, likewise.
  static void DrawTrail(const ScreenState& state, double scale, cv::Mat& canvas, int top);
  void Repaint(const ScreenState& state, const Layout& layout, cv::Mat& panel, RowSpan rows);

  cv::Mat background_;
  cv::Mat layout_;
  cv::Mat still_;
  std::string stillKey_;
  // What the panel drawn last holds.
  const uint8_t* drawnPanel_ = nullptr;
  std::string drawnClock_;
  std::deque<TrailPoint> drawnTrail_;
};

}  // namespace simphones
