// Runs on the video thread, which owns the scalers and the buffers.
#include "frame_renderer.h"

#include <utility>

#include "base/failure_log.h"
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
  // Only the first failure is logged; a frame that fails makes no notification.
  if (!Render(picture, times)) {
    if (!std::exchange(renderFailureLogged_, true))
      yc::LogFailure("swplay: a %dx%d picture (format %d) cannot be scaled for the display", picture.width,
                     picture.height, picture.format);
    return;
  }
  // silenced_ is read again before each notification because Silence() may come from another
  // thread between them.
  if (silenced_) return;
  // The first picture always counts as a change, since the size starts at 0 x 0, so the listener
  // learns the video size before the first-frame notice.
  const bool sizeChanged = picture.width != videoWidth_ || picture.height != videoHeight_;
  videoWidth_ = picture.width;
  videoHeight_ = picture.height;
  if (listener_ && sizeChanged) listener_->onVideoSizeChanged(int(id_), videoWidth_, videoHeight_);
  if (listener_ && !firstRendered_ && !silenced_) {
    // The first-frame notice gives the display's frame size (the scaled target), not the picture's
    // own size.
    listener_->onRenderedFirstFrame(int(id_), surface_->FrameWidth(), surface_->FrameHeight());
  }
  firstRendered_ = true;
  if (display_ && !silenced_) display_->OnFrameReady();
}

void FrameRenderer::ExpectVideoSize(int width, int height) {
  // A size no decoder would give is not worth the memory.
  constexpr int kMaxSide = 8192;
  // A size out of range leaves expected_ at zero, so Prepare does nothing.
  if (width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide) expected_ = {width, height};
}

void FrameRenderer::Prepare() {
  // Prepare assumes YUV420P; a picture of another format or size makes Render's SetUp build new
  // contexts.
  if (expected_.width <= 0) return;
  if (!SetUp(expected_.width, expected_.height, AV_PIX_FMT_YUV420P, Target(expected_.width, expected_.height)))
    return;
  planes_.Touch();
  back_.Touch();
}

FrameRenderer::Size FrameRenderer::Target(int pictureWidth, int pictureHeight) const {
  const DisplaySurface::Size wanted = surface_->Format();
  // Both sides must be positive: a requested 1280 x 0 falls back to the picture's own size.
  if (wanted.width > 0 && wanted.height > 0) return {wanted.width, wanted.height};
  return {pictureWidth, pictureHeight};
}

namespace {

// Scaled straight to BGRA, libswscale filters four bytes a pixel and
// converts in its generic code; scaling the planes (a byte and a half a
// pixel) and then converting at the final size with its vectorised
// converter costs about a third less, for the same bilinear picture.
bool ScalesPlanesFirst(int format, int pictureWidth, int pictureHeight, int targetWidth, int targetHeight) {
  // Example: a 432 x 768 YUV420P picture for an 864 x 1536 display is first scaled as planes to
  // 864 x 1536 YUV420P, then converted at that size to BGRA; other formats, or equal sizes, go to
  // BGRA in one step.
  return format == AV_PIX_FMT_YUV420P && (targetWidth != pictureWidth || targetHeight != pictureHeight);
}

}  // namespace

bool FrameRenderer::SetUp(int pictureWidth, int pictureHeight, int format, Size target) {
  int convertedWidth = pictureWidth, convertedHeight = pictureHeight;
  if (ScalesPlanesFirst(format, pictureWidth, pictureHeight, target.width, target.height)) {
    // sws_getCachedContext returns the old context when its parameters match, so setting up for
    // every frame costs little once sizes settle; Resize likewise keeps memory that suffices.
    shrinker_ = sws_getCachedContext(shrinker_, pictureWidth, pictureHeight, AV_PIX_FMT_YUV420P, target.width,
                                     target.height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!shrinker_) return false;
    planes_.Resize(target.width, target.height);
    convertedWidth = target.width;
    convertedHeight = target.height;
  }
  scaler_ = sws_getCachedContext(scaler_, convertedWidth, convertedHeight, AVPixelFormat(format), target.width,
                                 target.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler_) return false;
  back_.Resize(target.width, target.height);
  return true;
}

bool FrameRenderer::Render(const AVFrame& picture, SWFrameTimes times) {
  // times is a copy; stamping it here and after the scale records this frame's scaling without
  // touching the caller's value.
  times.scaleStart = SteadyMicros();
  if (picture.width <= 0 || picture.height <= 0) return false;
  const Size target = Target(picture.width, picture.height);
  if (!SetUp(picture.width, picture.height, picture.format, target)) return false;
  const uint8_t* const* source = picture.data;
  const int* sourceStrides = picture.linesize;
  int sourceHeight = picture.height;
  if (ScalesPlanesFirst(picture.format, picture.width, picture.height, target.width, target.height)) {
    // sws_scale returns the height of the output it wrote, so anything other than the target
    // height counts as a failure.
    if (sws_scale(shrinker_, picture.data, picture.linesize, 0, picture.height, planes_.planes(),
                  planes_.strides()) != target.height)
      return false;
    source = planes_.planes();
    sourceStrides = planes_.strides();
    sourceHeight = target.height;
  }
  uint8_t* planes[4] = {back_.data(), nullptr, nullptr, nullptr};
  // A stride of width * 4 with no padding matches the rows the display hands out; Resize gave
  // back_ room for them and for the wide stores past the last row.
  int strides[4] = {target.width * 4, 0, 0, 0};
  if (sws_scale(scaler_, source, sourceStrides, 0, sourceHeight, planes, strides) != target.height) return false;
  times.scaled = SteadyMicros();
  // After the swap back_ holds the display's previous buffer, which the next frame's SetUp reuses
  // when it is large enough.
  surface_->HandOver(back_, {target.width, target.height}, {picture.width, picture.height}, times);
  return true;
}

}  // namespace swplay
