// Full-screen capture on the X server of $DISPLAY (run it on an Xvfb of
// 1600 x 1000): frames per second of x11desk's capture (shared memory when
// the server offers it) beside a bare XGetImage loop in the same run, the
// whole UK_CaptureScreen into a PNG file, and the time of a template search
// over the full screen beside OpenCV's bare matchTemplate on the same images.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>

#include "pixmatch/pixmatch.h"
#include "system/uk_system.h"
#include "x11desk/screen.h"

namespace {

// Frames per second over at least one second (and at least 5 frames).
double Rate(const std::function<bool()>& frame) {
  const auto start = std::chrono::steady_clock::now();
  int frames = 0;
  double seconds = 0;
  do {
    if (!frame()) return 0;
    ++frames;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  } while (seconds < 1.0 || frames < 5);
  return frames / seconds;
}

}  // namespace

int main() {
  const x11desk::ScreenSize screen = x11desk::PrimaryScreenSize();
  if (!screen.width) {
    std::fprintf(stderr, "capture_bench: no X server (set DISPLAY, e.g. to an Xvfb of 1600x1000)\n");
    return 1;
  }
  std::printf("screen %d x %d\n", screen.width, screen.height);
  x11desk::Capture capture;
  const double shared = Rate([&] { return x11desk::CaptureScreen(0, 0, screen.width, screen.height, capture); });
  const double plain = Rate([&] { return x11desk::CaptureScreenPlain(0, 0, screen.width, screen.height, capture); });
  std::printf("capture to memory:    %7.1f frames/s (bare XGetImage loop: %7.1f frames/s, ratio %.2f; goal >= 1.0)\n",
              shared, plain, plain > 0 ? shared / plain : 0.0);

  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "yc_capture_bench";
  std::filesystem::create_directories(dir);
  const CString png = CString::FromUtf8((dir / "screen.png").string());
  const CString bmp = CString::FromUtf8((dir / "screen.bmp").string());
  const CRect whole(0, 0, screen.width, screen.height);
  std::printf("UK_CaptureScreen png: %7.1f frames/s\n", Rate([&] { return UK_CaptureScreen(whole, png) == 1; }));
  std::printf("UK_CaptureScreen bmp: %7.1f frames/s\n", Rate([&] { return UK_CaptureScreen(whole, bmp) == 1; }));

  // A 40 x 30 piece of the screen as it is now, searched over the whole screen.
  const cv::Mat shot = cv::imread((dir / "screen.png").string());
  const std::string templ = (dir / "template.png").string();
  cv::imwrite(templ, shot(cv::Rect(screen.width / 2, screen.height / 2, 40, 30)));
  std::filesystem::current_path(dir);
  CRect match;
  const double searches = Rate([&] {
    PM_CV_FindImage(CString::FromUtf8(templ), nullptr, match, 0.05);
    return true;
  });
  const cv::Mat piece = cv::imread(templ);
  cv::Mat scores;
  const double bare = Rate([&] {
    cv::matchTemplate(shot, piece, scores, cv::TM_SQDIFF_NORMED);
    return true;
  });
  std::printf("PM_CV_FindImage full screen, 40x30 template: %.1f ms per search (bare matchTemplate: %.1f ms, ratio %.2f;"
              " goal >= 0.9)\n",
              1000.0 / searches, 1000.0 / bare, searches / bare);
  std::filesystem::remove_all(dir);
  return 0;
}
