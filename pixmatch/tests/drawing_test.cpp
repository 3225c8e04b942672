/*
 * Checks the drawing exports pixel by pixel. Each test saves a solid image, draws onto it through
 * an export into a new target, reloads that target, and samples pixels or counts those of an exact
 * colour. Refused arguments must give 0 and leave no target file.
 */
#include <climits>
#include <cmath>
#include <opencv2/core.hpp>

#include "pixmatch/pixmatch.h"
#include "pixmatch_fixture.h"

namespace {

const cv::Vec3b kWhite(255, 255, 255);
const cv::Vec3b kRed(0, 0, 255);  // RGB(255, 0, 0) in OpenCV's order

// Counts exact matches only; the image must hold three 8-bit channels for at<cv::Vec3b>.
int CountOf(const cv::Mat& image, cv::Vec3b colour) {
  int n = 0;
  for (int r = 0; r < image.rows; ++r)
    for (int c = 0; c < image.cols; ++c) n += image.at<cv::Vec3b>(r, c) == colour;
  return n;
}

using DrawingTest = PixmatchTest;

TEST_F(DrawingTest, CircleHasTheRadiusGiven) {
  CString source = Save("blank.png", Solid(80, 80, kWhite));
  ASSERT_EQ(PM_CV_DrawCircle(source, Path("circle.png"), CPoint(40, 40), 10, RGB(255, 0, 0), 1), 1);
  cv::Mat image = Load("circle.png");

  // at takes (row, column): (40, 50) lies 10 right of the centre and (30, 40) lies 10 above it.
  // The centre and (40, 60), which is 20 away, stay white because thickness 1 draws only the ring.
  EXPECT_EQ(image.at<cv::Vec3b>(40, 50), kRed);
  EXPECT_EQ(image.at<cv::Vec3b>(30, 40), kRed);
  EXPECT_EQ(image.at<cv::Vec3b>(40, 40), kWhite);
  EXPECT_EQ(image.at<cv::Vec3b>(40, 60), kWhite);
  // Every drawn pixel lies on the ring of radius 10.
  for (int r = 0; r < image.rows; ++r)
    for (int c = 0; c < image.cols; ++c) {
      if (image.at<cv::Vec3b>(r, c) == kRed) {
        // One pixel of slack allows for the raster steps of the ring.
        ASSERT_NEAR(std::hypot(r - 40, c - 40), 10.0, 1.0) << r << "," << c;
      }
    }
}

TEST_F(DrawingTest, CircleRefusesNoRadiusOrNoThickness) {
  CString source = Save("blank.png", Solid(20, 20, kWhite));
  // Each of these is refused before the source is read. Because thickness 0 and below is refused,
  // circles cannot be filled.
  EXPECT_EQ(PM_CV_DrawCircle(source, Path("out.png"), CPoint(10, 10), 0, 0, 1), 0);
  EXPECT_EQ(PM_CV_DrawCircle(source, Path("out.png"), CPoint(10, 10), 5, 0, 0), 0);
  EXPECT_EQ(PM_CV_DrawCircle(source, Path("out.png"), CPoint(10, 10), -5, 0, 1), 0);
  EXPECT_FALSE(Exists("out.png"));
}

TEST_F(DrawingTest, RectOutlineCoversItsEdgesOnly) {
  CString source = Save("blank.png", Solid(30, 30, kWhite));
  ASSERT_EQ(PM_CV_DrawRect(source, Path("rect.png"), CRect(5, 6, 15, 20), RGB(255, 0, 0), 1), 1);
  cv::Mat image = Load("rect.png");
  // CRect(5, 6, 15, 20) has its corners at columns 5 and 14 and rows 6 and 19, so (20, 15) lies
  // just past both exclusive edges.
  EXPECT_EQ(image.at<cv::Vec3b>(6, 5), kRed);
  EXPECT_EQ(image.at<cv::Vec3b>(19, 14), kRed);
  EXPECT_EQ(image.at<cv::Vec3b>(10, 10), kWhite);
  EXPECT_EQ(image.at<cv::Vec3b>(20, 15), kWhite);
  // The outline of a 10 x 14 box: 2 * 10 + 2 * 14 - 4 pixels.
  EXPECT_EQ(CountOf(image, kRed), 44);
}

TEST_F(DrawingTest, RectWithNegativeThicknessIsFilled) {
  CString source = Save("blank.png", Solid(30, 30, kWhite));
  ASSERT_EQ(PM_CV_DrawRect(source, Path("filled.png"), CRect(2, 3, 12, 8), RGB(0, 0, 0), -1), 1);
  cv::Mat image = Load("filled.png");
  // CRect(2, 3, 12, 8) covers 10 columns by 5 rows, and (7, 11) is its last row and column.
  EXPECT_EQ(CountOf(image, cv::Vec3b(0, 0, 0)), 10 * 5);
  EXPECT_EQ(image.at<cv::Vec3b>(7, 11), cv::Vec3b(0, 0, 0));
}

TEST_F(DrawingTest, RectAtTheIntegerLimitsFillsTheImageWithoutOverflow) {
  CString source = Save("blank.png", Solid(16, 9, kWhite));
  // With thickness -1 the margin is 3, so the corners are pulled to 3 pixels outside each side and
  // the fill covers every pixel.
  ASSERT_EQ(PM_CV_DrawRect(source, Path("all.png"), CRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 0, -1), 1);
  EXPECT_EQ(CountOf(Load("all.png"), cv::Vec3b(0, 0, 0)), 16 * 9);

  // An outline whose edges are all far outside leaves the image as it was.
  ASSERT_EQ(PM_CV_DrawRect(source, Path("none.png"), CRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 0, 3), 1);
  // Thickness 3 gives a margin of 5, so a 3-pixel line centred 5 pixels outside reaches no pixel
  // of the image.
  EXPECT_EQ(CountOf(Load("none.png"), kWhite), 16 * 9);
}

TEST_F(DrawingTest, RectRefusesEmptyRectangles) {
  CString source = Save("blank.png", Solid(30, 30, kWhite));
  // Zero width (left equals right) and a bottom above the top are both refused.
  EXPECT_EQ(PM_CV_DrawRect(source, Path("out.png"), CRect(5, 5, 5, 10), 0, 1), 0);
  EXPECT_EQ(PM_CV_DrawRect(source, Path("out.png"), CRect(5, 5, 10, 4), 0, 1), 0);
  EXPECT_FALSE(Exists("out.png"));
}

TEST_F(DrawingTest, ColourValuesAreReadAsBlueGreenRed) {
  CString source = Save("blank.png", Solid(10, 10, kWhite));
  ASSERT_EQ(PM_CV_DrawRect(source, Path("c.png"), CRect(0, 0, 10, 10), RGB(0x11, 0x22, 0x33), -1), 1);
  // The red value 0x11 ends up in the third channel and blue 0x33 in the first.
  EXPECT_EQ(Load("c.png").at<cv::Vec3b>(4, 4), cv::Vec3b(0x33, 0x22, 0x11));
}

TEST_F(DrawingTest, TextIsDrawnAboveItsOrigin) {
  CString source = Save("blank.png", Solid(120, 40, kWhite));
  ASSERT_EQ(PM_CV_DrawText(source, Path("text.png"), CString("Hi 42"), RGB(255, 0, 0), 1.0, CPoint(5, 30)), 1);
  cv::Mat image = Load("text.png");
  // The origin is the left end of the baseline: all the text lies in rows 0 to 30, none from row
  // 31 on, and nothing left of column 5.
  int above = CountOf(image.rowRange(0, 31), kRed);
  int below = CountOf(image.rowRange(31, 40), kRed);
  EXPECT_GT(above, 20);
  EXPECT_EQ(below, 0);
  EXPECT_EQ(CountOf(image.colRange(0, 5), kRed), 0);
}

TEST_F(DrawingTest, TextRefusesAScaleThatIsNotANumber) {
  CString source = Save("blank.png", Solid(20, 20, kWhite));
  // NaN and infinity are refused before the source is read.
  EXPECT_EQ(PM_CV_DrawText(source, Path("out.png"), CString("x"), 0, NAN, CPoint(1, 10)), 0);
  EXPECT_EQ(PM_CV_DrawText(source, Path("out.png"), CString("x"), 0, INFINITY, CPoint(1, 10)), 0);
  EXPECT_FALSE(Exists("out.png"));
}

}  // namespace
