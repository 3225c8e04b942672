// Start and Stop: the player's caller. The sink calls: the session loop thread.
#include "video_pipeline.h"

#include "steady_micros.h"
#include "swplay/video_display.h"

namespace swplay {

VideoPipeline::VideoPipeline(unsigned id, std::shared_ptr<DisplaySurface> surface, VideoDisplayWinBase* display,
                             OnVideoSizeChangedListener* listener)
    : display_(display),
      packets_(std::make_shared<PacketQueue>()),
      renderer_(id, std::move(surface), display, listener),
      decoder_(packets_, renderer_) {}

VideoPipeline::~VideoPipeline() { Stop(); }

bool VideoPipeline::Start(int expectedWidth, int expectedHeight) {
  renderer_.ExpectVideoSize(expectedWidth, expectedHeight);
  // Needs the pipeline to be held by a shared_ptr; the decoder thread keeps it alive while it
  // runs.
  return decoder_.Start(shared_from_this());
}

void VideoPipeline::Stop() {
  // Set first so OnOrientation stops reaching the display. Closing the queue ends the decoder's
  // Pop, which Join requires.
  stopped_ = true;
  renderer_.Silence();
  packets_->Close();
  decoder_.Join();
}

bool VideoPipeline::OnVideoPacket(std::string accessUnit, bool keyFrame) {
  // Push's result tells the session whether a key frame is needed.
  return packets_->Push(Packet{std::move(accessUnit), keyFrame, SteadyMicros()});
}

void VideoPipeline::OnOrientation(int orientation) {
  if (display_ && !stopped_) display_->OnOrientationChanged(orientation);
}

}  // namespace swplay
