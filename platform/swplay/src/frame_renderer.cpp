// Main and Render run on the renderer thread, which owns the scaler and the
// back buffer.
#include "frame_renderer.h"

#include <system_error>

#include "display_surface.h"
#include "sdk_thread.h"
#include "steady_micros.h"
#include "swplay/sw_player.h"
#include "swplay/video_display.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace swplay {

FrameRenderer::FrameRenderer(unsigned id, std::shared_ptr<FrameSlot> frames, std::shared_ptr<DisplaySurface> surface,
                             VideoDisplayWinBase* display, OnVideoSizeChangedListener* listener)
    : id_(id), frames_(std::move(frames)), surface_(std::move(surface)), display_(display), listener_(listener) {}

FrameRenderer::~FrameRenderer() {
  Join();
  sws_freeContext(scaler_);
}

bool FrameRenderer::Start(std::shared_ptr<void> owner) {
  try {
    thread_ = std::thread([this, owner = std::move(owner)] { Main(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void FrameRenderer::Join() { FinishThread(thread_); }

void FrameRenderer::Main() {
  FramePtr last;
  int videoWidth = 0;
  int videoHeight = 0;
  bool firstRendered = false;
  SWFrameTimes times;
  FramePtr incoming;
  while (frames_->Wait(incoming, times)) {
    if (incoming) last = std::move(incoming);
    if (!last || !Render(*last, times)) continue;
    if (silenced_) break;
    const bool sizeChanged = last->width != videoWidth || last->height != videoHeight;
    videoWidth = last->width;
    videoHeight = last->height;
    if (listener_ && sizeChanged) listener_->onVideoSizeChanged(int(id_), videoWidth, videoHeight);
    if (listener_ && !firstRendered && !silenced_) {
      listener_->onRenderedFirstFrame(int(id_), surface_->FrameWidth(), surface_->FrameHeight());
    }
    firstRendered = true;
    if (display_ && !silenced_) display_->OnFrameReady();
  }
}

bool FrameRenderer::Render(const AVFrame& picture, SWFrameTimes times) {
  times.scaleStart = SteadyMicros();
  if (picture.width <= 0 || picture.height <= 0) return false;
  const DisplaySurface::Size wanted = surface_->Format();
  const int width = wanted.width > 0 && wanted.height > 0 ? wanted.width : picture.width;
  const int height = wanted.width > 0 && wanted.height > 0 ? wanted.height : picture.height;
  scaler_ = sws_getCachedContext(scaler_, picture.width, picture.height, AVPixelFormat(picture.format), width, height,
                                 AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler_) return false;
  back_.resize(size_t(width) * size_t(height) * 4);
  uint8_t* planes[4] = {back_.data(), nullptr, nullptr, nullptr};
  int strides[4] = {width * 4, 0, 0, 0};
  if (sws_scale(scaler_, picture.data, picture.linesize, 0, picture.height, planes, strides) != height) return false;
  times.scaled = SteadyMicros();
  surface_->HandOver(back_, {width, height}, {picture.width, picture.height}, times);
  return true;
}

}  // namespace swplay
