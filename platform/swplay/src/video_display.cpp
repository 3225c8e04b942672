// The window's threads (UI for format, frame reads and touches); the
// video thread writes the frames through the shared surface.
#include "swplay/video_display.h"

#include "display_surface.h"
#include "swplay/sw_data_source.h"

namespace {
// Largest width or height accepted from the window.
constexpr int kMaxFrameSide = 8192;
}

// Shared: the player hands this surface to its pipeline, which writes the frames into it.
VideoDisplayWinBase::VideoDisplayWinBase() : surface_(std::make_shared<swplay::DisplaySurface>()) {}

// The surface may outlive the window through the player's reference, so it is disconnected here.
VideoDisplayWinBase::~VideoDisplayWinBase() { surface_->Disconnect(); }

int VideoDisplayWinBase::setDstFormat(int format, int width, int height, int flags) {
  // Only format -1 is accepted; `flags` is ignored. Example: 8193 by 100 returns -1 and leaves the
  // surface's format unchanged.
  if (format != -1 || width > kMaxFrameSide || height > kMaxFrameSide) return -1;
  surface_->SetFormat({width, height});
  return 0;
}

bool VideoDisplayWinBase::havePic() const { return surface_->HasPicture(); }
void VideoDisplayWinBase::lockFrameBuffer() { surface_->LockFrame(); }
void VideoDisplayWinBase::unlockFrameBuffer() { surface_->UnlockFrame(); }
uint8_t* VideoDisplayWinBase::getFrameBuffer() { return surface_->FrameData(); }
int VideoDisplayWinBase::getFrameWidth() const { return surface_->FrameWidth(); }
int VideoDisplayWinBase::getFrameHeight() const { return surface_->FrameHeight(); }
SWFrameTimes VideoDisplayWinBase::getFrameTimes() const { return surface_->FrameTimes(); }
int VideoDisplayWinBase::getSrcWidth() const { return surface_->SourceWidth(); }
int VideoDisplayWinBase::getSrcHeight() const { return surface_->SourceHeight(); }

int VideoDisplayWinBase::OnTouchEvent(int action, int count, const int* xs, const int* ys, const float* pressures) {
  // Passed to the surface, which the player connected to the session at start.
  return surface_->Touch(action, count, xs, ys, pressures);
}
