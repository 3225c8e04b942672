/*
 * Exercises PM_CV_FindContours on a synthetic desktop installed as the screen capture: a line of
 * text must become one region in screen coordinates while a tall bar does not, regions are clamped
 * to the screen, regions with no on-screen pixel fail without capturing, a failing capture fails,
 * and concurrent calls keep their captures apart. Every call must empty the output first.
 */
#include <atomic>
#include <climits>
#include <mutex>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <thread>
#include <vector>

#include "pixmatch/pixmatch.h"
#include "pixmatch/screen_capture.h"
#include "pixmatch_fixture.h"

namespace {

// White screen, 400 x 300, with one dark line of text and one tall bar.
struct Desktop {
  cv::Mat pixels = cv::Mat(300, 400, CV_8UC3, cv::Scalar(255, 255, 255));
  cv::Rect text;
  // Spans rows 60 to 180 and columns 330 to 342.
  cv::Rect bar{330, 60, 12, 120};

  Desktop() {
    const std::string line = "Phone list ready";
    int baseline = 0;
    cv::Size size = cv::getTextSize(line, cv::FONT_HERSHEY_SIMPLEX, 0.8, 2, &baseline);
    // getTextSize gives the height above the baseline, so the expected box runs from 120 minus
    // that height down to the baseline at 120, leaving descenders out.
    text = cv::Rect(60, 120 - size.height, size.width, size.height);
    cv::putText(pixels, line, cv::Point(60, 120), cv::FONT_HERSHEY_SIMPLEX, 0.8, cv::Scalar(40, 40, 40), 2);
    cv::rectangle(pixels, bar, cv::Scalar(0, 0, 0), -1);
  }
};

class TextRegionsTest : public PixmatchTest {
 protected:
  ~TextRegionsTest() override { pixmatch::SetScreenCapture({}); }
  std::vector<CRect> regions_{CRect(1, 2, 3, 4)};  // stale content every call must clear
};

TEST_F(TextRegionsTest, ALineOfTextBecomesOneRegionInScreenCoordinates) {
  Desktop desktop;
  ASSERT_GT(desktop.text.width, 180);
  SyntheticScreen screen(desktop.pixels);
  pixmatch::SetScreenCapture(screen.Capture());

  // The region starts at (20,30), so the capture and the marked picture are 380 x 270.
  ASSERT_EQ(PM_CV_FindContours(CRect(20, 30, 400, 300), regions_), 1);
  ASSERT_EQ(regions_.size(), 1u);  // the bar is taller than it is wide
  const CRect& found = regions_[0];
  EXPECT_NEAR(found.left, desktop.text.x, 6);
  EXPECT_NEAR(found.right, desktop.text.x + desktop.text.width, 14);
  EXPECT_NEAR(found.top, desktop.text.y, 6);
  EXPECT_NEAR(found.bottom, desktop.text.y + desktop.text.height, 8);

  cv::Mat marked = Load("Temp/Pixwork/FindContours.png");
  ASSERT_EQ(marked.size(), cv::Size(380, 270));
  int green = 0;
  for (int r = 0; r < marked.rows; ++r)
    for (int c = 0; c < marked.cols; ++c) green += marked.at<cv::Vec3b>(r, c) == cv::Vec3b(0, 255, 0);
  // An outline around the text has a top and a bottom edge, each about the text's width.
  EXPECT_GT(green, 2 * desktop.text.width);
}

TEST_F(TextRegionsTest, BlankAreaSucceedsWithNoRegions) {
  SyntheticScreen screen(Desktop().pixels);
  pixmatch::SetScreenCapture(screen.Capture());
  // Rows 200 to 300 lie below both the text and the bar, which ends at row 180.
  ASSERT_EQ(PM_CV_FindContours(CRect(0, 200, 300, 300), regions_), 1);
  EXPECT_TRUE(regions_.empty());
  EXPECT_TRUE(Exists("Temp/Pixwork/FindContours.png"));
}

TEST_F(TextRegionsTest, RegionIsClampedToTheScreen) {
  SyntheticScreen screen(Desktop().pixels);
  pixmatch::SetScreenCapture(screen.Capture());
  ASSERT_EQ(PM_CV_FindContours(CRect(-50, -10, 1000, 2000), regions_), 1);
  // Extreme coordinates must clamp without overflow to the same full screen.
  ASSERT_EQ(PM_CV_FindContours(CRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), regions_), 1);
  EXPECT_EQ(screen.Requests(), (std::vector<CRect>{CRect(0, 0, 400, 300), CRect(0, 0, 400, 300)}));
}

TEST_F(TextRegionsTest, RegionsWithNothingOnTheScreenGiveZero) {
  SyntheticScreen screen(Desktop().pixels);
  pixmatch::SetScreenCapture(screen.Capture());
  // None has a pixel on the 400 x 300 screen: starting at the right or bottom edge, ending at x 0
  // since right is exclusive, zero width, or inverted.
  const CRect outside[] = {CRect(400, 0, 500, 100), CRect(0, 300, 100, 400), CRect(-100, -100, 0, 50),
                           CRect(50, 50, 50, 80), CRect(INT_MAX, 0, INT_MIN, 10)};
  for (const CRect& region : outside) {
    regions_ = {CRect(1, 2, 3, 4)};
    EXPECT_EQ(PM_CV_FindContours(region, regions_), 0) << region.left << "," << region.top;
    EXPECT_TRUE(regions_.empty());
  }
  EXPECT_TRUE(screen.Requests().empty());
}

TEST_F(TextRegionsTest, WithoutAScreenCaptureEveryCallGivesZero) {
  // A zero screen size fails even though the capture function reports success.
  pixmatch::SetScreenCapture({[] { return tagSIZE{0, 0}; }, [](CRect, CString) { return 1; }});
  EXPECT_EQ(PM_CV_FindContours(CRect(0, 0, 100, 100), regions_), 0);
  EXPECT_TRUE(regions_.empty());

  pixmatch::SetScreenCapture({[] { return tagSIZE{100, 100}; }, [](CRect, CString) { return 0; }});
  regions_ = {CRect(1, 2, 3, 4)};
  EXPECT_EQ(PM_CV_FindContours(CRect(0, 0, 100, 100), regions_), 0);
  EXPECT_TRUE(regions_.empty());
  EXPECT_FALSE(Exists("Temp/Pixwork/FindContours.png"));
}

TEST_F(TextRegionsTest, ConcurrentCallsEachSeeTheirOwnCapture) {
  Desktop desktop;
  SyntheticScreen screen(desktop.pixels);
  pixmatch::SetScreenCapture(screen.Capture());
  std::atomic<int> wrong{0};
  auto run = [&](CRect region, size_t expected) {
    for (int i = 0; i < 15; ++i) {
      std::vector<CRect> found;
      if (PM_CV_FindContours(region, found) != 1 || found.size() != expected) ++wrong;
    }
  };
  // The first region stops at x 320, short of the bar, and holds the text; the second starts at
  // row 180 where the bar ends and is blank.
  std::thread withText(run, CRect(0, 0, 320, 200), 1u);
  std::thread blank(run, CRect(0, 180, 400, 300), 0u);
  withText.join();
  blank.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
