// Template search and text regions on the real screen of an Xvfb of the
// test program's own, through Utilkit's capture.
#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "pixmatch/pixmatch.h"
#include "pixmatch_fixture.h"
#include "private_x_server.h"

// Xlib's macros clash with GoogleTest and OpenCV: last.
#include <X11/Xlib.h>

namespace {

class ScreenOnX : public PixmatchTest {
 protected:
  void SetUp() override {
    // Plain Xlib windows painting the screen where the test says: unmanaged.
    if (yctest::UsePrivateDisplay(yctest::WindowManager::Absent).empty()) GTEST_SKIP() << "Xvfb could not be started";
    // XOpenDisplay(nullptr) opens the display named by the DISPLAY environment variable.
    display_ = XOpenDisplay(nullptr);
    ASSERT_TRUE(display_);
  }
  void TearDown() override {
    // display_ stays null when SetUp skipped or failed, and then there is nothing to close.
    if (!display_) return;
    for (::Window w : made_) XDestroyWindow(display_, w);
    XCloseDisplay(display_);
  }
  ::Window Box(::Window parent, int x, int y, int w, int h, unsigned long rgb) {
    ::Window window = XCreateSimpleWindow(display_, parent ? parent : DefaultRootWindow(display_), x, y, unsigned(w),
                                          unsigned(h), 0, 0, rgb);
    XMapWindow(display_, window);
    // Only top-level windows are tracked, as X destroys subwindows together with their parent.
    if (!parent) made_.push_back(window);
    return window;
  }
  // The badge of the template as three windows: red, a blue square, a white bar.
  void Badge(int x, int y) {
    // Child positions are relative to the red window, so the blue square sits at (x+4, y+4); X
    // colours here are RGB, while the template below is built in OpenCV's BGR order.
    const ::Window red = Box(0, x, y, 30, 20, 0xFF0000);
    Box(red, 4, 4, 8, 8, 0x0000FF);
    Box(red, 16, 12, 12, 4, 0xFFFFFF);
  }
  // XSync waits until the server has handled every request, so the windows are on the screen
  // before it is captured.
  void Settle() { XSync(display_, False); }

  Display* display_ = nullptr;
  std::vector<::Window> made_;
};

TEST_F(ScreenOnX, ThreeBadgesAreFoundInScreenCoordinates) {
  Box(0, 0, 0, 1600, 1000, 0x336699);
  Badge(100, 200);
  Badge(900, 40);
  Badge(1500, 950);
  Settle();
  cv::Mat badge = Solid(30, 20, {0, 0, 255});
  cv::rectangle(badge, cv::Rect(4, 4, 8, 8), cv::Scalar(255, 0, 0), cv::FILLED);
  cv::rectangle(badge, cv::Rect(16, 12, 12, 4), cv::Scalar(255, 255, 255), cv::FILLED);
  const CString templ = Save("badge.png", badge);

  std::vector<CRect> found;
  ASSERT_EQ(PM_CV_FindImage(templ, nullptr, found, 0.01), 1);
  // The matches come in no guaranteed order, so they are sorted by left edge before comparing.
  std::sort(found.begin(), found.end(), [](const CRect& a, const CRect& b) { return a.left < b.left; });
  EXPECT_EQ(found, (std::vector<CRect>{CRect(100, 200, 130, 220), CRect(900, 40, 930, 60), CRect(1500, 950, 1530, 970)}));

  // The region reaches above the screen; only the badge at (900,40) lies inside x 800 to 1000.
  CRect region(800, -50, 1000, 100), one;
  ASSERT_EQ(PM_CV_FindImage(templ, &region, one, 0.01), 1);
  EXPECT_EQ(one, CRect(900, 40, 930, 60));
}

TEST_F(ScreenOnX, ALineOfTextOnTheScreenIsARegion) {
  const ::Window page = Box(0, 0, 0, 1600, 1000, 0xFFFFFF);
  Settle();
  GC gc = XCreateGC(display_, page, 0, nullptr);
  XSetForeground(display_, gc, 0x000000);
  const std::string line = "Cloud phone AC21010010001 is ready to use";
  // The string's baseline is at y 400 and the glyphs rise above it, which the top and bottom
  // bounds below allow for.
  XDrawString(display_, page, gc, 300, 400, line.c_str(), int(line.size()));
  XFreeGC(display_, gc);
  Settle();

  std::vector<CRect> regions;
  ASSERT_EQ(PM_CV_FindContours(CRect(200, 300, 800, 500), regions), 1);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_LE(regions[0].left, 305);
  EXPECT_GE(regions[0].right, 500);
  EXPECT_LE(regions[0].top, 395);
  EXPECT_GE(regions[0].bottom, 398);
  // The marked picture lands under the fixture's folder, since that is the current directory.
  EXPECT_TRUE(Exists("Temp/Pixwork/FindContours.png"));
}

}  // namespace
