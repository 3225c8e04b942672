// The video thread: takes access units from the packet queue, decodes them
// with libavcodec's H.264 decoder (every packet, as later frames refer to
// earlier ones) and shows the newest picture through the renderer: a
// picture with a newer packet already waiting is not scaled, as it would be
// replaced at once. A size change shows the last picture again.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "frame_renderer.h"
#include "packet_queue.h"

struct AVCodecContext;

namespace swplay {

class VideoDecoder {
 public:
  VideoDecoder(std::shared_ptr<PacketQueue> packets, FrameRenderer& renderer);
  ~VideoDecoder();
  // False when the codec libraries are known to be missing or no thread can
  // be had; owner is kept alive while the thread runs.
  bool Start(std::shared_ptr<void> owner);
  // The packet queue must be closed first.
  void Join();
  // True once no decoder could be opened, or key frames in a row gave no
  // picture: the phone's video cannot be shown. Any thread.
  bool CannotDecode() const { return cannotDecode_; }

 private:
  void Main();
  bool Open();
  void GiveUp(const char* why);

  std::shared_ptr<PacketQueue> packets_;
  FrameRenderer& renderer_;
  AVCodecContext* codec_ = nullptr;
  std::thread thread_;
  std::atomic<bool> cannotDecode_{false};
};

}  // namespace swplay
