// Start and Stop: the player's caller. The sink calls: the session loop thread.
#include "video_pipeline.h"

#include "steady_micros.h"
#include "swplay/video_display.h"

namespace swplay {

VideoPipeline::VideoPipeline(unsigned id, std::shared_ptr<DisplaySurface> surface, VideoDisplayWinBase* display,
                             OnVideoSizeChangedListener* listener)
    : display_(display),
      packets_(std::make_shared<PacketQueue>()),
      frames_(std::make_shared<FrameSlot>()),
      decoder_(packets_, frames_),
      renderer_(id, frames_, std::move(surface), display, listener) {}

VideoPipeline::~VideoPipeline() { Stop(); }

bool VideoPipeline::Start() {
  if (!decoder_.Start(shared_from_this())) return false;
  if (renderer_.Start(shared_from_this())) return true;
  Stop();
  return false;
}

void VideoPipeline::Stop() {
  stopped_ = true;
  renderer_.Silence();
  packets_->Close();
  frames_->Close();
  decoder_.Join();
  renderer_.Join();
}

bool VideoPipeline::OnVideoPacket(std::string accessUnit, bool keyFrame) {
  return packets_->Push(Packet{std::move(accessUnit), keyFrame, SteadyMicros()});
}

void VideoPipeline::OnOrientation(int orientation) {
  if (display_ && !stopped_) display_->OnOrientationChanged(orientation);
}

}  // namespace swplay
