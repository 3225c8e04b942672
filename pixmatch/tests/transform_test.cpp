/*
 * Checks the file transforms: PM_CV_Landscape turns an image a quarter turn counter-clockwise,
 * even onto its own path, and PM_CV_Resize writes exactly the requested size while refusing sizes
 * without pixels. Paths may use backslashes, end at their first NUL and carry UTF-8 names.
 */
#include <opencv2/core.hpp>

#include "pixmatch/pixmatch.h"
#include "pixmatch_fixture.h"

namespace {

// Every pixel differs from its neighbours, so a misplaced row or column shows.
cv::Mat Numbered(int width, int height) {
  cv::Mat image(height, width, CV_8UC3);
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) image.at<cv::Vec3b>(r, c) = cv::Vec3b(uchar(r), uchar(c), uchar(r * 7 + c));
  return image;
}

using TransformTest = PixmatchTest;

TEST_F(TransformTest, LandscapeTurnsAPortraitImageCounterClockwise) {
  cv::Mat source = Numbered(100, 200);
  ASSERT_EQ(PM_CV_Landscape(Save("portrait.png", source), Path("landscape.png")), 1);

  cv::Mat turned = Load("landscape.png");
  ASSERT_EQ(turned.cols, 200);
  ASSERT_EQ(turned.rows, 100);
  // A 100-wide, 200-tall source gives 200 x 100; source pixel (r,c) lands at row 99 - c, column r,
  // so the top-right (0,99) becomes (0,0).
  EXPECT_EQ(turned.at<cv::Vec3b>(0, 0), source.at<cv::Vec3b>(0, 99));
  for (int r = 0; r < source.rows; ++r)
    for (int c = 0; c < source.cols; ++c)
      ASSERT_EQ(turned.at<cv::Vec3b>(source.cols - 1 - c, r), source.at<cv::Vec3b>(r, c)) << r << "," << c;
}

TEST_F(TransformTest, LandscapeMayWriteOverItsSource) {
  cv::Mat source = Numbered(3, 5);
  CString path = Save("same.png", source);
  ASSERT_EQ(PM_CV_Landscape(path, path), 1);
  cv::Mat turned = Load("same.png");
  EXPECT_EQ(turned.size(), cv::Size(5, 3));
  // A 3 x 5 source turns into 5 x 3 with its top-right pixel (0,2) at the origin.
  EXPECT_EQ(turned.at<cv::Vec3b>(0, 0), source.at<cv::Vec3b>(0, 2));
}

TEST_F(TransformTest, PathsFollowTheSuiteConventions) {
  std::filesystem::create_directory(File("sub"));
  Save("sub/in.png", Numbered(4, 6));
  // Backslashes separate folders, and a path ends at its first NUL.
  CString target("sub\\out.png");
  target += u'\0';
  target += CString("ignored");
  // The source path joins the folder with a backslash; the target is relative to the test's
  // current folder.
  ASSERT_EQ(PM_CV_Landscape(CString::FromUtf8(File("sub") + "\\in.png"), target), 1);
  EXPECT_EQ(Load("sub/out.png").size(), cv::Size(6, 4));

  // UTF-8 names reach the file system unchanged.
  ASSERT_EQ(PM_CV_Resize(CString::FromUtf8(File("sub/in.png")), CString("预览 图.png"), tagSIZE{2, 3}), 1);
  EXPECT_EQ(Load("预览 图.png").size(), cv::Size(2, 3));
}

TEST_F(TransformTest, ResizeGivesExactlyTheSizeAsked) {
  CString source = Save("big.png", Solid(64, 48, {10, 20, 30}));
  ASSERT_EQ(PM_CV_Resize(source, Path("small.jpg"), tagSIZE{7, 5}), 1);
  cv::Mat small = Load("small.jpg");
  EXPECT_EQ(small.size(), cv::Size(7, 5));

  ASSERT_EQ(PM_CV_Resize(source, Path("wide.png"), tagSIZE{300, 2}), 1);
  cv::Mat wide = Load("wide.png");
  EXPECT_EQ(wide.size(), cv::Size(300, 2));
  EXPECT_EQ(wide.type(), CV_8UC3);
  // The far corner of the widened image keeps the solid colour and the 8-bit three-channel type.
  EXPECT_EQ(wide.at<cv::Vec3b>(1, 299), cv::Vec3b(10, 20, 30));
}

TEST_F(TransformTest, ResizeRefusesSizesWithoutPixels) {
  CString source = Save("src.png", Solid(8, 8, {1, 2, 3}));
  for (tagSIZE size : {tagSIZE{0, 5}, tagSIZE{5, 0}, tagSIZE{-4, 4}, tagSIZE{4, -1}}) {
    EXPECT_EQ(PM_CV_Resize(source, Path("out.png"), size), 0) << size.cx << "x" << size.cy;
  }
  EXPECT_FALSE(Exists("out.png"));
}

}  // namespace
