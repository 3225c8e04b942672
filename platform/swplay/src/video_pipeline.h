// The player's video path, one per start: session loop thread → packet queue →
// video thread (decode, scale) → display. It is the session's video sink.
#pragma once

#include <atomic>
#include <memory>

#include "frame_renderer.h"
#include "packet_queue.h"
#include "video_decoder.h"
#include "video_sink.h"

namespace swplay {

class VideoPipeline : public VideoSink, public std::enable_shared_from_this<VideoPipeline> {
 public:
  VideoPipeline(unsigned id, std::shared_ptr<DisplaySurface> surface, VideoDisplayWinBase* display,
                OnVideoSizeChangedListener* listener);
  ~VideoPipeline() override;

  // expectedWidth and expectedHeight: the level's picture size.
  bool Start(int expectedWidth, int expectedHeight);
  // No notification after it returns (unless called from one of them, then
  // none after that one).
  void Stop();
  std::shared_ptr<PacketQueue> packets() const { return packets_; }

  // Session loop thread.
  bool OnVideoPacket(std::string accessUnit, bool keyFrame) override;
  void OnOrientation(int orientation) override;
  bool CannotDecode() const override { return decoder_.CannotDecode(); }

 private:
  VideoDisplayWinBase* const display_;
  std::atomic<bool> stopped_{false};
  std::shared_ptr<PacketQueue> packets_;
  FrameRenderer renderer_;
  VideoDecoder decoder_;
};

}  // namespace swplay
