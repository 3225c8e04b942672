// Template search between files and on a screen made of an image.
#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "pixmatch/pixmatch.h"
#include "pixmatch_fixture.h"

namespace {

// A 30 x 20 badge: red with a blue square and a white bar, unlike anything
// else on the test screens.
cv::Mat Badge() {
  cv::Mat badge = Solid(30, 20, {0, 0, 255});
  cv::rectangle(badge, cv::Rect(4, 4, 8, 8), cv::Scalar(255, 0, 0), cv::FILLED);
  cv::rectangle(badge, cv::Rect(16, 12, 12, 4), cv::Scalar(255, 255, 255), cv::FILLED);
  return badge;
}

// A grey screen with gradients and the badge at the given places.
cv::Mat ScreenWith(const std::vector<cv::Point>& places, int width = 400, int height = 300) {
  cv::Mat screen(height, width, CV_8UC3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) screen.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x % 200 + 20), 120, uchar(y % 150 + 40));
  for (const cv::Point& p : places) Badge().copyTo(screen(cv::Rect(p.x, p.y, 30, 20)));
  return screen;
}

class TemplateSearchTest : public PixmatchTest {
 protected:
  ~TemplateSearchTest() override { pixmatch::SetScreenCapture({}); }
};

TEST_F(TemplateSearchTest, MatchImageFindsTheTemplateInAnotherFile) {
  const CString image = Save("screen.png", ScreenWith({{123, 45}}));
  const CString badge = Save("badge.png", Badge());
  CRect match(1, 1, 1, 1);
  ASSERT_EQ(PM_CV_MatchImage(image, badge, match), 1);
  EXPECT_EQ(match, CRect(123, 45, 153, 65));
  const cv::Mat result = Load("Temp/Pixwork/MatchResult.png");
  ASSERT_FALSE(result.empty());
  EXPECT_EQ(result.at<cv::Vec3b>(45, 123), cv::Vec3b(0, 255, 0)) << "outlined in green";

  // An image matches itself whole.
  ASSERT_EQ(PM_CV_MatchImage(image, image, match), 1);
  EXPECT_EQ(match, CRect(0, 0, 400, 300));
}

TEST_F(TemplateSearchTest, MatchImageFailsWithoutTouchingTheResult) {
  const CString badge = Save("badge.png", Badge());
  const CString narrow = Save("narrow.png", Badge()(cv::Rect(0, 0, 29, 20)).clone());
  const CString elsewhere = Save("plain.png", ScreenWith({}));
  CRect match(1, 2, 3, 4);
  EXPECT_EQ(PM_CV_MatchImage(narrow, badge, match), 0) << "template one pixel wider";
  EXPECT_EQ(PM_CV_MatchImage(elsewhere, badge, match), 0);
  EXPECT_EQ(PM_CV_MatchImage(Path("missing.png"), badge, match), 0);
  EXPECT_EQ(match, CRect(1, 2, 3, 4));
  EXPECT_FALSE(Exists("Temp/Pixwork/MatchResult.png"));
}

TEST_F(TemplateSearchTest, EveryOccurrenceOnTheScreenInScreenCoordinates) {
  SyntheticScreen screen(ScreenWith({{20, 30}, {200, 40}, {300, 250}}));
  pixmatch::SetScreenCapture(screen.Capture());
  const CString badge = Save("badge.png", Badge());

  std::vector<CRect> matches{CRect(9, 9, 9, 9)};
  CRect region(10, 20, 390, 290);
  ASSERT_EQ(PM_CV_FindImage(badge, &region, matches, 0.01), 1);
  ASSERT_EQ(matches.size(), 3u);
  std::sort(matches.begin(), matches.end(), [](const CRect& a, const CRect& b) { return a.left < b.left; });
  EXPECT_EQ(matches[0], CRect(20, 30, 50, 50));
  EXPECT_EQ(matches[1], CRect(200, 40, 230, 60));
  EXPECT_EQ(matches[2], CRect(300, 250, 330, 270));
  // The capture is left blackened where the badges were.
  const cv::Mat capture = Load("Temp/Pixwork/tmp.png");
  ASSERT_EQ(capture.size(), cv::Size(380, 270));
  EXPECT_EQ(capture.at<cv::Vec3b>(30 - 20 + 5, 20 - 10 + 5), cv::Vec3b(0, 0, 0));
  // The last match's picture: the earlier matches blackened, the last outlined.
  const cv::Mat result = Load("Temp/Pixwork/MatchResult.png");
  ASSERT_EQ(result.size(), cv::Size(380, 270));
  int outlined = 0, blackened = 0;
  for (const CRect& m : matches) {
    const cv::Vec3b corner = result.at<cv::Vec3b>(m.top - 20, m.left - 10);
    outlined += corner == cv::Vec3b(0, 255, 0);
    blackened += corner == cv::Vec3b(0, 0, 0);
  }
  EXPECT_EQ(outlined, 1);
  EXPECT_EQ(blackened, 2);

  CRect one;
  ASSERT_EQ(PM_CV_FindImage(badge, nullptr, one, 0.01), 1);
  EXPECT_EQ(one.Width(), 30);
  // A region partly off the screen searches what is on it.
  CRect partly(-100, -100, 60, 60);
  ASSERT_EQ(PM_CV_FindImage(badge, &partly, one, 0.01), 1);
  EXPECT_EQ(one, CRect(20, 30, 50, 50));
  EXPECT_EQ(screen.Requests().back(), CRect(0, 0, 60, 60));
}

TEST_F(TemplateSearchTest, ThresholdIsInclusiveAndBounded) {
  // The screen's badge differs from the template in one pixel: a small score.
  cv::Mat pixels = ScreenWith({{50, 60}});
  pixels.at<cv::Vec3b>(70, 60) = cv::Vec3b(0, 255, 0);
  SyntheticScreen screen(pixels);
  pixmatch::SetScreenCapture(screen.Capture());
  const CString badge = Save("badge.png", Badge());
  cv::Mat scores;
  cv::matchTemplate(pixels, Badge(), scores, cv::TM_SQDIFF_NORMED);
  double s = 0;
  cv::minMaxLoc(scores, &s);
  ASSERT_GT(s, 0.0);
  ASSERT_LT(s, 0.5);

  CRect match;
  EXPECT_EQ(PM_CV_FindImage(badge, nullptr, match, s), 1);
  EXPECT_EQ(match, CRect(50, 60, 80, 80));
  EXPECT_EQ(PM_CV_FindImage(badge, nullptr, match, std::nextafter(s, 0.0)), 0);

  // Thresholds that would match blackened places too are refused at once.
  std::vector<CRect> all;
  const size_t before = screen.Requests().size();
  for (double t : {1.0, 2.0, double(INFINITY), double(NAN)}) {
    EXPECT_EQ(PM_CV_FindImage(badge, nullptr, all, t), 0) << t;
    EXPECT_EQ(PM_CV_FindImage(badge, nullptr, match, t), 0) << t;
  }
  EXPECT_EQ(screen.Requests().size(), before);
  // Just below 1.0 every place matches once at most: the passes end.
  SyntheticScreen tiny(ScreenWith({{5, 3}}, 40, 25));
  pixmatch::SetScreenCapture(tiny.Capture());
  ASSERT_EQ(PM_CV_FindImage(badge, nullptr, all, std::nextafter(1.0, 0.0)), 1);
  EXPECT_GE(all.size(), 1u);
  EXPECT_LE(all.size(), 11u * 6u);
}

TEST_F(TemplateSearchTest, NothingIsCapturedForAMissingTemplateOrAnOffScreenRegion) {
  SyntheticScreen screen(ScreenWith({{20, 30}}));
  pixmatch::SetScreenCapture(screen.Capture());
  const CString badge = Save("badge.png", Badge());
  CRect match;
  std::vector<CRect> all{CRect(1, 1, 2, 2)};
  EXPECT_EQ(PM_CV_FindImage(Path("missing.png"), nullptr, match, 0.1), 0);
  EXPECT_EQ(PM_CV_FindImage(Path("missing.png"), nullptr, all, 0.1), 0);
  EXPECT_TRUE(all.empty());
  CRect left(-200, 0, -1, 100), above(0, -300, 100, 0);
  EXPECT_EQ(PM_CV_FindImage(badge, &left, match, 0.1), 0);
  EXPECT_EQ(PM_CV_FindImage(badge, &above, all, 0.1), 0);
  EXPECT_TRUE(screen.Requests().empty());
  EXPECT_FALSE(Exists("Temp/Pixwork/tmp.png"));
}

}  // namespace
