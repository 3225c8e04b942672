/*
 * Checks PM_CV_DrawImage, which draws an overlay file onto a background file at a top-left point
 * and writes a third file, returning 1 on success. Each case saves tiny solid images, draws,
 * reloads the output and compares single pixels: the blended value, untouched background around
 * the overlay, refused placements that do not fit, and alpha-less overlays drawn opaque.
 */
#include <climits>
#include <opencv2/core.hpp>

#include "pixmatch/pixmatch.h"
#include "pixmatch_fixture.h"

namespace {

// Rows come first in cv::Mat, so height precedes width; the Scalar carries blue, green, red and
// alpha in that order.
cv::Mat Bgra(int width, int height, cv::Vec4b pixel) {
  return cv::Mat(height, width, CV_8UC4, cv::Scalar(pixel[0], pixel[1], pixel[2], pixel[3]));
}

using OverlayTest = PixmatchTest;

TEST_F(OverlayTest, BlendTruncatesTheWeightedSum) {
  struct Case {
    uchar alpha, background, overlay, expected;
  };
  const Case cases[] = {
      {128, 0, 255, 128},    // 128 / 255 * 255
      {254, 255, 0, 0},      // 0.99999999999999 truncated
      {255, 10, 200, 200},   // opaque
      {0, 77, 200, 77},      // transparent keeps the background
      {51, 100, 200, 120},   // 0.8 * 100 + 0.2 * 200
  };
  for (const Case& c : cases) {
    // A 4 x 4 background with a 2 x 2 overlay at (1,1) covers pixels (1,1) to (2,2), so (0,0) and
    // (3,3) must keep the background value.
    CString back = Save("back.png", Solid(4, 4, {c.background, c.background, c.background}));
    CString over = Save("over.png", Bgra(2, 2, {c.overlay, c.overlay, c.overlay, c.alpha}));
    ASSERT_EQ(PM_CV_DrawImage(back, over, Path("out.png"), CPoint(1, 1)), 1);
    cv::Mat out = Load("out.png");
    // at takes row then column; the grey images have equal channels, so channel 0 stands for all
    // three.
    EXPECT_EQ(out.at<cv::Vec3b>(1, 1)[0], c.expected) << "alpha " << int(c.alpha);
    EXPECT_EQ(out.at<cv::Vec3b>(0, 0)[0], c.background);
    EXPECT_EQ(out.at<cv::Vec3b>(3, 3)[0], c.background);
  }
}

TEST_F(OverlayTest, PlacementMustLieInsideTheBackground) {
  CString back = Save("back.png", Solid(10, 8, {0, 0, 0}));
  CString over = Save("over.png", Bgra(3, 2, {255, 255, 255, 255}));
  struct Case {
    CPoint position;
    int expected;
  };
  // Background 10 x 8 and overlay 3 x 2, so x may reach at most 10 - 3 = 7 and y at most 8 - 2 =
  // 6.
  const Case cases[] = {
      {{7, 6}, 1},              // reaches the right and bottom edges exactly
      {{0, 0}, 1},
      {{8, 6}, 0},              // one column beyond
      {{7, 7}, 0},              // one row beyond
      {{-1, 0}, 0},
      {{0, -1}, 0},
      {{INT_MAX, 0}, 0},        // width + x would wrap in 32 bits
      {{0, INT_MAX - 1}, 0},
  };
  for (const Case& c : cases) {
    // Removed first so Exists reports this call alone: a refused placement must write no file.
    std::filesystem::remove(File("out.png"));
    EXPECT_EQ(PM_CV_DrawImage(back, over, Path("out.png"), c.position), c.expected)
        << c.position.x << "," << c.position.y;
    EXPECT_EQ(Exists("out.png"), c.expected == 1);
  }
}

TEST_F(OverlayTest, AtTheCornerTheLastPixelsAreBlended) {
  CString back = Save("back.png", Solid(10, 8, {0, 0, 0}));
  CString over = Save("over.png", Bgra(3, 2, {255, 255, 255, 255}));
  ASSERT_EQ(PM_CV_DrawImage(back, over, Path("out.png"), CPoint(7, 6)), 1);
  cv::Mat out = Load("out.png");
  // At (7,6) the overlay covers columns 7 to 9 and rows 6 and 7; at(7,9) and at(6,7) are its last
  // and first pixels, and the other two lie just above and just left of it.
  EXPECT_EQ(out.at<cv::Vec3b>(7, 9), cv::Vec3b(255, 255, 255));
  EXPECT_EQ(out.at<cv::Vec3b>(6, 7), cv::Vec3b(255, 255, 255));
  EXPECT_EQ(out.at<cv::Vec3b>(5, 9), cv::Vec3b(0, 0, 0));
  EXPECT_EQ(out.at<cv::Vec3b>(7, 6), cv::Vec3b(0, 0, 0));
}

TEST_F(OverlayTest, OverlaysWithoutAlphaAreDrawnOpaque) {
  CString back = Save("back.png", Solid(10, 8, {0, 0, 0}));
  cv::Mat grey16(2, 3, CV_16UC1, cv::Scalar(65535));
  const std::pair<const char*, cv::Mat> overlays[] = {
      {"colour.png", Solid(3, 2, {10, 20, 30})},
      {"grey.png", cv::Mat(2, 3, CV_8UC1, cv::Scalar(90))},
      {"deep.png", grey16},
  };
  // Colour copies straight through, 8-bit grey fills all three channels, and 16-bit 65535 comes
  // out as 255.
  const cv::Vec3b expected[] = {{10, 20, 30}, {90, 90, 90}, {255, 255, 255}};
  for (size_t k = 0; k < 3; ++k) {
    CString over = Save(overlays[k].first, overlays[k].second);
    ASSERT_EQ(PM_CV_DrawImage(back, over, Path("out.png"), CPoint(7, 6)), 1) << overlays[k].first;
    cv::Mat out = Load("out.png");
    EXPECT_EQ(out.at<cv::Vec3b>(7, 9), expected[k]) << overlays[k].first;
    EXPECT_EQ(out.at<cv::Vec3b>(6, 7), expected[k]) << overlays[k].first;
    EXPECT_EQ(out.at<cv::Vec3b>(5, 6), cv::Vec3b(0, 0, 0)) << overlays[k].first;
  }
}

}  // namespace
