/*
 * Holds the process-wide screen capture that the screen operations use: a ScreenCapture pair of
 * callbacks, one for the screen size and one for writing a rectangle to an image file, starting as
 * the UK_ system functions. SetScreenCapture replaces the pair under CaptureLock, and readers copy
 * it under the same lock through Current, so the callbacks themselves run unlocked. ClampToScreen
 * intersects a region with the screen measured from (0, 0).
 */
#include <algorithm>
#include <cstdint>
#include <mutex>

#include "pixmatch/screen_capture.h"
#include "screen.h"
#include "system/uk_system.h"

namespace pixmatch {
namespace {

std::mutex& CaptureLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

ScreenCapture RealScreen() { return {UK_GetScreenSize, UK_CaptureScreen}; }

ScreenCapture& Installed() {
  static ScreenCapture* capture = new ScreenCapture(RealScreen());
  return *capture;
}

ScreenCapture Current() {
  std::lock_guard<std::mutex> hold(CaptureLock());
  return Installed();
}

}  // namespace

void SetScreenCapture(ScreenCapture capture) {
  std::lock_guard<std::mutex> hold(CaptureLock());
  // A pair that lacks either callback puts the real screen back instead.
  Installed() = capture.screenSize && capture.captureToFile ? std::move(capture) : RealScreen();
}

bool ClampToScreen(const CRect& region, CRect& clamped) {
  ScreenCapture capture = Current();
  if (!capture.screenSize || !capture.captureToFile) return false;
  tagSIZE screen = capture.screenSize();
  // 64-bit so that no pair of edges can overflow when subtracted.
  int64_t left = std::max<int64_t>(region.left, 0);
  int64_t top = std::max<int64_t>(region.top, 0);
  int64_t right = std::min<int64_t>(region.right, screen.cx);
  int64_t bottom = std::min<int64_t>(region.bottom, screen.cy);
  // Example: region (-50, 10, 3000, 5) on a 1920 x 1080 screen becomes (0, 10, 1920, 5), whose
  // height is -5, so the answer is false.
  if (right - left <= 0 || bottom - top <= 0) return false;
  clamped = CRect(static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
                  static_cast<LONG>(bottom));
  return true;
}

bool CaptureToFile(const CRect& rect, const std::string& path) {
  ScreenCapture capture = Current();
  if (!capture.captureToFile) return false;
  return capture.captureToFile(rect, CString::FromUtf8(path)) != 0;
}

}  // namespace pixmatch
