// Runs on the video thread, which owns the scalers and the buffers.
#include "frame_renderer.h"

#include "display_surface.h"
#include "steady_micros.h"
#include "swplay/sw_player.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace swplay {

FrameRenderer::FrameRenderer(unsigned id, std::shared_ptr<DisplaySurface> surface, VideoDisplayWinBase* display,
                             OnVideoSizeChangedListener* listener)
    : id_(id), surface_(std::move(surface)), display_(display), listener_(listener) {}

FrameRenderer::~FrameRenderer() {
  sws_freeContext(shrinker_);
  sws_freeContext(scaler_);
}

void FrameRenderer::Show(const AVFrame& picture, SWFrameTimes times) {
  if (!Render(picture, times) || silenced_) return;
  const bool sizeChanged = picture.width != videoWidth_ || picture.height != videoHeight_;
  videoWidth_ = picture.width;
  videoHeight_ = picture.height;
  if (listener_ && sizeChanged) listener_->onVideoSizeChanged(int(id_), videoWidth_, videoHeight_);
  if (listener_ && !firstRendered_ && !silenced_) {
    listener_->onRenderedFirstFrame(int(id_), surface_->FrameWidth(), surface_->FrameHeight());
  }
  firstRendered_ = true;
  if (display_ && !silenced_) display_->OnFrameReady();
}

bool FrameRenderer::Render(const AVFrame& picture, SWFrameTimes times) {
  times.scaleStart = SteadyMicros();
  if (picture.width <= 0 || picture.height <= 0) return false;
  const DisplaySurface::Size wanted = surface_->Format();
  const int width = wanted.width > 0 && wanted.height > 0 ? wanted.width : picture.width;
  const int height = wanted.width > 0 && wanted.height > 0 ? wanted.height : picture.height;
  const uint8_t* const* source = picture.data;
  const int* sourceStrides = picture.linesize;
  int sourceWidth = picture.width, sourceHeight = picture.height;
  // Scaled straight to BGRA, libswscale filters four bytes a pixel and
  // converts in its generic code; scaling the planes (a byte and a half a
  // pixel) and then converting at the final size with its vectorised
  // converter costs about a third less, for the same bilinear picture.
  if (picture.format == AV_PIX_FMT_YUV420P && (width != picture.width || height != picture.height)) {
    shrinker_ = sws_getCachedContext(shrinker_, picture.width, picture.height, AV_PIX_FMT_YUV420P, width, height,
                                     AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!shrinker_) return false;
    planes_.Resize(width, height);
    if (sws_scale(shrinker_, picture.data, picture.linesize, 0, picture.height, planes_.planes(),
                  planes_.strides()) != height)
      return false;
    source = planes_.planes();
    sourceStrides = planes_.strides();
    sourceWidth = width;
    sourceHeight = height;
  }
  scaler_ = sws_getCachedContext(scaler_, sourceWidth, sourceHeight, AVPixelFormat(picture.format), width, height,
                                 AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler_) return false;
  back_.Resize(width, height);
  uint8_t* planes[4] = {back_.data(), nullptr, nullptr, nullptr};
  int strides[4] = {width * 4, 0, 0, 0};
  if (sws_scale(scaler_, source, sourceStrides, 0, sourceHeight, planes, strides) != height) return false;
  times.scaled = SteadyMicros();
  surface_->HandOver(back_, {width, height}, {picture.width, picture.height}, times);
  return true;
}

}  // namespace swplay
